import { chequeStatusSchema, chequeValuesSchema, type ChequeStatus, type ChequeValues } from "../../model/cheque";
import type { DbClient, SqlRow } from "../dbClient";
import { parseJson, readRows, systemClock, textOrNull, type Clock } from "./shared";

export type BatchSource = "manual" | "excel" | "generator";

export interface BatchRecord {
  id: string;
  templateId: string;
  source: BatchSource;
  sourceName: string | null;
  createdAt: string;
  total: number;
}

export interface NewBatch {
  templateId: string;
  source: BatchSource;
  sourceName: string | null;
  total: number;
}

/** A cheque of a stored batch as its row knew it: the row's identity, its state and its values. */
export interface StoredBatchCheque {
  id: string;
  /** The origin of the batch row the cheque was made for. */
  batchRow: string;
  status: ChequeStatus;
  /** Set while a draft was at the printer and not yet answered for. */
  sentAt: string | null;
  values: ChequeValues;
}

export interface StoredBatch {
  batchId: string;
  createdAt: string;
  /** In the order they were made; voided cheques left out. */
  cheques: StoredBatchCheque[];
}

export interface BatchesRepo {
  create(input: NewBatch): Promise<BatchRecord>;
  get(id: string): Promise<BatchRecord | null>;
  list(): Promise<BatchRecord[]>;
  /**
   * The stored batches of a template and source whose cheques know their rows, newest first: where
   * a batch read again looks for what it already printed. A batch matches by its file's name, a copy
   * number aside ("June (1).csv" is "June.csv" downloaded again). Unreadable cheques are left out
   * with a console warning.
   */
  storedRows(templateId: string, source: BatchSource, sourceName: string | null): Promise<StoredBatch[]>;
}

interface BatchRow {
  id: string;
  template_id: string;
  source: BatchSource;
  source_name: string | null;
  created_at: string;
  total: number;
}

/** A download saved beside an earlier one gets a copy number before its extension: "June (1).csv". */
const COPY_NUMBER = /\s*\(\d{1,3}\)(?=\.[^.\s]+$|$)/;

/** A file's name as it stands for the batch read from it: trimmed, its copy number dropped. */
export function sameFileKey(name: string | null): string | null {
  return name === null ? null : name.trim().replace(COPY_NUMBER, "").trim();
}

const batchFromRow = (row: BatchRow): BatchRecord => ({
  id: row.id,
  templateId: row.template_id,
  source: row.source,
  sourceName: row.source_name,
  createdAt: row.created_at,
  total: Number(row.total),
});

export function createBatchesRepo(db: DbClient, clock: Clock = systemClock): BatchesRepo {
  return {
    async create(input) {
      const record: BatchRecord = {
        id: clock.newId(),
        templateId: input.templateId,
        source: input.source,
        sourceName: input.sourceName,
        createdAt: clock.nowIso(),
        total: input.total,
      };
      await db.execute(
        "INSERT INTO batches (id, template_id, source, source_name, created_at, total) VALUES (?, ?, ?, ?, ?, ?)",
        [record.id, record.templateId, record.source, record.sourceName, record.createdAt, record.total],
      );
      return record;
    },
    async get(id) {
      const [row] = await db.select<BatchRow>("SELECT * FROM batches WHERE id = ?", [id]);
      return row ? batchFromRow(row) : null;
    },
    async list() {
      return (await db.select<BatchRow>("SELECT * FROM batches ORDER BY created_at DESC")).map(batchFromRow);
    },
    async storedRows(templateId, source, sourceName) {
      const wanted = sameFileKey(sourceName);
      const named = await db.select<{ id: string; source_name: string | null }>(
        "SELECT id, source_name FROM batches WHERE template_id = ? AND source = ? ORDER BY created_at DESC, id DESC",
        [templateId, source],
      );
      const ids = named.filter((batch) => sameFileKey(batch.source_name) === wanted).map((batch) => batch.id);
      if (ids.length === 0) return [];
      const rows = await db.select<SqlRow>(
        "SELECT b.id AS batch_id, b.created_at AS batch_created, c.id, c.batch_row, c.status, c.sent_at, c.values_json " +
          "FROM batches b JOIN cheques c ON c.batch_id = b.id " +
          "WHERE b.id IN (SELECT value FROM json_each(?)) AND c.batch_row IS NOT NULL AND c.status <> 'void' " +
          "ORDER BY b.created_at DESC, b.id DESC, c.created_at, c.batch_pos, c.id",
        [JSON.stringify(ids)],
      );
      const batches: StoredBatch[] = [];
      for (const row of rows) {
        const [cheque] = readRows("batches", [row], (read) => ({
          id: String(read.id),
          batchRow: String(read.batch_row),
          status: chequeStatusSchema.parse(read.status),
          sentAt: textOrNull(read.sent_at),
          values: chequeValuesSchema.parse(parseJson(read.values_json)),
        }));
        const batchId = String(row.batch_id);
        let batch = batches.at(-1);
        if (batch?.batchId !== batchId) {
          batch = { batchId, createdAt: String(row.batch_created), cheques: [] };
          batches.push(batch);
        }
        if (cheque) batch.cheques.push(cheque);
      }
      return batches;
    },
  };
}
