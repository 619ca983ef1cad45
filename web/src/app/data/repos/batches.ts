import type { DbClient } from "../dbClient";
import { systemClock, type Clock } from "./shared";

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

export interface BatchesRepo {
  create(input: NewBatch): Promise<BatchRecord>;
  get(id: string): Promise<BatchRecord | null>;
  list(): Promise<BatchRecord[]>;
}

interface BatchRow {
  id: string;
  template_id: string;
  source: BatchSource;
  source_name: string | null;
  created_at: string;
  total: number;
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
  };
}
