/*
 * Times the history reads on a generated database of 100,000 cheques in 2,000 batches (plus
 * single cheques), on sql.js in Node, and shows the query plan of every statement they run.
 * Run through scripts/bench/history.sh.
 */
import { performance } from "node:perf_hooks";
import type { DbClient, SqlParam } from "../src/app/data/dbClient";
import { runMigrations } from "../src/app/data/migrate";
import { migrations } from "../src/app/data/migrations/schema";
import { createHistoryRepo, type HistoryRepo } from "../src/app/data/repos/history";
import { createSqlJsClient } from "../src/app/data/sqlJsClient";
import { loadTestEngine } from "../src/app/data/testing/sqlJsEngine";
import { snapshotOf } from "../src/app/model/cheque";
import { fieldOfEveryType, sampleTemplate } from "../src/app/model/testdata/sampleTemplate";

const CHEQUES = 100_000;
const BATCHES = 2_000;
const BATCHED_CHEQUES = 80_000;
const RUNS = 15;

interface Statement {
  query: string;
  values: readonly SqlParam[];
}

/** Keeps the statements of the last operation, for their query plans. */
function tracing(db: DbClient): DbClient & { take(): Statement[] } {
  let seen: Statement[] = [];
  return {
    execute: (query, values) => db.execute(query, values),
    executeMany: (statements) => db.executeMany(statements),
    select(query, values) {
      seen.push({ query, values: values ?? [] });
      return db.select(query, values);
    },
    close: () => db.close(),
    take() {
      const out = seen;
      seen = [];
      return out;
    },
  };
}

/**
 * Fills a migrated database with the bench's history: its templates are not stored (all deleted).
 * `slim` stores each cheque's frozen template as its name alone, for the bare baseline.
 */
