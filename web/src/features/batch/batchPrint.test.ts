import i18next from "i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { i18nResources } from "@/app/i18n/resources";
import { createBatchesRepo } from "@/app/data/repos/batches";
import { createChequesRepo, type ChequesRepo } from "@/app/data/repos/cheques";
import { createHistoryRepo } from "@/app/data/repos/history";
import type { Clock } from "@/app/data/repos/shared";
import { migratedDb, sampleSnapshot, sampleTemplate, steppingClock } from "@/app/data/repos/testing/fixtures";
import type { ChequeJob } from "@/app/model/cheque";
import type { PrintPart } from "../print";
import { rowsFromSheet, type BatchRow } from "./batchRows";
import {
  batchPartLabel,
  batchParts,
  batchTotal,
  confirmBatchRows,
  exportBatchPdf,
  finishBatchRun,
  printAllCount,
  printableRows,
  type BatchPrintContext,
} from "./batchPrint";
import { createBatchStore } from "./batchStore";
import { batchPrintWarnings, repeatCount } from "./printWarnings";

afterEach(() => vi.restoreAllMocks());

const PAYEES = ["Sara", "Omar", "Mona", "Adel", "Huda", "Karim", "Laila", "Nabil", "Rana", "Tarek"];

async function setUp(rowCount = 10, wrap: (repo: ChequesRepo) => ChequesRepo = (repo) => repo, clock: Clock = steppingClock()) {
  const db = await migratedDb();
  const cheques = wrap(createChequesRepo(db, clock));
  const store = createBatchStore({ cheques: () => cheques });
  const extracted = PAYEES.slice(0, rowCount).map((payee, i) => ({
    sourceRow: i + 5,
    values: { payee, amount: `${i + 1}00.10`, date: "2026-05-01" },
    issues: [],
  }));
  await store.getState().applyRows(rowsFromSheet(extracted), { templateId: "tpl-1", sourceKind: "file", sourceName: "may.xlsx", step: 2 });
  const touched: string[][] = [];
  const context: BatchPrintContext = {
    store,
    template: sampleTemplate(),
    snapshotOfRow: () => ({ run: "template", snapshot: sampleSnapshot(), language: "en" }),
    cheques,
    batches: createBatchesRepo(db, clock),
    touchPayees: async (names) => void touched.push([...names]),
    now: clock.nowIso,
  };
  const pages: ChequeJob[][] = [];
  /** Sends each part and confirms the given count of it, as the print dialog does. */
  async function run(parts: PrintPart[], good: number[]) {
    for (const [i, part] of parts.entries()) {
      pages.push(await part.prepare("Office HP"));
      await part.confirm(good[i]!, "Office HP");
    }
  }
  const statusOf = async (position: number) => {
    const row = store.getState().rows[position - 1]!;
    return { row: row.status, cheque: row.chequeId ? (await cheques.get(row.chequeId))?.status : null };
  };
  const everything = (blocked: ReadonlySet<string> = new Set()) => printableRows(store.getState(), { selectionOnly: false, blocked });
  return { db, store, cheques, context, pages, touched, run, statusOf, everything };
}

