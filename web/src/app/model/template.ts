/**
 * The template and field records and their validators. A template describes one cheque book
 * once; everything that prints (composition, fitting, rendering, PDF) reads these records or a
 * frozen copy of them, so the schemas below are the authority on what a stored layout may hold.
 *
 * Lengths are millimetres from the cheque's top-left corner (x right, y down), font sizes and
 * letter spacing points, rotations degrees clockwise. Keys that a schema does not list are
 * dropped from the validated copy.
 *
 * Messages are left to the caller's error map, except where a rule has words of its own (the
 * colour form, the date pattern, the per-type rules of a field): those are set here, so that
 * they win over any map laid on top.
 */
import { z } from "zod";
import { currencyCodes } from "./currencyCodes";
import { isDatePattern } from "./datePattern";
import type { WordsStyle } from "./words/style";

export type { DigitStyle } from "./digits";
export type { SeparatorStyle } from "./money";
export type { WordsStyle };

/** The version every template and snapshot written by this program carries. */
export const TEMPLATE_SCHEMA_VERSION = 6;

export const COLOUR_MESSAGE = "must be a colour like #1a2b3c";
export const DATE_PATTERN_MESSAGE =
  "must be a date pattern: a day (D), a month (M) and a year (Y), with only the parts D, DD, M, MM, MMM, MMMM, YY and YYYY";
export const BOXES_COUNT_MESSAGE = "count must equal format length";

const COLOUR_FORM = /^#[0-9a-fA-F]{6}$/;

/** A "#" and exactly six hexadecimal digits, either case. */
export const colourSchema = z.string().regex(COLOUR_FORM, { error: COLOUR_MESSAGE });

// ---------------------------------------------------------------------------------------------
// Choices

export const fieldTypes = [
  "text",
  "payee",
  "amount_number",
  "amount_words",
  "date",
  "date_boxes",
  "crossing",
  "fixed_text",
  "image",
  "line",
] as const;
export const fieldTypeSchema = z.enum(fieldTypes);
export type FieldType = z.infer<typeof fieldTypeSchema>;

export const fieldLanguageSchema = z.enum(["ar", "en"]);
export type FieldLanguage = z.infer<typeof fieldLanguageSchema>;

export const fieldDirectionSchema = z.enum(["auto", "lang", "ltr", "rtl"]);
export type FieldDirection = z.infer<typeof fieldDirectionSchema>;

export const fieldAlignSchema = z.enum(["left", "center", "right", "start", "end"]);
export type FieldAlign = z.infer<typeof fieldAlignSchema>;

export const digitStyleSchema = z.enum(["latin", "arabic", "auto", "typed"]);

export const separatorStyleSchema = z.enum(["auto", "western", "arabic", "space"]);

export const tileShapeSchema = z.enum(["square", "circle"]);
export type TileShape = z.infer<typeof tileShapeSchema>;

export const templateLanguagesSchema = z.enum(["both", "ar", "en"]);
export type TemplateLanguages = z.infer<typeof templateLanguagesSchema>;

export const arabicDigitStyleSchema = z.enum(["arabic", "latin"]);
export type ArabicDigitStyle = z.infer<typeof arabicDigitStyleSchema>;

export { currencyCodes };
export const currencyCodeSchema = z.enum(currencyCodes);
export type CurrencyCode = z.infer<typeof currencyCodeSchema>;

export const fractionStyleSchema = z.enum(["digits", "words", "numeric"]);

// ---------------------------------------------------------------------------------------------
// Small records

export const zoneSchema = z.object({
  x: z.number(),
  y: z.number(),
  w: z.number().positive(),
  h: z.number().positive(),
});
export type Zone = z.infer<typeof zoneSchema>;

export const bilingualTextSchema = z.object({
  en: z.string(),
  ar: z.string(),
});
export type BilingualText = z.infer<typeof bilingualTextSchema>;

/** Fractions of the source picture's width and height. */
export const cropRectSchema = z.object({
  x: z.number().min(0).max(1),
  y: z.number().min(0).max(1),
  w: z.number().min(0).max(1),
  h: z.number().min(0).max(1),
});
export type CropRect = z.infer<typeof cropRectSchema>;

export const fieldFontSchema = z.object({
  family: z.string().min(1),
  sizePt: z.number().positive(),
  weight: z.int().min(100).max(900),
  color: colourSchema,
  letterSpacing: z.number(),
});
export type FieldFont = z.infer<typeof fieldFontSchema>;

export const fitOptionsSchema = z.object({
  minSizePt: z.number().positive(),
  shrink: z.boolean(),
  condenseTo: z.number().min(0.5).max(1),
  wrapZones: z.boolean(),
  stack: z.boolean(),
});
export type FitOptions = z.infer<typeof fitOptionsSchema>;

export const fieldSourceSchema = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("input") }),
  z.object({ kind: z.literal("column"), column: z.string().optional() }),
  z.object({ kind: z.literal("fixed"), value: z.string(), valueAr: z.string().optional() }),
  z.object({ kind: z.literal("formula"), expr: z.string() }),
]);
export type FieldSource = z.infer<typeof fieldSourceSchema>;

