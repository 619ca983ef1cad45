// Migration 12 on a database of the previous version with 10,000 cheques: the history's totals and
// search answers are the same before and after, and the kept totals follow every later write.
import { describe, expect, it } from "vitest";
import type { DbClient } from "./dbClient";
import { runMigrations } from "./migrate";
import { migrations } from "./migrations/schema";
import { createHistoryRepo, type BatchSummary, type HistoryQuery } from "./repos/history";
import { createSqlJsClient } from "./sqlJsClient";
import { loadTestEngine } from "./testing/sqlJsEngine";
import { fromMinorUnits } from "../model/money";
import { chequeStatuses } from "../model/cheque";

const CHEQUES = 10_000;

/**
 * A version-11 database: 100 batches of 80 cheques, 2,000 single ones, every status, amounts to the
 * cent, batch cheques with their rows and some batch drafts still marked as sent.
 */
async function previousVersion(): Promise<DbClient> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db, migrations.filter((m) => m.version <= 11));
  await db.execute(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
     INSERT INTO batches (id, template_id, source, source_name, created_at, total)
     SELECT printf('b%03d', i), 't' || (i % 5), 'excel', printf('Run %d.xlsx', i), strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', printf('+%d hours', i)), 0
     FROM n WHERE i % 10 <> 9`, // every tenth batch has lost its record and is dated by its first cheque
  );
  await db.execute(
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${CHEQUES - 1}),
     g AS (SELECT i, CASE WHEN i < 8000 THEN printf('b%03d', i / 80) END AS batch_id,
       CASE i % 10 WHEN 0 THEN 'draft' WHEN 1 THEN 'exported_pdf' WHEN 2 THEN 'reprinted' WHEN 3 THEN 'void' ELSE 'printed' END AS status,
       CASE WHEN i % 997 = 0 THEN 'not a number' ELSE printf('%d.%02d', (i * 7919) % 30000, (i * 31) % 100) END AS amount_text,
       CASE i % 7 WHEN 0 THEN 'Ali Hassan' WHEN 1 THEN 'شركة النور' ELSE printf('Payee %d', i % 300) END AS payee,
       CASE WHEN i % 50 = 0 THEN '' ELSE date('2025-01-01', printf('+%d days', i % 365)) END AS cheque_date
       FROM n)
     INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, printed_at, payee, amount, cheque_date, created_at, language,
       batch_row, sent_at, printer_name)
     SELECT printf('c%05d', i), batch_id, 't' || (i % 7), json_object('name', 'Template ' || (i % 7)),
       json_object('payee', payee, 'amount', amount_text, 'date', cheque_date, 'fields', json_object(), 'overrides', json_object(),
         'instalment', CASE WHEN i % 3 = 0 THEN json_object('n', i % 4 + 1, 'total', 4) END),
       status, CASE WHEN status IN ('printed', 'reprinted') THEN '2025-06-01T00:00:00.000Z' END, payee,
       CASE WHEN amount_text GLOB '[0-9]*' THEN CAST(amount_text AS REAL) ELSE 0 END, cheque_date,
       strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', printf('+%d seconds', CASE WHEN i < 8000 THEN (i / 80) * 3600 + i % 80 ELSE i * 37 END)),
       CASE i % 2 WHEN 0 THEN 'ar' ELSE 'en' END,
       CASE WHEN batch_id IS NOT NULL THEN printf('%d', i % 80 + 2) END,
       CASE WHEN batch_id IS NOT NULL AND status = 'draft' AND i % 20 = 0 THEN '2025-06-01T00:00:00.000Z' END,
       CASE WHEN batch_id IS NOT NULL AND status = 'draft' AND i % 20 = 0 THEN 'Office HP' END
     FROM g`,
  );
  // A cheque stored twice in one batch (printed, then exported) counts once in the live total.
  await db.execute(
    "INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, payee, amount, cheque_date, created_at) " +
      "SELECT 'twin', batch_id, template_id, template_snapshot_json, values_json, 'exported_pdf', payee, amount, cheque_date, created_at FROM cheques WHERE id = 'c00004'",
  );
  return db;
}

const MINOR = "CAST(ROUND(amount * 100) AS INTEGER)";

