import type { Template } from "../../model/template";
import type { DbClient, SqlRow } from "../dbClient";
import { templateFromRow } from "../templateRow";

export const BACKUP_REASON = "before-0.2.2";

type ConvertRow = (row: SqlRow) => Pick<Template, "languages" | "arabicDigits" | "keepClear" | "fields" | "schemaVersion">;

/**
 * Copies every template row of an older schema version into `template_backups`, then rewrites it
 * in the current template version. A row that cannot be converted keeps its old form (and its
 * backup). Answers the number of rows converted.
 */
export async function backupAndUpgradeTemplates(
  db: DbClient,
  at: string = new Date().toISOString(),
  convert: ConvertRow = templateFromRow,
): Promise<number> {
  const rows = await db.select("SELECT * FROM templates WHERE schema_version < 6");
  let converted = 0;
  for (const row of rows) {
    await db.execute(
      `INSERT OR IGNORE INTO template_backups (template_id, schema_version, reason, row_json, backed_up_at)
VALUES (?, ?, ?, ?, ?)`,
      [row.id, row.schema_version, BACKUP_REASON, JSON.stringify(row), at],
    );
    let template: ReturnType<ConvertRow>;
    try {
      template = convert(row);
    } catch (error) {
      console.warn(`templates: ${String(row.id)} could not be upgraded; its backup is kept and the row is left as it is`, error);
      continue;
    }
    // Guarded by the version read, so a row changed meanwhile is left alone.
    const { rowsAffected } = await db.execute(
      `UPDATE templates SET languages = ?, arabic_digits = ?, keep_clear_json = ?, fields_json = ?, schema_version = ?
WHERE id = ? AND schema_version = ?`,
      [
        template.languages,
        template.arabicDigits,
        JSON.stringify(template.keepClear),
        JSON.stringify(template.fields),
        template.schemaVersion,
        row.id,
        row.schema_version,
      ],
    );
    converted += rowsAffected > 0 ? 1 : 0;
  }
  return converted;
}