export const numberFormatSchema = z.object({
  decimals: z.int().min(0).max(3),
  grouping: z.boolean(),
  separators: separatorStyleSchema.default("auto"),
});
export type NumberFormat = z.infer<typeof numberFormatSchema>;

export const dateOptionsSchema = z.object({
  pattern: z.string().refine((text) => isDatePattern(text), { error: DATE_PATTERN_MESSAGE }),
  legacy: z.literal(true).optional(),
});
export type DateOptions = z.infer<typeof dateOptionsSchema>;

export const wordsStyleSchema = z.object({
  useAnd: z.boolean(),
  titleCase: z.boolean(),
  only: z.boolean(),
  qualifier: z.boolean(),
  fraction: fractionStyleSchema,
}) satisfies z.ZodType<WordsStyle>;

export const wordsOptionsSchema = z.object({
  currency: currencyCodeSchema.nullable(),
  style: wordsStyleSchema.nullable(),
});
export type WordsOptions = z.infer<typeof wordsOptionsSchema>;

export const boxesOptionsSchema = z.object({
  boxW: z.number().positive(),
  gap: z.number().min(0),
  count: z.int().positive(),
  format: z.string().min(1),
});
export type BoxesOptions = z.infer<typeof boxesOptionsSchema>;

export const crossingOptionsSchema = z.object({
  thickness: z.number().positive(),
  text: z.string(),
});
export type CrossingOptions = z.infer<typeof crossingOptionsSchema>;

export const imageOptionsSchema = z.object({
  assetId: z.string().nullable(),
  opacity: z.number().min(0).max(1),
  tint: colourSchema.nullable(),
  sourceAssetId: z.string().nullable(),
  crop: cropRectSchema.nullable(),
  cropShape: tileShapeSchema.nullable(),
});
export type ImageOptions = z.infer<typeof imageOptionsSchema>;

export const lineOptionsSchema = z.object({
  thickness: z.number().positive(),
});
export type LineOptions = z.infer<typeof lineOptionsSchema>;

// ---------------------------------------------------------------------------------------------
// Field

/** Number of characters as a reader counts them: whole code points, not UTF-16 halves. */
function charCount(text: string): number {
  return Array.from(text).length;
}

/** The option record each type cannot print without. */
const requiredOptionKey = {
  date_boxes: "boxes",
  crossing: "crossing",
  image: "image",
  line: "line",
} as const satisfies Partial<Record<FieldType, string>>;

const fieldShape = z.object({
  id: z.string().min(1),
  type: fieldTypeSchema,
  label: bilingualTextSchema,
  zones: z.array(zoneSchema).min(1),
  rotation: z.number(),
  dir: fieldDirectionSchema,
  align: fieldAlignSchema,
  font: fieldFontSchema,
  keepFont: z.literal(true).optional(),
  fit: fitOptionsSchema,
  prefix: z.string(),
  suffix: z.string(),
  fillChar: z.string(),
  source: fieldSourceSchema,
  lang: fieldLanguageSchema,
  digits: digitStyleSchema,
  locked: z.boolean(),
  hidden: z.boolean(),
  sample: z.string().optional(),
  number: numberFormatSchema.optional(),
  date: dateOptionsSchema.optional(),
  words: wordsOptionsSchema.optional(),
  boxes: boxesOptionsSchema.optional(),
  crossing: crossingOptionsSchema.optional(),
  image: imageOptionsSchema.optional(),
  line: lineOptionsSchema.optional(),
});

/**
 * The rules between keys run only once every key has passed: a count compared with a format that
 * is itself wrong would only repeat the same fault in other words.
 */
export const fieldSchema = fieldShape.check((payload) => {
  if (payload.issues.length > 0) return;
  const field = payload.value;
  const key = (requiredOptionKey as Partial<Record<FieldType, keyof typeof field>>)[field.type];
  if (key !== undefined && field[key] === undefined) {
    payload.issues.push({ code: "custom", path: [key], message: `${field.type} needs "${key}"`, input: field });
  }
  if (field.type === "date_boxes" && field.boxes && field.boxes.count !== charCount(field.boxes.format)) {
    payload.issues.push({
      code: "custom",
      path: ["boxes", "count"],
      message: BOXES_COUNT_MESSAGE,
      input: field.boxes.count,
    });
  }
});
export type Field = z.infer<typeof fieldSchema>;

// ---------------------------------------------------------------------------------------------
// Template

export const templateSchema = z.object({
  id: z.string().min(1),
  name: z.string().min(1),
  bankName: z.string(),
  bankColor: colourSchema,
  userImageAssetId: z.string().nullable(),
  userImageSourceAssetId: z.string().nullable(),
  userImageCrop: cropRectSchema.nullable(),
  bankShape: tileShapeSchema,
  bankInitials: z.string().max(5).nullable(),
  languages: templateLanguagesSchema,
  arabicDigits: arabicDigitStyleSchema,
  widthMm: z.number().positive(),
  heightMm: z.number().positive(),
  backgroundAssetId: z.string().nullable(),
  keepClear: z.array(zoneSchema),
  fields: z.array(fieldSchema),
  schemaVersion: z.int().positive(),
  createdAt: z.string(),
  updatedAt: z.string(),
});
export type Template = z.infer<typeof templateSchema>;