/** The totals as the previous version counted them, straight from the rows. */
async function totalsFromRows(db: DbClient, where: string, params: readonly string[] = []) {
  const [row] = await db.select<Record<string, number | null>>(
    `SELECT COUNT(*) AS n, COUNT(DISTINCT batch_id) AS batches,
       SUM(CASE WHEN status IN ('printed','reprinted') THEN ${MINOR} ELSE 0 END) AS printed_minor,
       SUM(CASE WHEN status = 'exported_pdf' THEN ${MINOR} ELSE 0 END) AS exported_minor,
       ${chequeStatuses.map((s) => `SUM(status = '${s}') AS "${s}"`).join(", ")}
     FROM cheques ${where}`,
    params,
  );
  const r = row!;
  return {
    count: r.n ?? 0,
    batches: r.batches ?? 0,
    statusCounts: Object.fromEntries(chequeStatuses.map((s) => [s, r[s] ?? 0])),
    printedTotal: fromMinorUnits(BigInt(r.printed_minor ?? 0)),
    exportedTotal: fromMinorUnits(BigInt(r.exported_minor ?? 0)),
  };
}

/**
 * The history's reads, each with the condition the previous version read the rows with (and, where
 * it differs, the one of its batch cards, which list the batches whatever the scope but one batch).
 */
const CASES: [HistoryQuery, string, string[], string?][] = [
  [{}, "", []],
  [{ scope: "single" }, "WHERE batch_id IS NULL", [], ""],
  [{ scope: "batched" }, "WHERE batch_id IS NOT NULL", []],
  [{ scope: { batchId: "b009" } }, "WHERE batch_id = ?", ["b009"]],
  [{ statuses: ["printed", "reprinted"] }, "WHERE status IN ('printed', 'reprinted')", []],
  [{ scope: "batched", statuses: ["draft"] }, "WHERE batch_id IS NOT NULL AND status = 'draft'", []],
  [{ search: "1,500" }, "WHERE (payee LIKE '%1,500%' OR printf('%.2f', amount) LIKE '%1500%')", []],
  [{ search: "١٥٠٠" }, "WHERE (payee LIKE '%١٥٠٠%' OR payee LIKE '%1500%' OR printf('%.2f', amount) LIKE '%1500%')", []],
  [{ search: "ali" }, "WHERE payee LIKE '%ali%'", []],
  [
    { search: "12.5", scope: "single" },
    "WHERE batch_id IS NULL AND (payee LIKE '%12.5%' OR printf('%.2f', amount) LIKE '%12.5%')",
    [],
    "WHERE (payee LIKE '%12.5%' OR printf('%.2f', amount) LIKE '%12.5%')",
  ],
  [{ templateId: "t3", amountMin: 100, amountMax: 20000 }, "WHERE template_id = 't3' AND amount BETWEEN 100 AND 20000", []],
  [{ chequeFrom: "2025-03-01", chequeTo: "2025-03-31", language: "ar" }, "WHERE cheque_date BETWEEN '2025-03-01' AND '2025-03-31' AND language = 'ar'", []],
];

/** The first page of batch cards as the previous version's one statement read them. */
async function batchCardsFromRows(db: DbClient, where: string, params: readonly string[], limit: number, offset: number) {
  const qualify = (alias: string) => where.replaceAll(/\b(batch_id|status|payee|amount|template_id|cheque_date|language)\b/g, `${alias}.$1`);
  const and = where === "" ? "WHERE" : `${qualify("c")} AND`;
  const cards = await db.select<Record<string, string | number | null>>(
    `SELECT c.batch_id AS batch_id, COALESCE(b.created_at, MIN(c.created_at)) AS created, COUNT(*) AS n,
       SUM(CASE WHEN status IN ('printed','reprinted') THEN ${MINOR} ELSE 0 END) AS printed_minor,
       SUM(CASE WHEN status = 'draft' THEN ${MINOR} ELSE 0 END) AS draft_minor,
       MIN(NULLIF(cheque_date, '')) AS cheque_from, MAX(NULLIF(cheque_date, '')) AS cheque_to, COUNT(DISTINCT payee) AS payees,
       (SELECT json_extract(f.template_snapshot_json, '$.name') FROM cheques f WHERE f.batch_id = c.batch_id ORDER BY f.created_at, f.id LIMIT 1) AS template_name,
       (SELECT SUM(m) FROM (SELECT DISTINCT d.payee, d.amount, d.cheque_date, json_extract(d.values_json, '$.instalment.n'), CAST(ROUND(d.amount * 100) AS INTEGER) AS m
          FROM cheques d ${qualify("d")} ${where === "" ? "WHERE" : "AND"} d.status <> 'void' AND d.batch_id = c.batch_id)) AS live_minor
     FROM cheques c LEFT JOIN batches b ON b.id = c.batch_id ${and} c.batch_id IS NOT NULL
     GROUP BY c.batch_id ORDER BY created DESC, c.batch_id DESC LIMIT ? OFFSET ?`,
    [...params, ...params, limit, offset],
  );
  return cards.map((r) => ({
    batchId: r.batch_id,
    createdAt: r.created,
    count: r.n,
    printedTotal: fromMinorUnits(BigInt(r.printed_minor ?? 0)),
    waitingTotal: fromMinorUnits(BigInt(r.draft_minor ?? 0)),
    liveTotal: fromMinorUnits(BigInt(r.live_minor ?? 0)),
    chequeFrom: r.cheque_from,
    chequeTo: r.cheque_to,
    payeeCount: r.payees,
    templateName: r.template_name,
  }));
}

