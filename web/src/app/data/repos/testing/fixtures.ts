import { snapshotOf, type ChequeSnapshot, type ChequeStatus, type ChequeValues } from "../../../model/cheque";
import type { Template } from "../../../model/template";
import { sampleTemplate as baseTemplate } from "../../../model/testdata/sampleTemplate";
import { executeEach, type DbClient, type SqlParam } from "../../dbClient";
import { runMigrations } from "../../migrate";
import { createSqlJsClient } from "../../sqlJsClient";
import { loadTestEngine } from "../../testing/sqlJsEngine";
import type { Clock } from "../shared";

/** A fresh in-memory database at the newest schema. */
export async function migratedDb(): Promise<DbClient> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  return db;
}

/** Ids "id-1", "id-2", … and times one second apart from a fixed start, so orders are known. */
export function steppingClock(start = "2026-03-01T09:00:00.000Z"): Clock & { at(time: string): void } {
  let ids = 0;
  let time = Date.parse(start);
  return {
    newId: () => `id-${++ids}`,
    nowIso: () => {
      const now = new Date(time).toISOString();
      time += 1000;
      return now;
    },
    at(next) {
      time = Date.parse(next);
    },
  };
}

export function sampleTemplate(id = "tpl-1", changes: Partial<Template> = {}): Template {
  return baseTemplate({ id, ...changes });
}

export function sampleSnapshot(templateId = "tpl-1", name = "Main account"): ChequeSnapshot {
  return snapshotOf(sampleTemplate(templateId, { name }));
}

export function chequeValues(payee: string, amount: string, date = "2026-03-01", instalment: ChequeValues["instalment"] = null): ChequeValues {
  return { payee, amount, date, fields: {}, overrides: {}, instalment };
}

export interface ChequeRowInput {
  id: string;
  batchId?: string | null;
  templateId?: string;
  templateName?: string;
  payee?: string;
  amount?: string;
  date?: string;
  status?: ChequeStatus;
  printedAt?: string | null;
  outputPath?: string | null;
  language?: string | null;
  createdAt: string;
  instalment?: ChequeValues["instalment"];
}

/** Writes a cheque row directly, the way the repositories store it. */
export async function insertCheque(db: DbClient, input: ChequeRowInput): Promise<void> {
  const values = chequeValues(input.payee ?? "", input.amount ?? "0", input.date ?? "", input.instalment ?? null);
  const amount = Number(values.amount);
  const params: SqlParam[] = [
    input.id,
    input.batchId ?? null,
    input.templateId ?? "tpl-1",
    JSON.stringify(sampleSnapshot(input.templateId ?? "tpl-1", input.templateName ?? "Main account")),
    JSON.stringify(values),
    input.status ?? "printed",
    input.printedAt ?? null,
    input.outputPath ?? null,
    input.language ?? null,
    values.payee,
    Number.isFinite(amount) ? amount : 0,
    values.date,
    input.createdAt,
  ];
  await db.execute(
    "INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, printed_at, output_path, " +
      "language, payee, amount, cheque_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    params,
  );
}

/** Counts the statements a client runs, with their parameter lists. */
export function recordingDb(db: DbClient): DbClient & { calls: { query: string; values: readonly SqlParam[] }[] } {
  const calls: { query: string; values: readonly SqlParam[] }[] = [];
  const execute: DbClient["execute"] = (query, values) => {
    calls.push({ query, values: values ?? [] });
    return db.execute(query, values);
  };
  return {
    calls,
    execute,
    executeMany: (statements) => executeEach(execute, statements),
    select(query, values) {
      calls.push({ query, values: values ?? [] });
      return db.select(query, values);
    },
    close: () => db.close(),
  };
}
