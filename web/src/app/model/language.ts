/**
 * Field languages, digits and directions. A template may print in both languages; a run may then
 * switch every field to one of them. Before a cheque is rendered the template is prepared for its
 * run: "auto" digits, "auto" separators and "lang" directions are made concrete, so that what is
 * stored with the cheque prints the same for ever.
 */
import type { DigitSet, DigitStyle } from "./digits";
import { defaultFonts, printsText } from "./fields";
import type {
  ArabicDigitStyle,
  Field,
  FieldAlign,
  FieldDirection,
  FieldLanguage,
  TemplateLanguages,
} from "./template";
import type { TextDirection } from "./bidi";

// The isolation helpers belong to the same rules; callers may take them from either module.
export * from "./bidi";

export const runLanguages = ["template", "en", "ar"] as const;
export type RunLanguage = (typeof runLanguages)[number];

/** What a template needs for language and run preparation; snapshots have no `languages`. */
export interface FieldsHolder {
  fields: Field[];
  languages?: TemplateLanguages;
  arabicDigits?: ArabicDigitStyle;
}

// ---------------------------------------------------------------------------------------------
// Script tests

function inRanges(code: number, ranges: readonly (readonly [number, number])[]): boolean {
  return ranges.some(([low, high]) => code >= low && code <= high);
}

const ARABIC_LETTERS = [
  [0x0620, 0x064a],
  [0x066e, 0x06d3],
  [0x0750, 0x077f],
  [0x08a0, 0x08ff],
  [0xfb50, 0xfdff],
  [0xfe70, 0xfeff],
] as const;

const RIGHT_TO_LEFT = [
  [0x0590, 0x08ff],
  [0xfb1d, 0xfdff],
  [0xfe70, 0xfeff],
] as const;

const LATIN_LETTERS = [
  [0x41, 0x5a],
  [0x61, 0x7a],
  [0xc0, 0x24f],
] as const;

// The mark placeholders used while fitting sit inside the right-to-left block; they stand for
// the neutral marks and must not turn a line right to left.
const MARK_PLACEHOLDER_CODES = [[0xfdd0, 0xfdd2]] as const;

export function isArabicLetter(code: number): boolean {
  return inRanges(code, ARABIC_LETTERS);
}

export function isRightToLeftChar(code: number): boolean {
  return inRanges(code, RIGHT_TO_LEFT) && !inRanges(code, MARK_PLACEHOLDER_CODES);
}

export function isLatinLetter(code: number): boolean {
  return inRanges(code, LATIN_LETTERS);
}

// ---------------------------------------------------------------------------------------------
// Language

/** The language of the first Arabic or Latin letter; digits and signs decide nothing. */
export function detectLanguage(text: string): FieldLanguage | null {
  for (const ch of text) {
    const code = ch.codePointAt(0) as number;
    if (isArabicLetter(code)) return "ar";
    if (isLatinLetter(code)) return "en";
  }
  return null;
}

export function templateFieldLanguage(fields: readonly Field[]): FieldLanguage | "custom" {
  const langs = new Set(fields.filter(printsText).map((field) => field.lang));
  if (langs.size === 0) return "en";
  if (langs.size > 1) return "custom";
  return langs.values().next().value as FieldLanguage;
}

/**
 * The field in another language. Its font follows only when it still has the old language's
 * default family and the user has not pinned it.
 */
export function withFieldLanguage(field: Field, lang: FieldLanguage): Field {
  if (field.lang === lang) return field;
  const followsLanguage = !field.keepFont && field.font.family === defaultFonts[field.lang];
  return {
    ...field,
    lang,
    font: followsLanguage ? { ...field.font, family: defaultFonts[lang] } : field.font,
  };
}

/** The designer's language switch: every field that prints text moves to the language. */
export function withTemplateLanguage<T extends FieldsHolder>(template: T, lang: FieldLanguage): T {
  return {
    ...template,
    fields: template.fields.map((field) => (printsText(field) ? withFieldLanguage(field, lang) : field)),
  };
}

export function canSwitchLanguage(template: FieldsHolder): boolean {
  return (template.languages ?? "both") === "both" && templateFieldLanguage(template.fields) !== "custom";
}

/**
 * The language a fill or batch run prints in. "template" lets a switchable template follow the
 * payee's script, else the interface language given as the fallback.
 */
export function resolveRunLanguage(
  template: FieldsHolder,
  chosen: RunLanguage,
  payee: string,
  fallback: FieldLanguage,
): RunLanguage {
  return runLanguageResolver(template, chosen, fallback)(payee);
}