describe("printing a batch", () => {
  it("prints the first row alone, records only the confirmed rows and resumes at the first one left", async () => {
    const { store, context, pages, touched, run, statusOf, everything, cheques } = await setUp();
    const parts = batchParts(context, everything(), true);
    expect(parts.map((part) => part.labels.length)).toEqual([1, 9]);
    expect(parts[0]!.labels).toEqual(["1 / 10 · 01/05/2026 · 100.10"]);

    await run(parts, [1, 6]);
    expect(pages.map((jobs) => jobs.length)).toEqual([1, 9]);
    const statuses = await Promise.all(store.getState().rows.map((_, i) => statusOf(i + 1)));
    expect(statuses.map((s) => s.row)).toEqual([...Array(7).fill("printed"), ...Array(3).fill("pending")]);
    expect(statuses.map((s) => s.cheque)).toEqual([...Array(7).fill("printed"), ...Array(3).fill("draft")]);
    expect(store.getState().resumeFrom).toBe(8);

    // One time stamp per part, the printer the dialog passed, one batch for every cheque.
    const printed = await Promise.all(store.getState().rows.slice(0, 7).map((row) => cheques.get(row.chequeId!)));
    expect(new Set(printed.slice(1).map((c) => c!.printedAt)).size).toBe(1);
    expect(printed[0]!.printedAt).not.toBe(printed[1]!.printedAt);
    expect(new Set(printed.map((c) => c!.printerName))).toEqual(new Set(["Office HP"]));
    expect(new Set(printed.map((c) => c!.batchId))).toEqual(new Set([store.getState().batchId]));
    expect(touched).toEqual([["Sara"], PAYEES.slice(1, 7)]);

    // The next run starts at row 8 and reuses the drafts written for rows 8-10.
    const drafts = store.getState().rows.slice(7).map((row) => row.chequeId);
    expect(everything().map((row) => row.payee)).toEqual(["Nabil", "Rana", "Tarek"]);
    await run(batchParts(context, everything(), false), [3]);
    expect(store.getState().rows.slice(7).map((row) => row.chequeId)).toEqual(drafts);
    finishBatchRun(store);
    expect(store.getState().resumeFrom).toBe(1);
  });

  it("prints a selection regardless of the start row, yet moves the start row to its first unconfirmed row", async () => {
    const { store, context, run, everything } = await setUp();
    const ids = store.getState().rows.map((row) => row.id);
    store.getState().set({ resumeFrom: 8, selection: [ids[1]!, ids[2]!, ids[4]!] });
    const rows = printableRows(store.getState(), { selectionOnly: true, blocked: new Set() });
    expect(rows.map((row) => row.payee)).toEqual(["Omar", "Mona", "Huda"]);
    await run(batchParts(context, rows, false), [1]);
    expect(store.getState().resumeFrom).toBe(3);
    // A printed row never comes back, whatever the start row.
    store.getState().set({ resumeFrom: 1 });
    expect(everything().map((row) => row.payee)).not.toContain("Omar");
  });

  it("leaves a blocked row out of the parts and the PDF", async () => {
    const { store, context, everything } = await setUp();
    const blocked = new Set([store.getState().rows[3]!.id]);
    const parts = batchParts(context, everything(blocked), false);
    expect(parts[0]!.labels).toHaveLength(9);
    expect(parts[0]!.labels.some((label) => label.startsWith("4 / 10"))).toBe(false);
  });

  it("records a part's confirmed rows all together or, when the write fails, none of them, and passes the failure on", async () => {
    const { db, store, context, statusOf, everything } = await setUp(5);
    const [part] = batchParts(context, everything(), false);
    await part!.prepare("Office HP");
    // The third cheque's write fails inside the one statement that marks the part.
    const third = store.getState().rows[2]!.chequeId;
    await db.execute(
      `CREATE TRIGGER fail_third BEFORE UPDATE OF status ON cheques WHEN NEW.id = '${third}' BEGIN SELECT RAISE(ABORT, 'disk full'); END`,
    );
    await expect(part!.confirm(5, "Office HP")).rejects.toThrow("disk full");
    // The rows not recorded stay sent: the review asks about them rather than printing them again.
    expect(await Promise.all([1, 2, 3].map(statusOf))).toEqual(Array(3).fill({ row: "sent", cheque: "draft" }));
    expect(store.getState().resumeFrom).toBe(1);

    await db.execute("DROP TRIGGER fail_third");
    await part!.confirm(4, "Office HP");
    expect(await Promise.all([1, 2, 3, 4, 5].map(statusOf))).toEqual([
      ...Array(4).fill({ row: "printed", cheque: "printed" }),
      { row: "pending", cheque: "draft" },
    ]);
    expect(store.getState().resumeFrom).toBe(5);
  });

  it("updates a row's draft while it is one, so a second send writes no second cheque", async () => {
    const { store, context, db } = await setUp(2);
    const [part] = batchParts(context, printableRows(store.getState(), { selectionOnly: false, blocked: new Set() }), false);
    await part!.prepare("Office HP");
    await part!.release!(); // the send failed
    store.getState().updateRow(store.getState().rows[0]!.id, { payee: "Sara Adel" });
    const [again] = batchParts(context, store.getState().rows, false);
    const jobs = await again!.prepare("Office HP");
    expect(jobs[0]!.values.payee).toBe("Sara Adel");
    expect(await db.select("SELECT payee, status FROM cheques ORDER BY payee")).toEqual([
      { payee: "Omar", status: "draft" },
      { payee: "Sara Adel", status: "draft" },
    ]);
    expect(await db.select("SELECT source, source_name AS name, total FROM batches")).toEqual([{ source: "excel", name: "may.xlsx", total: 300.2 }]);
  });
});

