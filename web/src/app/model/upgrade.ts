/**
 * Upgrading templates and snapshots of older schema versions. Every template that enters the
 * program (a database row, a templates file) passes through `upgradeTemplate`: older versions are
 * brought up step by step, missing keys are completed from the field defaults, and the result is
 * validated. Stored cheque snapshots go through `readSnapshot`, which upgrades them without
 * changing what they print.
 */
import { snapshotSchema, type ChequeSnapshot } from "./cheque";
import { datePatterns, DEFAULT_DATE_PATTERN } from "./datePattern";
import { defaultFonts, defaultKeepClear, newField } from "./fields";
import { upgradeLegacyDateField } from "./legacyDate";
import { copyPlainData, isPlainObject, isUnsafeKey, mergeOwn, type PlainObject } from "./plainData";
import { fieldTypes, TEMPLATE_SCHEMA_VERSION, type FieldLanguage, type FieldType, type Template } from "./template";
import { issueTexts, TemplateError, templateErrorMap, validateTemplate } from "./validate";
import { errorText } from "./errorText";

/** One upgrade step: receives the whole template data of one version, returns the next. */
export type TemplateMigration = (data: PlainObject) => unknown;

// ---------------------------------------------------------------------------------------------
// Helpers over plain field data

const FIELD_TYPES: ReadonlySet<string> = new Set(fieldTypes);
const NUMERIC_TYPES: ReadonlySet<string> = new Set(["amount_number", "date", "date_boxes"]);

const isFieldType = (value: unknown): value is FieldType => typeof value === "string" && FIELD_TYPES.has(value);
const isLanguage = (value: unknown): value is FieldLanguage => value === "ar" || value === "en";
const hasOwn = (record: PlainObject, key: string): boolean => Object.hasOwn(record, key);

/** The field records of the data's list; fields that are not objects are skipped (left as they are). */
function fieldRecords(data: PlainObject): PlainObject[] {
  return Array.isArray(data.fields) ? data.fields.filter(isPlainObject) : [];
}

/** A field's language: its own, else English for the numeric types and Arabic for the others. */
function ownLanguage(field: PlainObject): FieldLanguage {
  if (isLanguage(field.lang)) return field.lang;
  return typeof field.type === "string" && NUMERIC_TYPES.has(field.type) ? "en" : "ar";
}

const readNumber = (value: unknown, fallback: number): number => {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
};

const DIGIT_RECORDS = ["number", "date", "boxes"] as const;

// ---------------------------------------------------------------------------------------------
// The steps

/** 1 → 2: the bank tile's picture source and crop; crop keys on image records. */
function addTileAndCropKeys(data: PlainObject): PlainObject {
  data.userImageSourceAssetId = data.userImageSourceAssetId ?? data.userImageAssetId ?? null;
  if (data.userImageCrop === undefined) data.userImageCrop = null;
  if (data.bankShape === undefined) data.bankShape = "square";
  if (data.bankInitials === undefined) data.bankInitials = null;
  for (const field of fieldRecords(data)) {
    const image = field.image;
    if (!isPlainObject(image)) continue;
    if (!hasOwn(image, "sourceAssetId")) image.sourceAssetId = image.assetId ?? null;
    if (!hasOwn(image, "crop")) image.crop = null;
    if (!hasOwn(image, "cropShape")) image.cropShape = null;
  }
  return data;
}

/** 2 → 3: the print languages, from the languages the fields name. */
function addPrintLanguages(data: PlainObject): PlainObject {
  if (data.languages === undefined) {
    const named = new Set(fieldRecords(data).map((field) => field.lang).filter(isLanguage));
    data.languages = named.size === 1 ? [...named][0] : "both";
  }
  return data;
}

