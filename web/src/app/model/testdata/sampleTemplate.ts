import { defaultKeepClear, newField } from "../fields";
import { fieldTypes, TEMPLATE_SCHEMA_VERSION, type Field, type Template } from "../template";

/**
 * A valid template of the current version for tests: a bank tile, the default keep-clear strip and
 * a payee, an amount and a date field. `changes` replace whole keys.
 */
export function sampleTemplate(changes: Partial<Template> = {}): Template {
  return {
    id: "tpl-1",
    name: "Main account",
    bankName: "National Bank",
    bankColor: "#1a2b3c",
    userImageAssetId: null,
    userImageSourceAssetId: null,
    userImageCrop: null,
    bankShape: "square",
    bankInitials: "NB",
    languages: "both",
    arabicDigits: "arabic",
    widthMm: 175,
    heightMm: 80,
    backgroundAssetId: null,
    keepClear: defaultKeepClear(175, 80),
    fields: [newField("payee", { id: "payee" }), newField("amount_number", { id: "amount" }), newField("date", { id: "date" })],
    schemaVersion: TEMPLATE_SCHEMA_VERSION,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...changes,
  };
}

/** One field of every type, with the ids "f0", "f1", … */
export function fieldOfEveryType(): Field[] {
  return fieldTypes.map((type, i) => newField(type, { id: `f${i}` }));
}