export async function generate(db: DbClient, slim = false): Promise<void> {
  const template = sampleTemplate({
    id: "tpl-0",
    bankInitials: null,
    fields: fieldOfEveryType(),
    createdAt: "2024-01-01T00:00:00.000Z",
    updatedAt: "2024-01-01T00:00:00.000Z",
  });

  const snapshot = JSON.stringify(slim ? { name: template.name } : snapshotOf(template));
  // Two years of work: batches every ~8.8 hours, cheques every ~10.5 minutes, 25 templates.
  await db.execute("BEGIN");
  await db.execute(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${BATCHES - 1})
     INSERT INTO batches (id, template_id, source, source_name, created_at, total)
     SELECT printf('batch-%05d', i), printf('tpl-%d', i % 25), CASE i % 3 WHEN 0 THEN 'excel' WHEN 1 THEN 'manual' ELSE 'generator' END,
       printf('Payments %d.xlsx', i), strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', printf('+%d seconds', i * 31536)), 0 FROM n`,
  );
  await db.execute(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${CHEQUES - 1}),
     g AS (SELECT i,
       CASE WHEN i < ${BATCHED_CHEQUES} THEN printf('batch-%05d', i / ${BATCHED_CHEQUES / BATCHES}) END AS batch_id,
       printf('tpl-%d', CASE WHEN i < ${BATCHED_CHEQUES} THEN (i / ${BATCHED_CHEQUES / BATCHES}) % 25 ELSE i % 25 END) AS template_id,
       CASE WHEN i % 20 = 0 THEN 'draft' WHEN i % 20 IN (1, 2) THEN 'exported_pdf' WHEN i % 20 = 3 THEN 'reprinted'
            WHEN i % 20 IN (4, 5) THEN 'void' ELSE 'printed' END AS status,
       (abs(random()) % 10000000) / 100.0 AS amount,
       CASE (i * 7) % 13 WHEN 0 THEN 'Ali Hassan' WHEN 1 THEN 'Alia Trading' WHEN 2 THEN 'شركة النور' WHEN 3 THEN 'Khalil & Sons'
            ELSE printf('Payee %d', (i * 31) % 500) END AS payee,
       CASE WHEN i % 50 = 0 THEN '' ELSE date('2024-01-01', printf('+%d days', (i * 730) / ${CHEQUES})) END AS cheque_date,
       strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', printf('+%d seconds', CASE WHEN i < ${BATCHED_CHEQUES}
         THEN (i / ${BATCHED_CHEQUES / BATCHES}) * 31536 + i % ${BATCHED_CHEQUES / BATCHES} ELSE (i - ${BATCHED_CHEQUES}) * 3153 END)) AS created_at,
       CASE i % 3 WHEN 0 THEN 'ar' WHEN 1 THEN 'en' ELSE 'mixed' END AS language
       FROM n)
     INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, serial_no, status, printed_at, printer_name,
       output_path, payee, amount, cheque_date, created_at, language, sent_at)
     SELECT printf('cheque-%06d', i), batch_id, template_id, ?,
       json_object('payee', payee, 'amount', printf('%.2f', amount), 'date', cheque_date, 'fields', json_object(),
         'overrides', json_object(), 'instalment', NULL),
       NULL, status,
       CASE WHEN status IN ('printed', 'reprinted', 'void') THEN created_at END,
       CASE WHEN status IN ('printed', 'reprinted', 'void') THEN 'Default' END,
       CASE WHEN status = 'exported_pdf' THEN '/home/user/Documents/cheques.pdf' END,
       payee, amount, cheque_date, created_at, language,
       -- A draft that outlives a start is a batch's at the printer; single ones the program removes.
       CASE WHEN status = 'draft' AND batch_id IS NOT NULL THEN created_at END FROM g`,
    [snapshot],
  );
  await db.execute("COMMIT");
}

async function plan(db: DbClient, statement: Statement): Promise<string[]> {
  const rows = await db.select<{ id: number; parent: number; detail: string }>(`EXPLAIN QUERY PLAN ${statement.query}`, statement.values);
  const depth = new Map<number, number>([[0, 0]]);
  return rows.map((row) => {
    const level = (depth.get(row.parent) ?? 0) + 1;
    depth.set(row.id, level);
    return `${"  ".repeat(level)}${row.detail}`;
  });
}

interface Case {
  name: string;
  run: (history: HistoryRepo) => Promise<unknown>;
  /** One of the rows with a goal: timed against the bare database too. */
  goal?: number;
}

const month = { doneFrom: "2025-03-01T00:00:00.000Z", doneBefore: "2025-04-01T00:00:00.000Z" };

const cases: Case[] = [
  { name: "page: newest 50", run: (h) => h.page({}, { limit: 50, offset: 0 }) },
  { name: "page: newest 50 at offset 5,000", run: (h) => h.page({}, { limit: 50, offset: 5000 }) },
  { name: "page: oldest 50, single cheques", run: (h) => h.page({ scope: "single" }, { limit: 50, offset: 0, order: "oldest" }) },
  { name: "page: one batch", run: (h) => h.page({ scope: { batchId: "batch-01000" } }, { limit: 50, offset: 0 }) },
  { name: "page: search \"ali\"", run: (h) => h.page({ search: "ali" }, { limit: 50, offset: 0 }) },
  { name: "page: search \"1,500\" (amounts)", run: (h) => h.page({ search: "1,500" }, { limit: 50, offset: 0 }), goal: 50 },
  { name: "page: printed", run: (h) => h.page({ statuses: ["printed", "reprinted"] }, { limit: 50, offset: 0 }) },
  { name: "page: printed in one month", run: (h) => h.page({ statuses: ["printed", "reprinted"], ...month }, { limit: 50, offset: 0 }) },
  { name: "page: cheque dates in one month", run: (h) => h.page({ chequeFrom: "2025-03-01", chequeTo: "2025-03-31" }, { limit: 50, offset: 0 }) },
  { name: "page: one template, amount 1,000-5,000", run: (h) => h.page({ templateId: "tpl-7", amountMin: 1000, amountMax: 5000 }, { limit: 50, offset: 0 }) },
  { name: "summary: everything", run: (h) => h.summary({}), goal: 50 },
  { name: "summary: one month, printed", run: (h) => h.summary({ statuses: ["printed", "reprinted"], ...month }) },
  { name: "summary: search \"ali\"", run: (h) => h.summary({ search: "ali" }) },
  { name: "batchPage: newest 20 batches", run: (h) => h.batchPage({}, { limit: 20, offset: 0 }), goal: 50 },
  { name: "batch: one batch", run: (h) => h.batch("batch-01000") },
  { name: "getMany: 400 ids", run: (h) => h.getMany(Array.from({ length: 400 }, (_, i) => `cheque-${String(i * 211).padStart(6, "0")}`)) },
  { name: "deletedTemplates", run: (h) => h.deletedTemplates(), goal: 50 },
];

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

/**
 * The history as the previous version stored it, before the migration that keeps the history's
 * indexes and totals: generating it there and migrating is what a user's database goes through.
 */
async function generatedAtPreviousVersion(db: DbClient, slim = false): Promise<void> {
  await runMigrations(db, migrations.filter((m) => m.version <= 11));
  await generate(db, slim);
}

/** The bench's database as the bytes of an SQLite file, for a data folder's "tallyquill.db". */
export async function historyDatabaseFile(): Promise<Uint8Array> {
  const db = createSqlJsClient(await loadTestEngine());
  await generatedAtPreviousVersion(db);
  await runMigrations(db);
  const bytes = db.exportBytes();
  await db.close();
  return bytes;
}

interface Timing {
  /** Median wall-clock milliseconds. */
  ms: number;
  /**
   * Median processor milliseconds of this process: sql.js runs on its one thread, so this is the
   * read's own work whatever else loads the machine.
   */
  cpu: number;
}

async function timed(c: Case, history: HistoryRepo): Promise<Timing> {
  const times: number[] = [];
  const cpus: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const cpu = process.cpuUsage();
    const t = performance.now();
    await c.run(history);
    times.push(performance.now() - t);
    const used = process.cpuUsage(cpu);
    cpus.push((used.user + used.system) / 1000);
  }
  return { ms: median(times), cpu: median(cpus) };
}

/**
 * The rows with a goal against the bare baseline: the same reads of this program on a database of
 * the same cheques whose frozen templates are only their names, so that every row fits its page.
 */
async function againstBare(results: readonly ({ name: string } & Timing)[]): Promise<void> {
  const bare = createSqlJsClient(await loadTestEngine());
  await generatedAtPreviousVersion(bare, true);
  await runMigrations(bare);
  const history = createHistoryRepo(bare);
  console.log("\nrows with a goal, against the same reads on the same cheques without their frozen templates");
  console.log("(median ms, wall clock and this process's processor time):");
  console.log(`  ${"read".padEnd(34)} ${"today".padStart(7)} ${"bare".padStart(7)} ${"ratio".padStart(6)} | ${"cpu".padStart(7)} ${"bare".padStart(7)} ${"ratio".padStart(6)} | goal`);
  for (const c of cases.filter((each) => each.goal)) {
    const today = results.find((r) => r.name === c.name)!;
    await c.run(history);
    const base = await timed(c, history);
    const cell = (value: number) => value.toFixed(1).padStart(7);
    console.log(
      `  ${c.name.padEnd(34)} ${cell(today.ms)} ${cell(base.ms)} ${(today.ms / base.ms).toFixed(2).padStart(6)} | ` +
        `${cell(today.cpu)} ${cell(base.cpu)} ${(today.cpu / base.cpu).toFixed(2).padStart(6)} | <= ${c.goal} ms`,
    );
  }
  await bare.close();
}

export async function main(): Promise<void> {
  const raw = createSqlJsClient(await loadTestEngine());
  const started = performance.now();
  await generatedAtPreviousVersion(raw);
  const generated = performance.now();
  const cpu = process.cpuUsage();
  await runMigrations(raw);
  const migrationCpu = process.cpuUsage(cpu);
  const [{ n }] = (await raw.select<{ n: number }>("SELECT COUNT(*) AS n FROM cheques")) as [{ n: number }];
  console.log(
    `history bench: sql.js in Node, ${n} cheques, ${BATCHES} batches (generated in ${Math.round(generated - started)} ms; ` +
      `migrated to the newest version in ${Math.round(performance.now() - generated)} ms, ` +
      `${Math.round((migrationCpu.user + migrationCpu.system) / 1000)} ms of processor time); median of ${RUNS} runs\n`,
  );

  const db = tracing(raw);
  const history = createHistoryRepo(db);
  const results: ({ name: string } & Timing)[] = [];
  for (const c of cases) {
    await c.run(history); // warm-up, and the statements for the plan
    const statements = db.take();
    const timing = await timed(c, history);
    db.take();
    results.push({ name: c.name, ...timing });
    console.log(`${c.name}: ${timing.ms.toFixed(2)} ms (processor ${timing.cpu.toFixed(2)} ms)`);
    for (const statement of statements) for (const line of await plan(raw, statement)) console.log(line);
  }
  console.log("\nsummary (median ms):");
  for (const r of results) console.log(`  ${r.name.padEnd(44)} ${r.ms.toFixed(2).padStart(9)}  (processor ${r.cpu.toFixed(2)})`);
  await raw.close();
  await againstBare(results);
}
