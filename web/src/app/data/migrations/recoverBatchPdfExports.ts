import type { DbClient } from "../dbClient";
import { lastPathPart } from "../../platform/path";

interface ExportRow {
  id: string;
  template_id: string;
  output_path: string;
  created_at: string;
  amount: number;
  payee: string;
  cheque_date: string;
}

interface BatchChequeRow {
  batch_id: string;
  template_id: string;
  batch_created_at: string;
  payee: string;
  cheque_date: string;
  amount: number;
}

interface KnownBatch {
  id: string;
  templateId: string;
  createdAt: number;
  keys: Set<string>;
}

/** Rows of one file written within this time of each other belong to one export. */
const SAME_EXPORT_MS = 5000;

const minorUnits = (amount: number): number => Math.round(Number(amount) * 100);

const chequeKey = (row: { payee: string; cheque_date: string; amount: number }): string =>
  `${row.payee}\u0000${row.cheque_date}\u0000${minorUnits(row.amount)}`;

/** The batch title for a recovered export: the file name without its ".pdf" ending. */
export function exportSourceName(outputPath: string): string {
  const fileName = lastPathPart(outputPath);
  const title = fileName.replace(/\.pdf$/i, "").trim();
  return title === "" ? fileName : title;
}

function groupExports(rows: readonly ExportRow[]): ExportRow[][] {
  const groups: ExportRow[][] = [];
  let current: ExportRow[] = [];
  for (const row of rows) {
    const last = current[current.length - 1];
    const joins =
      last !== undefined &&
      last.output_path === row.output_path &&
      last.template_id === row.template_id &&
      Math.abs(Date.parse(row.created_at) - Date.parse(last.created_at)) <= SAME_EXPORT_MS;
    if (joins) {
      current.push(row);
    } else {
      if (current.length > 0) groups.push(current);
      current = [row];
    }
  }
  if (current.length > 0) groups.push(current);
  return groups;
}

async function readKnownBatches(db: DbClient, templateIds: readonly string[]): Promise<KnownBatch[]> {
  const rows = await db.select<BatchChequeRow>(
    `SELECT b.id AS batch_id, b.template_id AS template_id, b.created_at AS batch_created_at,
  c.payee AS payee, c.cheque_date AS cheque_date, c.amount AS amount
FROM cheques c JOIN batches b ON b.id = c.batch_id
WHERE substr(b.id, 1, 10) <> 'recovered-' AND b.template_id IN (${templateIds.map(() => "?").join(", ")})`,
    templateIds,
  );
  const batches = new Map<string, KnownBatch>();
  for (const row of rows) {
    let batch = batches.get(row.batch_id);
    if (!batch) {
      batch = { id: row.batch_id, templateId: row.template_id, createdAt: Date.parse(row.batch_created_at), keys: new Set() };
      batches.set(row.batch_id, batch);
    }
    batch.keys.add(chequeKey(row));
  }
  return [...batches.values()];
}

/** Among the batches of the group's template holding all its cheques, the one made nearest in time. */
function chooseBatch(group: readonly ExportRow[], batches: readonly KnownBatch[]): KnownBatch | undefined {
  const first = group[0]!;
  const firstAt = Date.parse(first.created_at);
  let best: { batch: KnownBatch; distance: number } | undefined;
  for (const batch of batches) {
    if (batch.templateId !== first.template_id) continue;
    if (!group.every((row) => batch.keys.has(chequeKey(row)))) continue;
    const gap = Math.abs(batch.createdAt - firstAt);
    const distance = Number.isNaN(gap) ? Infinity : gap;
    const nearer = !best || distance < best.distance || (distance === best.distance && batch.id < best.batch.id);
    if (nearer) best = { batch, distance };
  }
  return best?.batch;
}

/**
 * Gathers into batches the cheques of one PDF file that older versions stored without a batch.
 * Answers the number of file groups attached to a batch.
 */
export async function recoverBatchPdfExports(db: DbClient): Promise<number> {
  const rows = await db.select<ExportRow>(
    `SELECT id, template_id, output_path, created_at, amount, payee, cheque_date FROM cheques
WHERE batch_id IS NULL AND output_path IS NOT NULL AND output_path <> ''
ORDER BY output_path, template_id, created_at, id`,
  );
  const groups = groupExports(rows).filter(
    (group) => group.length >= 2 && new Set(group.map(chequeKey)).size > 1,
  );
  if (groups.length === 0) return 0;

  const templateIds = [...new Set(groups.map((group) => group[0]!.template_id))];
  const batches = await readKnownBatches(db, templateIds);

  for (const group of groups) {
    const first = group[0]!;
    const last = group[group.length - 1]!;
    let batchId = chooseBatch(group, batches)?.id;
    if (batchId === undefined) {
      batchId = `recovered-${first.id}`;
      const totalMinor = group.reduce((sum, row) => sum + minorUnits(row.amount), 0);
      await db.execute(
        `INSERT OR IGNORE INTO batches (id, template_id, source, source_name, created_at, total)
VALUES (?, ?, 'manual', ?, ?, ?)`,
        [batchId, first.template_id, exportSourceName(first.output_path), first.created_at, totalMinor / 100],
      );
    }
    await db.execute(
      `UPDATE cheques SET batch_id = ?
WHERE batch_id IS NULL AND output_path = ? AND template_id = ? AND created_at BETWEEN ? AND ?`,
      [batchId, first.output_path, first.template_id, first.created_at, last.created_at],
    );
  }
  return groups.length;
}
