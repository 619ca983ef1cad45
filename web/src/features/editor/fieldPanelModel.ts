/**
 * The field panel's rules, apart from its controls: what each control shows for a field and what
 * a pick writes back. Every function returns a patch for `updateField` or a zone for `setZone`,
 * so the panel stays a thin view and the rules are testable on plain data.
 */
import { printsTextInLines } from "@/app/model/fields";
import {
  resolveAlign,
  resolveDigits,
  templateFieldLanguage,
  withFieldLanguage,
  type TextDirection,
} from "@/app/model/language";
import { formatNumber, separatorStyles, type SeparatorStyle } from "@/app/model/money";
import type {
  ArabicDigitStyle,
  DigitStyle,
  Field,
  FieldAlign,
  FieldLanguage,
  FieldSource,
  FitOptions,
  ImageOptions,
  TileShape,
  CropRect,
  Zone,
} from "@/app/model/template";
import type { WordsStyle } from "@/app/model/words/style";
import { roundMm } from "./rounding";

/** A value set inside a translated sentence keeps its own direction (first-strong isolate). */
export const isolated = (text: string): string => `\u2068${text}\u2069`;

/** The merge key of a named control: typing into it within a second is one undo step. */
export const mergeKeyOf = (fieldId: string, name: string): string => `${fieldId}:${name}`;

/** The id of a control: "prop-" + field id + "-" + its name. */
export const controlIdOf = (fieldId: string, name: string): string => `prop-${fieldId}-${name}`;

// ---------------------------------------------------------------------------------------------
// Source

export type SourceKind = FieldSource["kind"];

/** Picking a kind starts it empty: what the old kind held means nothing to the new one. */
export function freshSource(kind: SourceKind): FieldSource {
  switch (kind) {
    case "fixed":
      return { kind: "fixed", value: "" };
    case "formula":
      return { kind: "formula", expr: "" };
    case "column":
      return { kind: "column" };
    default:
      return { kind: "input" };
  }
}

/** A column name of its own, or none: an empty name means "no preference". */
export function columnSource(column: string): FieldSource {
  return column === "" ? { kind: "column" } : { kind: "column", column };
}

/** The two versions of a fixed text; the Arabic one is kept only when it says something. */
export function fixedTextSource(value: string, valueAr: string): FieldSource {
  return valueAr === "" ? { kind: "fixed", value } : { kind: "fixed", value, valueAr };
}

// ---------------------------------------------------------------------------------------------
// Language

export type LanguageChoice = "template" | FieldLanguage;

export interface LanguageView {
  shown: LanguageChoice;
  disabled: LanguageChoice[];
  hint: "custom" | "allEn" | "allAr";
}

/**
 * A field in the template's one language shows "As template"; any other shows its own language and
 * "As template" cannot be picked, since picking it would mean nothing for a mixed template.
 */
export function languageView(field: Pick<Field, "lang">, templateFields: readonly Field[]): LanguageView {
  const templateLang = templateFieldLanguage(templateFields);
  const hint = templateLang === "custom" ? "custom" : templateLang === "en" ? "allEn" : "allAr";
  if (templateLang !== "custom" && templateLang === field.lang) return { shown: "template", disabled: [field.lang], hint };
  return { shown: field.lang, disabled: ["template"], hint };
}

export function languagePatch(field: Field, lang: FieldLanguage): Partial<Field> {
  return { lang, font: withFieldLanguage(field, lang).font };
}

// ---------------------------------------------------------------------------------------------
// Digits and numbers

/** "As typed" is offered to typed texts only; another field holding it shows "Follow language". */
export function shownDigits(digits: DigitStyle, allowTyped: boolean): DigitStyle {
  return digits === "typed" && !allowTyped ? "auto" : digits;
}

export type SeparatorChoice = SeparatorStyle | "none";
export const separatorChoices: readonly SeparatorChoice[] = [...separatorStyles, "none"];

const SAMPLE_AMOUNT = "250000";

/** 250000 as the field would print it with that choice; no-break spaces shown as spaces. */
export function separatorSample(field: Pick<Field, "digits" | "lang" | "number">, choice: SeparatorChoice, arabicDigits: ArabicDigitStyle): string {
  const digits = resolveDigits(field.digits, field.lang, arabicDigits);
  const separators = choice === "none" ? (field.number?.separators ?? "auto") : choice;
  return formatNumber(SAMPLE_AMOUNT, { decimals: 2, grouping: choice !== "none", separators, digits }).replace(/\u00a0/g, " ");
}

export function shownSeparators(number: NonNullable<Field["number"]>): SeparatorChoice {
  return number.grouping ? number.separators : "none";
}

export function separatorsPatch(number: NonNullable<Field["number"]>, choice: SeparatorChoice): Partial<Field> {
  return { number: choice === "none" ? { ...number, grouping: false } : { ...number, grouping: true, separators: choice } };
}

