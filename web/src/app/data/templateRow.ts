import type { Template } from "../model/template";
import { upgradeTemplate } from "../model/upgrade";
import type { SqlRow } from "./dbClient";

function parseJsonColumn(value: unknown): unknown {
  return typeof value === "string" && value !== "" ? JSON.parse(value) : null;
}

/**
 * A `templates` row as template data, before any upgrade. The print languages and the Arabic
 * digit style are taken from the row only from the schema versions that had them; for older rows
 * the upgrade steps decide them (the columns then hold only their defaults).
 */
export function templateDataFromRow(row: SqlRow): Record<string, unknown> {
  const version = Number(row.schema_version);
  const data: Record<string, unknown> = {
    id: row.id,
    name: row.name,
    bankName: row.bank_name,
    bankColor: row.bank_color,
    userImageAssetId: row.user_image_asset_id ?? null,
    userImageSourceAssetId: row.user_image_source_asset_id ?? null,
    userImageCrop: parseJsonColumn(row.user_image_crop_json),
    bankShape: row.bank_shape ?? "square",
    bankInitials: row.bank_initials ?? null,
  };
  if (version >= 3) data.languages = row.languages ?? "both";
  if (version >= 4) data.arabicDigits = row.arabic_digits ?? "arabic";
  Object.assign(data, {
    widthMm: row.width_mm,
    heightMm: row.height_mm,
    backgroundAssetId: row.background_asset_id ?? null,
    keepClear: JSON.parse(String(row.keep_clear_json)),
    fields: JSON.parse(String(row.fields_json)),
    schemaVersion: row.schema_version,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
  });
  return data;
}

/** A `templates` row as a current `Template`, upgraded and validated. */
export function templateFromRow(row: SqlRow): Template {
  return upgradeTemplate(templateDataFromRow(row));
}
