// A batch over the real migrated database, by the roads the screens take: a sheet read and opened,
// its rows reviewed, parts printed and answered as the print dialog does; then the sheet read
// again, a plan changed, a page started afresh after the program died.
import { describe, expect, it } from "vitest";
import { createBatchesRepo } from "@/app/data/repos/batches";
import { createChequesRepo } from "@/app/data/repos/cheques";
import { migratedDb, sampleSnapshot, sampleTemplate, steppingClock } from "@/app/data/repos/testing/fixtures";
import { removeAbandonedDrafts } from "@/app/data/services";
import type { DbClient } from "@/app/data/dbClient";
import { answerSentRows, batchParts, printableRows, sentRows, type BatchPrintContext } from "./batchPrint";
import { editRow } from "./batchRows";
import { createBatchStore, type BatchStore } from "./batchStore";
import { extractRows } from "./extractRows";
import { autoMapColumns, batchTargets, targetKinds } from "./mapping";
import { buildSchedule, type PlanOneOff, type PlanSeries } from "./plan";
import { planBatchRows } from "./planStep";
import { readSpreadsheet } from "./sheets/readSpreadsheet";
import { cellText } from "./sheets/sheet";
import { openWorkbook, reviewExtraction } from "./sourceRead";
import { defaultWordsStyles } from "@/app/model/words";
import { repeatCount } from "./printWarnings";
import { loadPrintedKeys } from "./review";
import { createReviewer } from "./reviewCache";

const template = sampleTemplate();
const PAYEES = ["Sara", "Omar", "Mona", "Adel", "Huda", "Karim", "Laila", "Nabil", "Rana", "Tarek"];

/** The sheet as a CSV file: a header, then ten rows; `change` rewrites one row's amount. */
function sheetFile(change: { row: number; amount: string } | null = null, name = "May payments.csv"): File {
  const lines = ["Payee,Amount,Date", ...PAYEES.map((payee, i) => `${payee},${change?.row === i + 1 ? change.amount : (i + 1) * 100},01/05/2099`)];
  return new File([lines.join("\n")], name, { type: "text/csv" });
}

/** One page's life over the database: its own store, as after a start. */
function page(db: DbClient) {
  const clock = steppingClock();
  const cheques = createChequesRepo(db, clock);
  const batches = createBatchesRepo(db, clock);
  const store = createBatchStore({ cheques: () => cheques, batches: () => batches });
  store.getState().set({ templateId: template.id });
  const context: BatchPrintContext = {
    store,
    template,
    snapshotOfRow: () => ({ run: "template", snapshot: sampleSnapshot(), language: "en" }),
    cheques,
    batches,
    touchPayees: async () => undefined,
    now: clock.nowIso,
  };
  return { store, cheques, context };
}

/** The source step reads the file, the mapping step maps it automatically, Review applies the rows. */
async function readSheet(store: BatchStore, file: File): Promise<void> {
  const workbook = await readSpreadsheet(new Uint8Array(await file.arrayBuffer()), file.name);
  openWorkbook(workbook, file.name, "file", store);
  const { workbook: opened, range } = store.getState();
  const sheet = opened!.sheets[0]!;
  const headers = sheet.cells[range!.headerRow]!.slice(range!.firstCol, range!.lastCol + 1).map(cellText);
  const targets = batchTargets(template);
  const mapping = autoMapColumns(headers, targets);
  store.getState().set({ mapping });
  await reviewExtraction(extractRows(sheet, range!, mapping, { kinds: targetKinds(targets), dateOrder: "DMY", roundTo: "piastres" }), store);
}

/** "Print all" or "Print selected": the rows the dialog is given. */
const printAll = (store: BatchStore) => printableRows(store.getState(), { selectionOnly: false, blocked: new Set() });

/** The dialog sends each part and records the answer given for it. */
async function print(context: BatchPrintContext, rows: ReturnType<typeof printAll>, good: (number | "left unanswered")[], pause = false) {
  const parts = batchParts(context, rows, pause);
  for (const [i, part] of parts.entries()) {
    await part.prepare("Office HP");
    const answer = good[i]!;
    if (answer === "left unanswered") return;
    if (answer > 0) await part.confirm(answer, "Office HP");
    else await part.release?.();
  }
}

const statuses = (store: BatchStore) => store.getState().rows.map((row) => row.status);