/** An old crossing drew its lines at an angle inside the zone; now the zone itself turns. */
function rebuildCrossing(field: PlainObject, crossing: PlainObject): void {
  const thickness = readNumber(crossing.thickness, 0.4);
  const length = readNumber(crossing.length, 28);
  const gap = readNumber(crossing.gap, 4);
  const angle = readNumber(crossing.angle, 0);
  const zones = Array.isArray(field.zones) ? field.zones : [];
  const zone = zones[0];
  if (isPlainObject(zone)) {
    const cx = Number(zone.x) + Number(zone.w) / 2;
    const cy = Number(zone.y) + Number(zone.h) / 2;
    const h = gap + 2 * thickness;
    zones[0] = { x: cx - length / 2, y: cy - h / 2, w: length, h };
  }
  const rotation = (Number(field.rotation) || 0) - angle;
  field.rotation = ((rotation % 360) + 360) % 360;
  field.crossing = { thickness, text: typeof crossing.text === "string" ? crossing.text : "" };
}

/** 3 → 4: the template's Arabic digit style; digits move from the option records to the field. */
function moveDigitsToFields(data: PlainObject): PlainObject {
  if (data.arabicDigits === undefined) data.arabicDigits = "arabic";
  for (const field of fieldRecords(data)) {
    if (field.digits === undefined || field.digits === null) {
      const named = DIGIT_RECORDS.map((key) => field[key]).find(
        (record) => isPlainObject(record) && hasOwn(record, "digits"),
      ) as PlainObject | undefined;
      field.digits = named?.digits === "arabic" ? "arabic" : "auto";
    }
    for (const key of DIGIT_RECORDS) {
      const record = field[key];
      if (isPlainObject(record)) delete record.digits;
    }
    const crossing = field.crossing;
    if (isPlainObject(crossing) && hasOwn(crossing, "angle")) rebuildCrossing(field, crossing);
  }
  return data;
}

/**
 * The language a template printing in both languages takes for all its fields: the one its
 * amount-in-words fields agree on, else the one more fields name (Arabic on a tie).
 */
export function majorityLanguage(fields: readonly unknown[]): FieldLanguage {
  const records = fields.filter(isPlainObject);
  const wordsLanguages = new Set(
    records.filter((field) => field.type === "amount_words").map((field) => field.lang).filter(isLanguage),
  );
  if (wordsLanguages.size === 1) return [...wordsLanguages][0] as FieldLanguage;
  const english = records.filter((field) => field.lang === "en").length;
  const arabic = records.filter((field) => field.lang === "ar").length;
  return english > arabic ? "en" : "ar";
}

/** 4 → 5: languages per field. */
function languagesPerField(data: PlainObject): PlainObject {
  if (!Array.isArray(data.fields)) return data;
  const fields = fieldRecords(data);
  if (data.languages === "both") {
    const lang = majorityLanguage(data.fields);
    for (const field of fields) {
      const old = ownLanguage(field);
      field.lang = lang;
      const font = field.font;
      if (old !== lang && isPlainObject(font)) {
        if (font.family === defaultFonts[old]) font.family = defaultFonts[lang];
        else if (font.family === defaultFonts[lang]) field.keepFont = true;
      }
      if (field.dir === undefined || field.dir === "auto") field.dir = "lang";
    }
  } else if (data.languages === "ar" || data.languages === "en") {
    const lang = data.languages;
    const digits = lang === "ar" ? (data.arabicDigits === "latin" ? "latin" : "arabic") : "latin";
    for (const field of fields) {
      const own = ownLanguage(field);
      if ((field.digits === undefined || field.digits === "auto") && own !== lang) field.digits = digits;
      const source = field.source;
      if (own === "ar" && isPlainObject(source) && source.kind === "fixed") delete source.valueAr;
    }
  }
  return data;
}

