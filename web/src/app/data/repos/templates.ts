import { templateSchema, type Template } from "../../model/template";
import { issueTexts, TemplateError, templateErrorMap } from "../../model/validate";
import type { DbClient, SqlRow } from "../dbClient";
import { templateFromRow } from "../templateRow";
import { readRows } from "./shared";

export { templateFromRow };

export interface TemplatesRepo {
  /** Newest first; a row that cannot be read is left out with a console warning. */
  list(): Promise<Template[]>;
  /** Fails when the row exists but cannot be read (bad JSON, or a newer schema version). */
  get(id: string): Promise<Template | null>;
  /** Validates, then writes the validated copy; the stored creation time of a row is kept. */
  save(template: Template): Promise<Template>;
  remove(id: string): Promise<void>;
  /** Every stored row, read or not: `list` may have left some out. */
  count(): Promise<number>;
}

const COLUMNS = [
  "id",
  "name",
  "bank_name",
  "bank_color",
  "user_image_asset_id",
  "width_mm",
  "height_mm",
  "background_asset_id",
  "keep_clear_json",
  "fields_json",
  "schema_version",
  "created_at",
  "updated_at",
  "user_image_source_asset_id",
  "user_image_crop_json",
  "bank_shape",
  "bank_initials",
  "languages",
  "arabic_digits",
] as const;

const KEPT_ON_UPDATE = new Set<string>(["id", "created_at"]);

const UPSERT =
  `INSERT INTO templates (${COLUMNS.join(", ")}) VALUES (${COLUMNS.map(() => "?").join(", ")}) ` +
  `ON CONFLICT(id) DO UPDATE SET ${COLUMNS.filter((c) => !KEPT_ON_UPDATE.has(c))
    .map((c) => `${c} = excluded.${c}`)
    .join(", ")}`;

function templateValues(t: Template): (string | number | null)[] {
  const byColumn: Record<(typeof COLUMNS)[number], string | number | null> = {
    id: t.id,
    name: t.name,
    bank_name: t.bankName,
    bank_color: t.bankColor,
    user_image_asset_id: t.userImageAssetId,
    width_mm: t.widthMm,
    height_mm: t.heightMm,
    background_asset_id: t.backgroundAssetId,
    keep_clear_json: JSON.stringify(t.keepClear),
    fields_json: JSON.stringify(t.fields),
    schema_version: t.schemaVersion,
    created_at: t.createdAt,
    updated_at: t.updatedAt,
    user_image_source_asset_id: t.userImageSourceAssetId,
    user_image_crop_json: t.userImageCrop ? JSON.stringify(t.userImageCrop) : null,
    bank_shape: t.bankShape,
    bank_initials: t.bankInitials,
    languages: t.languages,
    arabic_digits: t.arabicDigits,
  };
  return COLUMNS.map((c) => byColumn[c]);
}

export function createTemplatesRepo(db: DbClient): TemplatesRepo {
  return {
    async list() {
      const rows = await db.select<SqlRow>("SELECT * FROM templates ORDER BY updated_at DESC");
      // Start-up lists the templates: one unreadable (or newer) row must not lock the user out.
      return readRows("templates", rows, templateFromRow);
    },
    async get(id) {
      const [row] = await db.select<SqlRow>("SELECT * FROM templates WHERE id = ?", [id]);
      return row ? templateFromRow(row) : null;
    },
    async save(template) {
      const checked = templateSchema.safeParse(template, { error: templateErrorMap });
      if (!checked.success) throw new TemplateError("invalid", "Template is not valid", issueTexts(checked.error));
      const valid = checked.data;
      await db.execute(UPSERT, templateValues(valid));
      return valid;
    },
    async remove(id) {
      await db.execute("DELETE FROM templates WHERE id = ?", [id]);
    },
    async count() {
      const [row] = await db.select<{ n: number }>("SELECT COUNT(*) AS n FROM templates");
      return Number(row?.n ?? 0);
    },
  };
}