// ---------------------------------------------------------------------------------------------
// Words

export interface WordsDefaults {
  wordsStyleEn: WordsStyle;
  wordsStyleAr: WordsStyle;
}

/** The field's own style, or the Settings default of its language while it has none. */
export function shownWordsStyle(field: Pick<Field, "lang" | "words">, defaults: WordsDefaults): WordsStyle {
  return field.words?.style ?? (field.lang === "ar" ? defaults.wordsStyleAr : defaults.wordsStyleEn);
}

/**
 * Any change writes the whole shown style into the field, so the field stops following Settings:
 * what it prints no longer changes behind the user's back.
 */
export function wordsStylePatch(field: Pick<Field, "lang" | "words">, defaults: WordsDefaults, change: Partial<WordsStyle>): Partial<Field> {
  return { words: { currency: field.words?.currency ?? null, style: { ...shownWordsStyle(field, defaults), ...change } } };
}

/** On: the field follows Settings again; off: today's default becomes the field's own. */
export function useDefaultStylePatch(field: Pick<Field, "lang" | "words">, defaults: WordsDefaults, on: boolean): Partial<Field> {
  const currency = field.words?.currency ?? null;
  return { words: { currency, style: on ? null : { ...shownWordsStyle({ lang: field.lang, words: undefined }, defaults) } } };
}

export type WrapChoice = "one" | "two" | "next";

export function shownWrap(fit: FitOptions): WrapChoice {
  if (fit.wrapZones) return "next";
  return fit.stack ? "two" : "one";
}

export function wrapPatch(fit: FitOptions, choice: WrapChoice): Partial<Field> {
  if (choice === "next") return { fit: { ...fit, wrapZones: true } };
  return { fit: { ...fit, wrapZones: false, stack: choice === "two" } };
}

// ---------------------------------------------------------------------------------------------
// Position

export type AlignChoice = "left" | "center" | "right" | "follow";

export function shownAlign(align: FieldAlign): AlignChoice {
  return align === "left" || align === "center" || align === "right" ? align : "follow";
}

/**
 * "Follow language" keeps the text where it shows now and names that side logically: the centre
 * and the side the direction starts on become "start", the other side "end".
 */
export function followLanguageAlign(align: FieldAlign, direction: TextDirection): "start" | "end" {
  const side = resolveAlign(align, direction);
  const startSide = direction === "rtl" ? "right" : "left";
  return side === "center" || side === startSide ? "start" : "end";
}

/** Lines after the first keep at least this width when their start or end moves. */
export const MIN_LINE_WIDTH_MM = 5;

/** A line's start moves; its end stays where it was. */
export function moveLineStart(zone: Zone, x: number): Zone {
  return { ...zone, x: roundMm(x), w: roundMm(Math.max(MIN_LINE_WIDTH_MM, zone.x + zone.w - x)) };
}

/** A line's end moves; its start stays. */
export function moveLineEnd(zone: Zone, end: number): Zone {
  return { ...zone, w: roundMm(Math.max(MIN_LINE_WIDTH_MM, end - zone.x)) };
}

/** Text that may run over several lines has the lines editor. */
export function hasLinesEditor(field: Pick<Field, "type" | "zones">): boolean {
  return printsTextInLines(field) && (field.type === "amount_words" || field.zones.length > 1);
}

// ---------------------------------------------------------------------------------------------
// Pictures

const SIGNATURE_WORDS = /sign|توقيع/i;

/** New pictures of a field labelled as a signature are signatures; every other is a stamp. */
export function assetKindForLabels(label: Field["label"]): "signature" | "stamp" {
  return SIGNATURE_WORDS.test(`${label.en} ${label.ar}`) ? "signature" : "stamp";
}

/** Crops always start from the picture as it was chosen, never from an earlier crop. */
export function uncroppedAssetId(image: Pick<ImageOptions, "assetId" | "sourceAssetId">): string | null {
  return image.sourceAssetId ?? image.assetId;
}

export function newPicturePatch(image: ImageOptions, assetId: string): Partial<Field> {
  return { image: { ...image, assetId, sourceAssetId: assetId, crop: null, cropShape: null } };
}

export function croppedPicturePatch(image: ImageOptions, croppedAssetId: string, crop: CropRect, shape: TileShape): Partial<Field> {
  return { image: { ...image, assetId: croppedAssetId, sourceAssetId: uncroppedAssetId(image), crop, cropShape: shape } };
}

export function removedPicturePatch(image: ImageOptions): Partial<Field> {
  return { image: { ...image, assetId: null, sourceAssetId: null, crop: null, cropShape: null } };
}

/** The ink colour a field gets when the switch turns on. */
export const DEFAULT_INK = "#1f3a93";