/** 5 → 6: date patterns. */
function datePatternsForFields(data: PlainObject): PlainObject {
  if (!Array.isArray(data.fields)) return data;
  const arabicDigits = data.arabicDigits === "latin" ? "latin" : "arabic";
  data.fields = data.fields.map((field: unknown) => {
    if (!isPlainObject(field)) return field;
    let out = field;
    const date = field.date;
    if (isPlainObject(date) && typeof date.pattern !== "string") {
      if (field.type === "date") {
        out = upgradeLegacyDateField(field, arabicDigits);
      } else {
        const { format, ...rest } = date;
        const pattern = typeof format === "string" && datePatterns.includes(format) ? format : DEFAULT_DATE_PATTERN;
        out = { ...field, date: { ...rest, pattern, legacy: true } };
      }
    }
    const boxes = out.boxes;
    if (out.type === "date_boxes" && isPlainObject(boxes) && typeof boxes.format === "string") {
      boxes.format = boxes.format.replace(/[dmy]/g, (ch) => ch.toUpperCase());
    }
    return out;
  });
  return data;
}

export const templateMigrations: ReadonlyMap<number, TemplateMigration> = new Map<number, TemplateMigration>([
  [1, addTileAndCropKeys],
  [2, addPrintLanguages],
  [3, moveDigitsToFields],
  [4, languagesPerField],
  [5, datePatternsForFields],
]);

// ---------------------------------------------------------------------------------------------
// Completion

const OPTION_RECORDS = ["label", "font", "fit", "number", "date", "words", "boxes", "crossing", "image", "line"] as const;

/**
 * A field with every missing key filled from its type's defaults; option records are completed
 * key by key. Data that is not a field of a known type is left for validation to report.
 */
export function completeField(data: unknown): unknown {
  if (!isPlainObject(data) || !isFieldType(data.type)) return data;
  const defaults = newField(data.type, { id: "", zones: [], lang: isLanguage(data.lang) ? data.lang : undefined }) as PlainObject;
  delete defaults.id;
  delete defaults.zones;
  const out = mergeOwn(defaults, data);
  for (const key of OPTION_RECORDS) {
    const base = defaults[key];
    const given = data[key];
    if (isPlainObject(base)) {
      if (given === null || given === undefined) out[key] = base;
      else if (isPlainObject(given)) out[key] = mergeOwn(base, given);
    } else if (given === null) {
      delete out[key];
    }
  }
  return out;
}

function completeTemplate(data: PlainObject): PlainObject {
  const { widthMm, heightMm } = data;
  if (
    (data.keepClear === undefined || data.keepClear === null) &&
    typeof widthMm === "number" &&
    typeof heightMm === "number" &&
    widthMm > 0 &&
    heightMm > 0
  ) {
    data.keepClear = defaultKeepClear(widthMm, heightMm);
  }
  if (Array.isArray(data.fields)) data.fields = data.fields.map(completeField);
  return data;
}

// ---------------------------------------------------------------------------------------------
// Reading

/** The version of template or snapshot data: an absent one counts as 1. */
function readVersion(raw: unknown): { data: PlainObject; version: number } {
  if (!isPlainObject(raw)) {
    throw new TemplateError("invalid", "Template data is not an object", ["template: must be an object"]);
  }
  const version = raw.schemaVersion === undefined ? 1 : raw.schemaVersion;
  if (typeof version !== "number" || !Number.isInteger(version) || version < 0) {
    throw new TemplateError("invalid", "Template has an unreadable schema version", [
      "schemaVersion: must be a whole number",
    ]);
  }
  return { data: raw, version };
}

function copyData(data: PlainObject): PlainObject {
  try {
    return copyPlainData(data);
  } catch {
    throw new TemplateError("invalid", "Template data is not plain data (it cannot be copied)", [
      "template: must contain only plain JSON values",
    ]);
  }
}

interface StepHooks {
  beforeStep?: (data: PlainObject, version: number) => void;
  afterStep?: (data: PlainObject, version: number) => void;
}