/** `resolveRunLanguage` for many payees of one template: what the template allows is found once. */
export function runLanguageResolver(template: FieldsHolder, chosen: RunLanguage, fallback: FieldLanguage): (payee: string) => RunLanguage {
  if (chosen === "en" || chosen === "ar") return () => chosen;
  if (!canSwitchLanguage(template)) return () => "template";
  return (payee) => detectLanguage(payee) ?? fallback;
}

/** Every field, crossings and images included, moved to the run's language where allowed. */
export function switchFieldsForRun<T extends FieldsHolder>(template: T, run: RunLanguage): T {
  if (run === "template") return template;
  if (template.languages === "ar" || template.languages === "en") return template;
  return { ...template, fields: template.fields.map((field) => withFieldLanguage(field, run)) };
}

const TYPED_TEXT_TYPES: ReadonlySet<Field["type"]> = new Set(["payee", "text", "fixed_text"]);

/**
 * Whether the field prints something whose language shows: a typed name in typed digits is just
 * what the user wrote and says nothing about the cheque's language.
 */
export function printsLanguageText(field: Field): boolean {
  if (field.hidden || !printsText(field)) return false;
  if (!TYPED_TEXT_TYPES.has(field.type)) return true;
  if (field.digits !== "typed") return true;
  return field.source.kind === "fixed" && (field.source.valueAr ?? "") !== "";
}

/** The language stored with a cheque. */
export function printedLanguage(fields: readonly Field[]): FieldLanguage | "mixed" {
  const langs = new Set(fields.filter(printsLanguageText).map((field) => field.lang));
  if (langs.size === 0) return "en";
  if (langs.size > 1) return "mixed";
  return langs.values().next().value as FieldLanguage;
}

// ---------------------------------------------------------------------------------------------
// Digits and direction

export function resolveDigits(style: DigitStyle, lang: FieldLanguage, arabicDigits: ArabicDigitStyle = "arabic"): DigitSet {
  if (style === "latin" || style === "arabic") return style;
  return lang === "ar" ? arabicDigits : "latin";
}

/** Null for "typed": the digits are printed as the user typed them. */
export function digitsForText(style: DigitStyle, lang: FieldLanguage, arabicDigits: ArabicDigitStyle = "arabic"): DigitSet | null {
  return style === "typed" ? null : resolveDigits(style, lang, arabicDigits);
}

/**
 * "rtl" when the first character that is right to left (Arabic-Indic digits included) or a Latin
 * letter is right to left; "ltr" otherwise, also for a text with neither.
 */
export function textDirection(text: string): TextDirection {
  for (const ch of text) {
    const code = ch.codePointAt(0) as number;
    if (isRightToLeftChar(code)) return "rtl";
    if (isLatinLetter(code)) return "ltr";
  }
  return "ltr";
}

export function resolveDirection(
  field: Pick<Field, "dir" | "lang">,
  text: string,
  detect: (text: string) => TextDirection = textDirection,
): TextDirection {
  const dir: FieldDirection = field.dir;
  switch (dir) {
    case "ltr":
    case "rtl":
      return dir;
    case "lang":
      return field.lang === "ar" ? "rtl" : "ltr";
    default:
      return detect(text);
  }
}

export type PhysicalAlign = "left" | "center" | "right";

export function isPhysicalAlign(align: FieldAlign): align is PhysicalAlign {
  return align === "left" || align === "center" || align === "right";
}

export function resolveAlign(align: FieldAlign, direction: TextDirection): PhysicalAlign {
  if (align === "start") return direction === "rtl" ? "right" : "left";
  if (align === "end") return direction === "rtl" ? "left" : "right";
  return align;
}

// ---------------------------------------------------------------------------------------------
// Preparing for a run

export function prepareFieldForRun(field: Field, arabicDigits: ArabicDigitStyle): Field {
  const digits: DigitStyle = field.digits === "auto" ? resolveDigits("auto", field.lang, arabicDigits) : field.digits;
  const prepared: Field = { ...field, digits };
  if (field.number && field.number.separators === "auto") {
    const arabic = resolveDigits(digits, field.lang, arabicDigits) === "arabic";
    prepared.number = { ...field.number, separators: arabic ? "arabic" : "western" };
  }
  if (field.dir === "lang") prepared.dir = field.lang === "ar" ? "rtl" : "ltr";
  return prepared;
}

/** The template as one run prints it; its snapshot is what is rendered and stored. */
export function prepareTemplateForRun<T extends FieldsHolder>(template: T, run: RunLanguage = "template"): T {
  const switched = switchFieldsForRun(template, run);
  const arabicDigits = template.arabicDigits ?? "arabic";
  return { ...switched, fields: switched.fields.map((field) => prepareFieldForRun(field, arabicDigits)) };
}
