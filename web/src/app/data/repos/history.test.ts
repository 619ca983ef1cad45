import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { DbClient } from "../dbClient";
import { createHistoryRepo, type HistoryQuery } from "./history";
import { buildHistoryWhere, doneTime } from "./historyWhere";
import { createTemplatesRepo } from "./templates";
import { insertCheque, migratedDb, recordingDb, sampleTemplate } from "./testing/fixtures";

afterEach(() => vi.restoreAllMocks());

let db: DbClient;
beforeAll(async () => {
  db = await migratedDb();
  await db.execute(
    "INSERT INTO batches (id, template_id, source, source_name, created_at, total) VALUES ('b1', 'tpl-1', 'excel', 'March.xlsx', '2026-03-06T06:00:00.000Z', 43000)",
  );
  // c2 and c3 are one cheque of batch b1, printed and then also exported; b2 has no batches row.
  await insertCheque(db, { id: "c1", payee: "Ali Hassan", amount: "1500", date: "2026-03-01", status: "printed", printedAt: "2026-03-05T10:00:00.000Z", language: "en", createdAt: "2026-03-05T09:00:00.000Z" });
  await insertCheque(db, { id: "c2", batchId: "b1", payee: "Sara", amount: "21500", date: "2026-03-10", status: "exported_pdf", outputPath: "/x.pdf", language: "ar", createdAt: "2026-03-06T09:00:00.000Z" });
  await insertCheque(db, { id: "c3", batchId: "b1", payee: "Sara", amount: "21500", date: "2026-03-10", status: "printed", printedAt: "2026-03-06T08:00:00.000Z", createdAt: "2026-03-06T07:00:00.000Z" });
  await insertCheque(db, { id: "c4", batchId: "b2", payee: "مكتب 250", amount: "99.99", date: "", status: "draft", createdAt: "2026-03-07T00:00:00.000Z" });
  await insertCheque(db, { id: "c5", templateId: "tpl-2", templateName: "Second", payee: "Omar", amount: "250", date: "2026-04-01", status: "void", createdAt: "2026-03-08T00:00:00.000Z" });
  await insertCheque(db, { id: "c6", payee: "Lina_x", amount: "12.5", date: "2026-03-15", status: "reprinted", printedAt: "2026-03-09T00:00:00.000Z", createdAt: "2026-03-09T00:00:00.000Z" });
});

const ids = async (query: HistoryQuery) =>
  (await createHistoryRepo(db).page(query, { limit: 50, offset: 0 })).map((e) => e.id).sort();

describe("history filters", () => {
  it.each<[string, HistoryQuery, string[]]>([
    ["nothing", {}, ["c1", "c2", "c3", "c4", "c5", "c6"]],
    ["single cheques", { scope: "single" }, ["c1", "c5", "c6"]],
    ["batched cheques", { scope: "batched" }, ["c2", "c3", "c4"]],
    ["one batch", { scope: { batchId: "b1" } }, ["c2", "c3"]],
    ["an amount with grouping", { search: "1,500" }, ["c1", "c2", "c3"]],
    ["the same amount in Arabic-Indic digits", { search: "١٬٥٠٠" }, ["c1", "c2", "c3"]],
    ["a number in a payee or an amount", { search: "250" }, ["c4", "c5"]],
    ["Arabic-Indic digits in a payee", { search: "٢٥٠" }, ["c4", "c5"]],
    ["a payee in any ASCII case", { search: " sara " }, ["c2", "c3"]],
    ["an underscore taken literally", { search: "a_x" }, ["c6"]],
    ["a date from (empty dates never match)", { chequeFrom: "2026-03-01" }, ["c1", "c2", "c3", "c5", "c6"]],
    ["a date to", { chequeTo: "2026-03-10" }, ["c1", "c2", "c3"]],
    ["a date range", { chequeFrom: "2026-03-10", chequeTo: "2026-03-15" }, ["c2", "c3", "c6"]],
    ["done from (exports count from their writing)", { doneFrom: "2026-03-06T00:00:00.000Z" }, ["c2", "c3", "c6"]],
    ["done before (exclusive)", { doneBefore: "2026-03-06T08:00:00.000Z" }, ["c1"]],
    ["a template", { templateId: "tpl-2" }, ["c5"]],
    ["statuses", { statuses: ["printed", "reprinted"] }, ["c1", "c3", "c6"]],
    ["a language", { language: "ar" }, ["c2"]],
    ["a minimum amount", { amountMin: 100 }, ["c1", "c2", "c3", "c5"]],
    ["a maximum amount", { amountMax: 100 }, ["c4", "c6"]],
    ["amount bounds that are not numbers", { amountMin: Number.NaN, amountMax: Number.POSITIVE_INFINITY }, ["c1", "c2", "c3", "c4", "c5", "c6"]],
    ["several at once", { scope: "batched", search: "sara", statuses: ["printed"] }, ["c3"]],
  ])("%s", async (_name, query, expected) => {
    expect(await ids(query)).toEqual(expected);
  });

  it("builds its conditions in order with the parameters in the same order", () => {
    expect(buildHistoryWhere({})).toEqual({ sql: "", params: [] });
    expect(buildHistoryWhere({ scope: { batchId: "b1" }, search: "١٬٥٠٠", chequeTo: "2026-03-10", amountMin: 5 })).toEqual({
      sql:
        "WHERE c.batch_id = ? AND (c.payee LIKE ? ESCAPE '\\' OR c.payee LIKE ? ESCAPE '\\' OR instr(c.amount_text, ?) > 0) " +
        "AND c.cheque_date <> '' AND c.cheque_date <= ? AND c.amount >= ?",
      params: ["b1", "%١٬٥٠٠%", "%1٬500%", "1500", "2026-03-10", 5],
    });
    expect(buildHistoryWhere({ search: "sara" })?.params).toEqual(["%sara%"]);
    expect(buildHistoryWhere({ statuses: ["void"] })?.sql).toBe("WHERE c.status IN (?)");
  });

  it("answers no rows, zero totals and no statement for an empty status list", async () => {
    const recorded = recordingDb(db);
    const repo = createHistoryRepo(recorded);
    const query: HistoryQuery = { statuses: [] };
    expect(buildHistoryWhere(query)).toBeNull();
    expect(await repo.page(query, { limit: 10 })).toEqual([]);
    expect(await repo.batchPage(query)).toEqual([]);
    expect(await repo.summary(query)).toEqual({
      count: 0,
      batches: 0,
      statusCounts: { draft: 0, printed: 0, reprinted: 0, exported_pdf: 0, void: 0 },
      printedTotal: "0.00",
      exportedTotal: "0.00",
    });
    expect(recorded.calls).toEqual([]);
  });

  it("tells when a cheque was done", () => {
    const base = { status: "draft" as const, printedAt: null, outputPath: null, createdAt: "T0" };
    expect(doneTime(base)).toBeNull();
    expect(doneTime({ ...base, printedAt: "T1" })).toBe("T1");
    expect(doneTime({ ...base, status: "exported_pdf" })).toBe("T0");
    expect(doneTime({ ...base, outputPath: "/a.pdf" })).toBe("T0");
  });
});