function runSteps(
  start: PlainObject,
  from: number,
  target: number,
  migrations: ReadonlyMap<number, TemplateMigration>,
  hooks: StepHooks = {},
): PlainObject {
  let data = start;
  for (let v = from; v < target; v += 1) {
    const step = migrations.get(v);
    if (!step) throw new TemplateError("invalid", `No migration from template schema version ${v}`);
    hooks.beforeStep?.(data, v);
    let next: unknown;
    try {
      next = step(data);
    } catch (error) {
      const message = errorText(error);
      throw new TemplateError("invalid", `Migration from template schema version ${v} failed: ${message}`);
    }
    if (!isPlainObject(next)) {
      throw new TemplateError("invalid", `Migration from schema version ${v} did not return an object`);
    }
    data = next;
    data.schemaVersion = v + 1;
    hooks.afterStep?.(data, v);
  }
  return data;
}

export interface UpgradeOptions {
  migrations?: ReadonlyMap<number, TemplateMigration>;
  targetVersion?: number;
}

/** Any stored or imported template data as a current, valid `Template`; throws `TemplateError`. */
export function upgradeTemplate(raw: unknown, options: UpgradeOptions = {}): Template {
  const { migrations = templateMigrations, targetVersion = TEMPLATE_SCHEMA_VERSION } = options;
  const { data, version } = readVersion(raw);
  if (version > targetVersion) {
    throw new TemplateError(
      "newer_version",
      `Template schema version ${version} was made by a newer version of the app (this one reads up to ${targetVersion})`,
    );
  }
  const upgraded = completeTemplate(runSteps(copyData(data), version, targetVersion, migrations));
  const result = validateTemplate(upgraded, targetVersion);
  if (!result.ok) throw new TemplateError("invalid", "Template is not valid", result.issues);
  return result.template;
}

/** The digits a field named explicitly: on the field, else on its number, date or boxes record. */
function namedDigits(field: unknown): "latin" | "arabic" | undefined {
  if (!isPlainObject(field)) return undefined;
  const named = (value: unknown) => (value === "latin" || value === "arabic" ? value : undefined);
  const own = named(field.digits);
  if (own) return own;
  for (const key of DIGIT_RECORDS) {
    const record = field[key];
    const digits = isPlainObject(record) ? named(record.digits) : undefined;
    if (digits) return digits;
  }
  return undefined;
}

function validSnapshot(data: unknown): ChequeSnapshot {
  const parsed = snapshotSchema.safeParse(data, { error: templateErrorMap });
  if (!parsed.success) throw new TemplateError("invalid", "Cheque snapshot is not valid", issueTexts(parsed.error));
  return parsed.data;
}

/**
 * A stored cheque snapshot in the current version, printing exactly as it did: the digits the old
 * data named are kept, and no language change of the template upgrade reaches it.
 */
export function readSnapshot(raw: unknown): ChequeSnapshot {
  const target = TEMPLATE_SCHEMA_VERSION;
  const { data, version } = readVersion(raw);
  if (version > target) {
    throw new TemplateError(
      "newer_version",
      `Cheque snapshot version ${version} was made by a newer version of the app (this one reads up to ${target})`,
    );
  }
  if (version === target) return validSnapshot(data);

  const copy = copyData(data);
  if (version < 5) {
    // Older snapshots printed `value` whatever the field's language.
    for (const field of fieldRecords(copy)) {
      if (isPlainObject(field.source) && field.source.kind === "fixed") delete field.source.valueAr;
    }
  }
  const noted = Array.isArray(copy.fields) ? copy.fields.map(namedDigits) : [];
  const giveDigitsBack = (fields: unknown): void => {
    if (!Array.isArray(fields)) return;
    fields.forEach((field: unknown, i) => {
      const digits = noted[i];
      if (digits && isPlainObject(field)) field.digits = digits;
    });
  };
  const upgraded = runSteps(copy, version, target, templateMigrations, {
    beforeStep: (step, v) => {
      if (v === 5) giveDigitsBack(step.fields);
    },
    afterStep: (step) => {
      delete step.languages;
    },
  });
  if (Array.isArray(upgraded.fields)) upgraded.fields = upgraded.fields.map(completeField);
  giveDigitsBack(upgraded.fields);
  return validSnapshot(upgraded);
}