describe("what Print all counts", () => {
  // One letter per row: p printed, s sent and not answered for, b blocked, - waiting.
  const rowsOf = (pattern: string) =>
    Array.from(pattern, (mark, i) => ({ id: `r${i + 1}`, mark, status: (mark === "p" ? "printed" : mark === "s" ? "sent" : "pending") as BatchRow["status"] }));
  it.each([
    ["a fresh batch", "----------", 1, { from: 1, count: 10 }],
    ["a partial confirmation before a blocked row", "pb-", 2, { from: 2, count: 1 }],
    ["the run's first part confirmed, a blocked row among the rest", "ppppppp-b-", 8, { from: 8, count: 2 }],
    ["rows sent and not answered for", "pss--", 2, { from: 2, count: 2 }],
    ["rows before the start row left out", "----------", 4, { from: 4, count: 7 }],
    ["a run started further down, printed to its end", "-------ppp", 8, { from: 1, count: 7 }],
    ["only blocked rows left", "ppbp", 3, { from: 3, count: 0 }],
    ["every row printed", "ppp", 2, { from: 2, count: 0 }],
  ])("%s (%s from row %d)", (_, pattern, resumeFrom, expected) => {
    const rows = rowsOf(pattern);
    const blocked = new Set(rows.filter((row) => row.mark === "b").map((row) => row.id));
    const state = { rows: rows as unknown as BatchRow[], resumeFrom };
    expect(printAllCount(state, blocked)).toEqual(expected);
    // The dialog, started from that row, prints exactly as many.
    expect(printableRows({ ...state, selection: [], resumeFrom: expected.from }, { selectionOnly: false, blocked })).toHaveLength(expected.count);
  });
});

describe("a batch's cheques in the history", () => {
  it("are listed in the batch's row order, each part written within one millisecond", async () => {
    // Each step's writes at one time: ties are what the random cheque ids used to order.
    let ids = 0;
    let now = "2026-05-01T09:00:00.000Z";
    const still: Clock = { newId: () => `x-${++ids}`, nowIso: () => now };
    const { db, store, context, run, everything } = await setUp(10, (repo) => repo, still);
    await exportBatchPdf(context, everything(), { exportPdf: async () => "/tmp/may.pdf", safeFileName: (text) => text, today: "2026-05-01" });
    now = "2026-05-01T09:05:00.000Z";
    await run(batchParts(context, everything(), false), [10]);
    const history = createHistoryRepo(db);
    const batchId = store.getState().batchId!;
    const listed = await history.listAll({ scope: { batchId } }, "oldest");
    expect(listed.map((entry) => `${entry.status} ${entry.values.payee}`)).toEqual([
      ...PAYEES.map((payee) => `exported_pdf ${payee}`),
      ...PAYEES.map((payee) => `printed ${payee}`),
    ]);
    // The screen's pages, filtered or not, and newest first as everything is: the same order.
    const page = await history.page({ scope: { batchId }, statuses: ["printed"] }, { limit: 4, offset: 3, order: "oldest" });
    expect(page.map((entry) => entry.values.payee)).toEqual(PAYEES.slice(3, 7));
    const newest = await history.listAll({ scope: "batched" });
    expect(newest.map((entry) => entry.values.payee)).toEqual([...PAYEES].reverse().concat([...PAYEES].reverse()));
  });
});