describe("a sheet read again", () => {
  it("keeps rows 1-3 printed with their cheques, a hand edit and the batch, and offers the other 7", async () => {
    const db = await migratedDb();
    const { store, context } = page(db);
    await readSheet(store, sheetFile());
    const firstThree = store.getState().rows.slice(0, 3);
    store.getState().set({ selection: firstThree.map((row) => row.id) });
    await print(context, printableRows(store.getState(), { selectionOnly: true, blocked: new Set() }), [3]);
    const printedIds = store.getState().rows.slice(0, 3).map((row) => row.chequeId);
    const batchId = store.getState().batchId;
    const edited = editRow(store.getState().rows[5]!, "payee", "Karim Adel");
    if (!("change" in edited)) throw new Error("refused");
    store.getState().updateRow(store.getState().rows[5]!.id, edited.change);

    await readSheet(store, sheetFile({ row: 8, amount: "850.50" }));

    const rows = store.getState().rows;
    expect(statuses(store)).toEqual([...Array(3).fill("printed"), ...Array(7).fill("pending")]);
    expect(rows.slice(0, 3).map((row) => row.chequeId)).toEqual(printedIds);
    expect(rows[5]!.payee).toBe("Karim Adel");
    expect(rows[7]!.amount).toBe("850.50");
    expect(store.getState().batchId).toBe(batchId);
    expect(printAll(store)).toHaveLength(7);
    expect(store.getState().resumeFrom).toBe(4);

    await print(context, printAll(store), [7]);
    expect(await db.select("SELECT COUNT(*) AS n, COUNT(DISTINCT batch_id) AS batches FROM cheques WHERE status = 'printed'")).toEqual([{ n: 10, batches: 1 }]);
    expect(await db.select("SELECT COUNT(*) AS n FROM batches")).toEqual([{ n: 1 }]);
  });
});

describe("a plan changed after part of it printed", () => {
  const series: PlanSeries = { id: "series-a", count: 6, firstDate: "2026-02-01", frequency: { kind: "monthly" }, amount: "1000" };

  async function makePlan(store: BatchStore, plan: { series: PlanSeries[]; oneOffs: PlanOneOff[] }) {
    store.getState().set({ sourceKind: "generator", ...plan });
    const rows = planBatchRows(plan, buildSchedule(plan), true);
    await store.getState().applyRows(rows!, { notices: [], sourceName: null, step: 2 });
  }

  it.each([
    ["a single cheque dated before them", { series: [series], oneOffs: [{ id: "down", date: "2026-01-01", amount: "5000" }] }],
    ["a series dated before them", { series: [{ ...series, id: "series-b", firstDate: "2025-12-01", count: 2, amount: "10" }, series], oneOffs: [] }],
    ["a new amount for the series", { series: [{ ...series, amount: "1200" }], oneOffs: [] }],
    ["another series in place of theirs", { series: [{ ...series, id: "series-c", firstDate: "2026-06-01", count: 3 }], oneOffs: [] }],
  ])("keeps 2 of 6 printed after %s", async (_, changed) => {
    const db = await migratedDb();
    const { store, context } = page(db);
    await makePlan(store, { series: [series], oneOffs: [] });
    await print(context, printAll(store), [1, 1], true);
    const printed = store.getState().rows.slice(0, 2).map((row) => row.chequeId);

    await makePlan(store, changed);

    const rows = store.getState().rows;
    const kept = rows.filter((row) => row.status === "printed");
    expect(kept.map((row) => row.chequeId)).toEqual(printed);
    // What went onto paper stays as it was printed, "1 of 6" and "2 of 6" included.
    expect(kept.map((row) => [row.date, row.amount, row.instalment])).toEqual([
      ["2026-02-01", "1000.00", { n: 1, total: 6 }],
      ["2026-03-01", "1000.00", { n: 2, total: 6 }],
    ]);
    expect(printAll(store)).toHaveLength(rows.length - 2);
  });
});