async function answersOfPreviousVersion(db: DbClient) {
  const out = [];
  for (const [, where, params, batchWhere = where] of CASES) {
    const ids = async (order: string, limit: number, offset: number) =>
      (await db.select<{ id: string }>(`SELECT id FROM cheques ${where} ORDER BY created_at ${order}, id ${order} LIMIT ${limit} OFFSET ${offset}`, params)).map((r) => r.id);
    out.push({
      summary: await totalsFromRows(db, where, params),
      page: await ids("DESC", 100, 0),
      oldest: await ids("ASC", 30, 10),
      batches: await batchCardsFromRows(db, batchWhere, params, 60, 0),
    });
  }
  out.push({ nextBatches: await batchCardsFromRows(db, "", [], 20, 60) });
  return out;
}

const cardOf = (card: BatchSummary) => ({
  batchId: card.batchId,
  createdAt: card.createdAt,
  count: card.count,
  printedTotal: card.printedTotal,
  waitingTotal: card.waitingTotal,
  liveTotal: card.liveTotal,
  chequeFrom: card.chequeFrom,
  chequeTo: card.chequeTo,
  payeeCount: card.payeeCount,
  templateName: card.templateName,
});

async function answersOfThisVersion(db: DbClient) {
  const history = createHistoryRepo(db);
  const out = [];
  for (const [query] of CASES) {
    out.push({
      summary: await history.summary(query),
      page: (await history.page(query, { limit: 100 })).map((entry) => entry.id),
      oldest: (await history.page(query, { limit: 30, offset: 10, order: "oldest" })).map((entry) => entry.id),
      batches: (await history.batchPage(query, { limit: 60 })).map(cardOf),
    });
  }
  out.push({ nextBatches: (await history.batchPage({}, { limit: 20, offset: 60 })).map(cardOf) });
  return out;
}

describe("migrating the history to version 12", () => {
  it("answers the same totals, searches and batch cards before and after, and keeps its totals through later writes", async () => {
    const db = await previousVersion();
    const before = await answersOfPreviousVersion(db);
    expect(await runMigrations(db)).toBe(migrations.at(-1)!.version);
    expect(await answersOfThisVersion(db)).toEqual(before);
    // The fixture reaches every kind of answer.
    expect(before[0]).toMatchObject({ summary: { count: CHEQUES + 1, batches: 100 } });
    expect(before.slice(6, 8).every((a) => "page" in a && (a.page?.length ?? 0) > 0)).toBe(true);

    // Later writes through every kind of statement the program makes; the kept totals follow.
    await db.execute("UPDATE cheques SET status = 'printed', printed_at = 'x' WHERE status = 'draft' AND id < 'c00500'");
    await db.execute("UPDATE cheques SET status = 'void' WHERE id IN ('c08001', 'c00011')");
    await db.execute("UPDATE cheques SET amount = 999999999999.99 WHERE id = 'c08002'");
    await db.execute("UPDATE cheques SET batch_id = 'b001' WHERE id = 'c09000'");
    await db.execute("UPDATE cheques SET batch_id = NULL WHERE id = 'c00100'");
    await db.execute("DELETE FROM cheques WHERE status = 'draft' AND id > 'c09500'");
    await db.execute(
      "INSERT INTO cheques (id, batch_id, template_id, template_snapshot_json, values_json, status, payee, amount, cheque_date, created_at) " +
        "VALUES ('new', 'b050', 't1', '{}', '{}', 'reprinted', 'Sara', 12.5, '2026-01-01', '2026-01-01T00:00:00.000Z')",
    );
    const history = createHistoryRepo(db);
    for (const [query, where, params] of CASES.slice(0, 6)) {
      expect(await history.summary(query), JSON.stringify(query)).toEqual(await totalsFromRows(db, where, params));
    }
    expect((await history.batchPage({}, { limit: 100 })).map(cardOf)).toEqual(await batchCardsFromRows(db, "", [], 100, 0));
  }, 120_000);
});
