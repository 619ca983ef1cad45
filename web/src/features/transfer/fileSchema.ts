/**
 * The templates file's closed objects: every member listed here and nothing else, within the
 * format's limits. A file that fails any rule imports nothing.
 */
import { z } from "zod";
import { isDatePattern } from "@/app/model/datePattern";
import { isPlainObject, type PlainObject } from "@/app/model/plainData";
import {
  arabicDigitStyleSchema,
  colourSchema,
  currencyCodeSchema,
  digitStyleSchema,
  fieldAlignSchema,
  fieldDirectionSchema,
  fieldLanguageSchema,
  fieldTypeSchema,
  fractionStyleSchema,
  separatorStyleSchema,
  templateLanguagesSchema,
  tileShapeSchema,
} from "@/app/model/template";
import { formatIssuePath, templateErrorMap } from "@/app/model/validate";
import { FILE_SCHEMA_VERSION, LEGACY_FORMAT, LEGACY_FORMAT_VERSION, TEMPLATES_FORMAT, transferLimits as limits } from "./limits";

const CONTROL_CHARACTER = /[\u0000-\u001F\u007F-\u009F]/;
const APP_VERSION_FORM = /^[A-Za-z0-9.+-]{1,32}$/;
const TIME_FORM = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:\.\d{1,9})?(?:Z|[+-]\d{2}:\d{2})$/;
const CHECKSUM_FORM = /^sha256:[0-9a-f]{64}$/;

const text = (max: number) => z.string().max(max);
const mmLength = (min: number) => z.number().min(min).max(limits.mm);
const positiveUpTo = (max: number) => z.number().positive().max(max);

const zoneSchema = z.strictObject({
  x: z.number().min(-limits.mm).max(limits.mm),
  y: z.number().min(-limits.mm).max(limits.mm),
  w: mmLength(limits.minZoneMm),
  h: mmLength(limits.minZoneMm),
});

const sourceSchema = z.discriminatedUnion("kind", [
  z.strictObject({ kind: z.literal("input") }),
  z.strictObject({ kind: z.literal("column"), column: text(limits.name).optional() }),
  z.strictObject({ kind: z.literal("fixed"), value: text(limits.text), valueAr: text(limits.text).optional() }),
  z.strictObject({ kind: z.literal("formula"), expr: text(limits.text) }),
]);

const fieldSchema = z.strictObject({
  id: z
    .string()
    .min(1)
    .max(limits.short)
    .refine((id) => !CONTROL_CHARACTER.test(id), { error: "has a control character" }),
  type: fieldTypeSchema,
  label: z.strictObject({ en: text(limits.name), ar: text(limits.name) }),
  zones: z.array(zoneSchema).min(1).max(limits.zonesPerField),
  rotation: z.number().min(-3600).max(3600),
  dir: fieldDirectionSchema,
  align: fieldAlignSchema,
  font: z.strictObject({
    family: z.string().min(1).max(limits.short),
    sizePt: z.number().min(limits.minFontPt).max(500),
    weight: z.int().min(100).max(900),
    color: colourSchema,
    letterSpacing: z.number().min(-100).max(100),
  }),
  fit: z.strictObject({
    minSizePt: z.number().min(limits.minFontPt).max(500),
    shrink: z.boolean(),
    condenseTo: z.number().min(0.5).max(1),
    wrapZones: z.boolean(),
    stack: z.boolean(),
  }),
  prefix: text(limits.text),
  suffix: text(limits.text),
  fillChar: text(limits.short),
  source: sourceSchema,
  lang: fieldLanguageSchema,
  digits: digitStyleSchema,
  locked: z.boolean(),
  hidden: z.boolean(),
  keepFont: z.literal(true).optional(),
  number: z
    .strictObject({ decimals: z.int().min(0).max(3), grouping: z.boolean(), separators: separatorStyleSchema })
    .optional(),
  date: z
    .strictObject({
      pattern: text(limits.short).refine((pattern) => isDatePattern(pattern), {
        error: "must be a date pattern (a day, a month and a year)",
      }),
      legacy: z.literal(true).optional(),
    })
    .optional(),
  words: z
    .strictObject({
      currency: currencyCodeSchema.nullable(),
      style: z
        .strictObject({
          useAnd: z.boolean(),
          titleCase: z.boolean(),
          only: z.boolean(),
          fraction: fractionStyleSchema,
          qualifier: z.boolean(),
        })
        .nullable(),
    })
    .optional(),
  boxes: z
    .strictObject({
      boxW: positiveUpTo(limits.mm),
      gap: z.number().min(0).max(limits.mm),
      count: z.int().min(1).max(limits.short),
      format: z.string().min(1).max(limits.short),
    })
    .optional(),
  crossing: z.strictObject({ thickness: positiveUpTo(100), text: text(limits.crossingText) }).optional(),
  image: z.strictObject({ opacity: z.number().min(0).max(1), tint: colourSchema.nullable() }).optional(),
  line: z.strictObject({ thickness: positiveUpTo(100) }).optional(),
});