describe("saving a batch as a PDF", () => {
  const pdfDeps = (path: string | null, names: string[] = []) => ({
    exportPdf: async (_jobs: readonly ChequeJob[], fileName: string) => {
      names.push(fileName);
      return path;
    },
    safeFileName: (text: string) => text.replace(/\//g, "-"),
    today: "2026-04-30",
  });

  it("records exported cheques that stay unprinted; a later print writes drafts of its own in the same batch", async () => {
    const { store, context, db, run, everything } = await setUp(3);
    const names: string[] = [];
    const failed = batchParts(context, everything(), false)[0]!;
    await failed.prepare("Office HP"); // a draft for every row first, left by a send that failed
    await failed.release!();
    expect(await exportBatchPdf(context, everything(), pdfDeps("/tmp/may.pdf", names))).toEqual({ kind: "saved", path: "/tmp/may.pdf" });
    expect(names).toEqual([`${sampleTemplate().name} 2026-04-30.pdf`]);
    expect(store.getState().rows.map((row) => row.status)).toEqual(["pending", "pending", "pending"]);

    await run(batchParts(context, everything(), false), [3]);
    const stored = await db.select<{ status: string; n: number; batches: number }>(
      "SELECT status, COUNT(*) AS n, COUNT(DISTINCT batch_id) AS batches FROM cheques GROUP BY status ORDER BY status",
    );
    expect(stored).toEqual([
      { status: "exported_pdf", n: 3, batches: 1 },
      { status: "printed", n: 3, batches: 1 },
    ]);
    expect(await db.select("SELECT COUNT(*) AS n FROM batches")).toEqual([{ n: 1 }]);
  });

  it("creates exported cheques for rows without a draft, and nothing when the save is cancelled", async () => {
    const { store, context, db, everything } = await setUp(2);
    expect(await exportBatchPdf(context, everything(), pdfDeps(null))).toEqual({ kind: "cancelled" });
    expect(await db.select("SELECT COUNT(*) AS n FROM cheques")).toEqual([{ n: 0 }]);
    expect(store.getState().batchId).toBeNull();

    await exportBatchPdf(context, everything(), pdfDeps("/tmp/b.pdf"));
    expect(await db.select("SELECT status, output_path AS path FROM cheques")).toEqual([
      { status: "exported_pdf", path: "/tmp/b.pdf" },
      { status: "exported_pdf", path: "/tmp/b.pdf" },
    ]);
    expect(store.getState().rows.every((row) => row.chequeId !== null && row.status === "pending")).toBe(true);
  });

  it("says the file was saved when recording it fails, keeping the rows recorded before the failure", async () => {
    const refused = new Error("database is locked");
    let created = 0;
    const { db, context, everything } = await setUp(3, (repo) => ({
      ...repo,
      create: (input) => (++created === 2 ? Promise.reject(refused) : repo.create(input)),
    }));
    expect(await exportBatchPdf(context, everything(), pdfDeps("/tmp/c.pdf"))).toEqual({ kind: "notRecorded", path: "/tmp/c.pdf", error: refused });
    expect(await db.select("SELECT COUNT(*) AS n FROM cheques")).toEqual([{ n: 1 }]);
  });
});

describe("batch labels and totals", () => {
  it.each([
    [3, 10, "2026-05-01", "1500", "3 / 10 · 01/05/2026 · 1,500.00"],
    [12, 120, "2026-12-31", "1234567.5", "12 / 120 · 31/12/2026 · 1,234,567.50"],
  ])("labels row %i of %i", (position, count, date, amount, label) => {
    expect(batchPartLabel(position, count, date, amount)).toBe(label);
  });

  it("sums the amounts exactly, defaults included, ignoring rows without an amount", async () => {
    const rows = rowsFromSheet(
      ["0.10", "0.20", "", "abc"].map((amount, i) => ({ sourceRow: i + 2, values: { payee: "A", amount, date: "2026-01-01" }, issues: [] })),
    );
    expect(batchTotal({ rows, defaults: { payee: "", fields: {} } })).toBe(0.3);
  });
});

describe("the print dialog's warnings for a batch", () => {
  async function translate(lng: "en" | "ar") {
    const instance = i18next.createInstance();
    await instance.init({ resources: i18nResources, lng, ns: Object.keys(i18nResources.en), defaultNS: "common", interpolation: { escapeValue: false }, showSupportNotice: false });
    return instance.t.bind(instance) as (key: string, options?: Record<string, unknown>) => string;
  }

  it("names the rows left out with their reason, then each printable row's warnings but not its past date or corrected cells", async () => {
    const t = await translate("en");
    const lines = batchPrintWarnings(
      t,
      10,
      [
        { row: { id: "d" }, position: 4, warnings: ["overflow"] },
        // No amount and too long: the amount is what the user corrects first.
        { row: { id: "e" }, position: 5, warnings: ["amount", "overflow"] },
      ],
      [
        { row: { id: "a" }, position: 1, warnings: ["pastDate", "import"] },
        { row: { id: "b" }, position: 2, warnings: ["duplicate", "payee", "pastDate"] },
        { row: { id: "c" }, position: 3, warnings: ["duplicateSent"] },
      ],
      null,
    );
    expect(lines).toEqual([
      "Left out — no amount above zero: cheque \u20665 / 10\u2069. Correct the amount in the review; the other cheques print.",
      "Left out — text doesn’t fit even at the smallest size: cheque \u20664 / 10\u2069. Give it room in the template; the other cheques print.",
      "\u20662 / 10\u2069 — Already printed, No payee",
      "\u20663 / 10\u2069 — Sent before, not confirmed",
    ]);
    const amounts = (["amount", "zero", "negative", "decimals"] as const).map((warning, i) => ({ row: { id: warning }, position: i + 6, warnings: [warning] }));
    const two = batchPrintWarnings(t, 10, amounts, [], "Signature: missing");
    expect(two).toHaveLength(2);
    expect(two[0]).toBe("Signature: missing");
    expect(two[1]).toContain("4 cheques (\u20666 / 10, 7 / 10, 8 / 10, 9 / 10\u2069)");
    const arabic = batchPrintWarnings(await translate("ar"), 10, [{ row: { id: "d" }, position: 4, warnings: ["zero"] }], [], null);
    expect(arabic[0]).toContain("\u20664 / 10\u2069");
    expect(arabic[0]).toContain("صفر");
  });

  it("counts the printable rows already printed or sent, which the user must confirm printing again", () => {
    expect(repeatCount([{ warnings: ["duplicate"] }, { warnings: ["payee", "duplicateSent"] }, { warnings: ["pastDate"] }, { warnings: [] }])).toBe(2);
    expect(repeatCount([{ warnings: ["ambiguous"] }])).toBe(0);
  });
});
