/**
 * The template panel's rules for what its text inputs store, and which fields its per-field
 * language list shows.
 */
import { printsText } from "@/app/model/fields";
import { templateFieldLanguage } from "@/app/model/language";
import type { Field, FieldLanguage } from "@/app/model/template";

export const MAX_INITIALS = 5;
export const MIN_TEMPLATE_WIDTH_MM = 50;
export const MIN_TEMPLATE_HEIGHT_MM = 30;
export const MIN_KEEP_CLEAR_MM = 0.5;
export const NEW_KEEP_CLEAR = { x: 0, y: 0, w: 30, h: 10 } as const;

/**
 * The tile letters as stored: trimmed and cut to five characters (whole code points, and never
 * more than five UTF-16 units, which is what a stored template allows), or null when blank.
 */
export function tileInitials(text: string): string | null {
  const chars = Array.from(text.trim()).slice(0, MAX_INITIALS);
  while (chars.join("").length > MAX_INITIALS) chars.pop();
  const cut = chars.join("").trim();
  return cut === "" ? null : cut;
}

/** The name to store for a typed text: null when blank (refused) or when it is the stored name. */
export function nameToWrite(text: string, stored: string): string | null {
  const name = text.trim();
  return name === "" || name === stored ? null : name;
}

export type FieldLanguageChoice = FieldLanguage | "custom";

/** What the field-language control shows: custom while its list is open or the fields differ. */
export function fieldLanguageChoice(customView: boolean, fields: readonly Field[]): FieldLanguageChoice {
  const language = templateFieldLanguage(fields);
  return customView || language === "custom" ? "custom" : language;
}

/** The fields the per-field language list shows: every field that prints text. */
export const languageListFields = (fields: readonly Field[]): Field[] => fields.filter(printsText);