describe("history pages and totals", () => {
  it("pages entries newest or oldest first, without snapshots, with the batch's name", async () => {
    const repo = createHistoryRepo(db);
    const newest = await repo.page({}, { limit: 2, offset: 1 });
    expect(newest.map((e) => e.id)).toEqual(["c5", "c4"]);
    expect((await repo.page({}, { limit: 2, offset: 0, order: "oldest" })).map((e) => e.id)).toEqual(["c1", "c3"]);
    expect((await repo.listAll({ scope: { batchId: "b1" } })).map((e) => e.id)).toEqual(["c2", "c3"]);
    const [entry] = await repo.page({ scope: { batchId: "b1" } }, { limit: 1 });
    expect(entry).toMatchObject({ templateName: "Main account", batchName: "March.xlsx", batchCreatedAt: "2026-03-06T06:00:00.000Z", values: { payee: "Sara" } });
    expect(entry).not.toHaveProperty("snapshot");
  });

  it("sums in whole minor units", async () => {
    expect(await createHistoryRepo(db).summary({})).toEqual({
      count: 6,
      batches: 2,
      statusCounts: { draft: 1, printed: 2, reprinted: 1, exported_pdf: 1, void: 1 },
      printedTotal: "23012.50",
      exportedTotal: "21500.00",
    });
  });

  it("summarises batches, counting a printed-then-exported cheque once in the live total", async () => {
    const repo = createHistoryRepo(db);
    const [b2, b1] = await repo.batchPage({ search: "" });
    expect(b1).toEqual({
      batchId: "b1",
      templateId: "tpl-1",
      templateName: "Main account",
      source: "excel",
      sourceName: "March.xlsx",
      createdAt: "2026-03-06T06:00:00.000Z",
      count: 2,
      statusCounts: { draft: 0, printed: 1, reprinted: 0, exported_pdf: 1, void: 0 },
      printedTotal: "21500.00",
      exportedTotal: "21500.00",
      waitingTotal: "0.00",
      liveTotal: "21500.00",
      chequeFrom: "2026-03-10",
      chequeTo: "2026-03-10",
      payeeCount: 1,
      payee: "Sara",
    });
    // A batch without its row is still listed, dated by its first cheque.
    expect(b2).toMatchObject({ batchId: "b2", source: null, createdAt: "2026-03-07T00:00:00.000Z", waitingTotal: "99.99", liveTotal: "99.99", chequeFrom: null });
    expect(await repo.batch("b1", { statuses: ["printed"] })).toMatchObject({ count: 1, liveTotal: "21500.00" });
    expect(await repo.batch("nope")).toBeNull();
  });

  it("counts instalments of one plan apart in the live total, and leaves void cheques out", async () => {
    const fresh = await migratedDb();
    const plan = { batchId: "p", payee: "Nadia", amount: "100", date: "2026-05-01" };
    await insertCheque(fresh, { ...plan, id: "i1", instalment: { n: 1, total: 3 }, createdAt: "2026-04-01T00:00:00.000Z" });
    await insertCheque(fresh, { ...plan, id: "i2", instalment: { n: 2, total: 3 }, createdAt: "2026-04-01T00:00:01.000Z" });
    await insertCheque(fresh, { ...plan, id: "i2-pdf", status: "exported_pdf", instalment: { n: 2, total: 3 }, createdAt: "2026-04-01T00:00:02.000Z" });
    await insertCheque(fresh, { ...plan, id: "i3", status: "void", instalment: { n: 3, total: 3 }, createdAt: "2026-04-01T00:00:03.000Z" });
    expect(await createHistoryRepo(fresh).batch("p")).toMatchObject({ count: 4, liveTotal: "200.00", printedTotal: "200.00", exportedTotal: "100.00" });
  });

  it("keeps totals exact beyond the 2^53 minor units a floating-point number holds", async () => {
    const fresh = await migratedDb();
    // 91 printed cheques of the largest amount make 9,099,999,999,999,909 minor units, an odd
    // number past 2^53; one more, a draft, joins them in the live total.
    for (let i = 0; i < 92; i += 1) {
      const at = new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString();
      const status = i < 91 ? "printed" : "draft";
      await insertCheque(fresh, { id: `big-${i}`, batchId: "big", payee: `P${i}`, amount: "999999999999.99", status, createdAt: at });
    }
    const repo = createHistoryRepo(fresh);
    expect(await repo.summary({})).toMatchObject({ printedTotal: "90999999999999.09" });
    expect(await repo.batch("big")).toMatchObject({
      printedTotal: "90999999999999.09",
      waitingTotal: "999999999999.99",
      liveTotal: "91999999999999.08",
    });
  });

  // Stored amounts are not limited to what the fill screen accepts (a spreadsheet cell, an old
  // row): past 2^63 minor units a plain SUM stops with "integer overflow".
  it.each<[string, string[], string]>([
    ["two cheques of 50,000,000,000,000,000", ["50000000000000000", "50000000000000000"], "100000000000000000.00"],
    ["three of them and some cents", ["50000000000000000", "50000000000000000", "50000000000000000", "0.07"], "150000000000000000.07"],
    ["the same below zero", ["-50000000000000000", "-50000000000000000", "-12.34"], "-100000000000000012.34"],
    ["the largest amount the model allows", ["999999999999.99", "999999999999.99", "999999999999.99"], "2999999999999.97"],
  ])("totals %s exactly", async (_name, amounts, total) => {
    const fresh = await migratedDb();
    for (const [i, amount] of amounts.entries()) {
      const at = new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString();
      await insertCheque(fresh, { id: `x-${i}`, batchId: "x", payee: `P${i}`, amount, status: "printed", printedAt: at, createdAt: at });
    }
    const repo = createHistoryRepo(fresh);
    expect(await repo.summary({})).toMatchObject({ count: amounts.length, printedTotal: total });
    expect(await repo.batch("x")).toMatchObject({ printedTotal: total, liveTotal: total, waitingTotal: "0.00" });
    expect(await repo.batchPage({})).toMatchObject([{ printedTotal: total }]);
  });

  it("lists templates that have cheques but no row, named after their newest cheque", async () => {
    const repo = createHistoryRepo(db);
    expect(await repo.deletedTemplates()).toEqual([
      { templateId: "tpl-1", name: "Main account" },
      { templateId: "tpl-2", name: "Second" },
    ]);
    expect(await repo.hasAny()).toBe(true);
    expect(await createHistoryRepo(await migratedDb()).hasAny()).toBe(false);
  });

  it("reads many cheques in statements of at most 400 ids, answering in the given order", async () => {
    const big = await migratedDb();
    const stored: string[] = [];
    for (let i = 0; i < 995; i++) {
      stored.push(`k${i}`);
      await insertCheque(big, { id: `k${i}`, payee: `P${i}`, amount: "1", createdAt: "2026-03-01T00:00:00.000Z" });
    }
    await big.execute("UPDATE cheques SET values_json = 'not json' WHERE id = 'k7'");
    const wanted = [...stored, "gone-1", "gone-2", "gone-3", "gone-4", "gone-5"].sort(() => Math.random() - 0.5);
    const recorded = recordingDb(big);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    const found = await createHistoryRepo(recorded).getMany([...wanted, wanted[0]!]);
    expect(recorded.calls.map((c) => c.values.length)).toEqual([400, 400, 200]);
    expect(recorded.calls.flatMap((c) => c.values)).toEqual(wanted);
    expect(found.map((c) => c.id)).toEqual(wanted.filter((id) => id.startsWith("k") && id !== "k7"));
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^history: record k7 could not be read: /));
    // A thousand rows to write and read: well under a second alone, far slower on a busy machine.
  }, 30_000);

  it("drops a deleted template from the list once its row exists again", async () => {
    await createTemplatesRepo(db).save(sampleTemplate("tpl-1"));
    expect(await createHistoryRepo(db).deletedTemplates()).toEqual([{ templateId: "tpl-2", name: "Second" }]);
  });
});