describe("a batch after the program died", () => {
  it("comes back as the one stored batch: printed rows printed, sent rows asked about, printing from after the last confirmed", async () => {
    const db = await migratedDb();
    const first = page(db);
    await readSheet(first.store, sheetFile());
    // "Looks right" for row 1; rows 2-10 are at the printer when the program is killed.
    await print(first.context, printAll(first.store), [1, "left unanswered"], true);
    const batchId = first.store.getState().batchId;
    const sentIds = first.store.getState().rows.slice(1).map((row) => row.chequeId);

    // The next start tidies the drafts; the sent ones stay for the batch to ask about. The sheet
    // comes back as a download saved beside the first one.
    const next = page(db);
    await removeAbandonedDrafts({ cheques: next.cheques });
    await readSheet(next.store, sheetFile(null, "May payments (1).csv"));
    expect(next.store.getState().batchId).toBe(batchId);
    expect(statuses(next.store)).toEqual(["printed", ...Array(9).fill("sent")]);
    expect(next.store.getState().rows.slice(1).map((row) => row.chequeId)).toEqual(sentIds);
    expect(next.store.getState().resumeFrom).toBe(2);
    // Nothing prints again until the sent rows are answered for.
    expect(printAll(next.store)).toEqual([]);

    // Rows 2-6 came out right, on the printer they were sent to.
    await answerSentRows(next.context, 5);
    expect(statuses(next.store)).toEqual([...Array(6).fill("printed"), ...Array(4).fill("pending")]);
    expect(sentRows(next.store.getState())).toEqual([]);
    expect(next.store.getState().resumeFrom).toBe(7);
    expect(printAll(next.store).map((row) => row.payee)).toEqual(PAYEES.slice(6));
    const printers = await db.select<{ printer_name: string }>("SELECT DISTINCT printer_name FROM cheques WHERE status = 'printed'");
    expect(printers).toEqual([{ printer_name: "Office HP" }]);

    await print(next.context, printAll(next.store), [4]);
    expect(await db.select("SELECT COUNT(*) AS n FROM batches")).toEqual([{ n: 1 }]);
    expect(await db.select("SELECT status, COUNT(*) AS n FROM cheques GROUP BY status")).toEqual([{ status: "printed", n: 10 }]);
  });

  it("warns every row of a plan typed again after its cheques went to the printer unanswered", async () => {
    const db = await migratedDb();
    const plan = { series: [{ id: "a", count: 10, firstDate: "2099-01-01", frequency: { kind: "monthly" }, amount: "2500" } satisfies PlanSeries], oneOffs: [] };
    const first = page(db);
    const defaults = { payee: "Nile Homes", fields: {} };
    first.store.getState().set({ sourceKind: "generator", defaults, ...plan });
    await first.store.getState().applyRows(planBatchRows(plan, buildSchedule(plan), true)!, { notices: [], sourceName: null, step: 2 });
    await print(first.context, printAll(first.store), ["left unanswered"]);

    const next = page(db);
    await removeAbandonedDrafts({ cheques: next.cheques });
    next.store.getState().set({ sourceKind: "generator", defaults, ...plan });
    await next.store.getState().applyRows(planBatchRows(plan, buildSchedule(plan), true)!, { notices: [], sourceName: null, step: 2 });
    // A plan is never looked for among stored batches: its rows are new, and each is warned.
    expect(statuses(next.store)).toEqual(Array(10).fill("pending"));
    const entries = createReviewer()(next.store.getState().rows, {
      template,
      defaults: next.store.getState().defaults,
      run: "template",
      interfaceLanguage: "en",
      words: { defaultCurrency: "EGP", wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } },
      measure: null,
      today: "2026-05-13",
      printed: await loadPrintedKeys(next.cheques),
    });
    expect(entries.map((entry) => entry.warnings)).toEqual(Array(10).fill(["duplicateSent"]));
    expect(repeatCount(entries)).toBe(10);
  });

  it("removes at the next start every draft nobody can come back to, and keeps the batch's drafts at the printer", async () => {
    const db = await migratedDb();
    const { store, context, cheques } = page(db);
    await readSheet(store, sheetFile());
    await print(context, printAll(store).slice(0, 2), [0]); // sent, then answered "none printed"
    await print(context, printAll(store).slice(2, 4), ["left unanswered"]);
    const fill = await cheques.create({
      templateId: template.id,
      snapshot: sampleSnapshot(),
      values: { payee: "Fill", amount: "5.00", date: "2099-01-01", fields: {}, overrides: {}, instalment: null },
      status: "draft",
    });

    await removeAbandonedDrafts({ cheques });

    const left = await db.select<{ id: string; payee: string }>("SELECT id, payee FROM cheques ORDER BY payee");
    expect(left.map((row) => row.payee)).toEqual(["Adel", "Mona"]);
    expect(left.map((row) => row.id)).not.toContain(fill.id);
  });
});