export const transferTemplateSchema = z
  .strictObject({
    name: z.string().min(1).max(limits.name),
    bankName: text(limits.name),
    bankColor: colourSchema,
    bankShape: tileShapeSchema,
    bankInitials: text(5).nullable(),
    languages: templateLanguagesSchema,
    arabicDigits: arabicDigitStyleSchema,
    widthMm: mmLength(limits.minChequeMm),
    heightMm: mmLength(limits.minChequeMm),
    paperOption: z.literal("a4_center"),
    keepClear: z.array(zoneSchema).max(limits.keepClearAreas),
    fields: z.array(fieldSchema).max(limits.fieldsPerTemplate),
  })
  .check((payload) => {
    // Counted only over fields that passed: a total over broken records would say nothing new.
    if (payload.issues.length > 0) return;
    const total = payload.value.fields.reduce((sum, field) => sum + (field.crossing?.text.length ?? 0), 0);
    if (total > limits.crossingTextPerTemplate) {
      payload.issues.push({
        code: "custom",
        path: ["fields"],
        message: `the crossing texts together must have at most ${limits.crossingTextPerTemplate} characters`,
        input: payload.value.fields,
      });
    }
  });

/** One template's layout as a templates file carries it: no ids, times, scans or images. */
export type TransferTemplate = z.infer<typeof transferTemplateSchema>;
export type TransferField = TransferTemplate["fields"][number];

export const templatesFileSchema = z.strictObject({
  format: z.literal(TEMPLATES_FORMAT),
  schemaVersion: z.literal(FILE_SCHEMA_VERSION),
  appVersion: z.string().regex(APP_VERSION_FORM),
  exportedAt: z.string().max(40).regex(TIME_FORM),
  templates: z.array(transferTemplateSchema).min(1).max(limits.templates),
  checksum: z.string().regex(CHECKSUM_FORM),
});
export type TemplatesFile = z.infer<typeof templatesFileSchema>;

export const legacyFileSchema = z.strictObject({
  format: z.literal(LEGACY_FORMAT),
  formatVersion: z.literal(LEGACY_FORMAT_VERSION),
  exportedAt: text(40).optional(),
  template: z.custom<PlainObject>(isPlainObject, {
    error: (issue) => (issue.input === undefined ? "is required" : "must be an object"),
  }),
});
export type LegacyFile = z.infer<typeof legacyFileSchema>;

/** Issue texts of a failed check; `root` names the place of an issue with an empty path. */
function issueTexts(error: z.ZodError, root: string): string[] {
  const place = (path: readonly PropertyKey[]) => (path.length === 0 ? root : formatIssuePath(path));
  return error.issues.flatMap((issue) =>
    issue.code === "unrecognized_keys"
      ? issue.keys.map((key) => `${place([...issue.path, key])}: is an unknown member`)
      : [`${place(issue.path)}: ${issue.message}`],
  );
}

export type Checked<T> = { ok: true; value: T } | { ok: false; issues: string[] };

/** Checks data against one of the file's schemas, with the messages templates use. */
export function checkAgainst<T>(schema: z.ZodType<T>, data: unknown, root: string): Checked<T> {
  const parsed = schema.safeParse(data, { error: templateErrorMap });
  return parsed.success ? { ok: true, value: parsed.data } : { ok: false, issues: issueTexts(parsed.error, root) };
}
