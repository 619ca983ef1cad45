import { afterEach, describe, expect, it, vi } from "vitest";
import { createChequesRepo, type ChequesRepo } from "@/app/data/repos/cheques";
import { chequeValues, migratedDb, sampleSnapshot, steppingClock } from "@/app/data/repos/testing/fixtures";
import type { ChequeStatus } from "@/app/model/cheque";
import { editRow, rowsFromSheet, type BatchRow, type RowKey } from "./batchRows";
import { createBatchStore, defaultBatchData, DROP_DRAFTS_FAILED, type BatchStore } from "./batchStore";
import type { ExtractedRow } from "./extractRows";

afterEach(() => vi.restoreAllMocks());

async function setUp(wrap: (repo: ChequesRepo) => ChequesRepo = (repo) => repo) {
  const db = await migratedDb();
  const cheques = createChequesRepo(db, steppingClock());
  const store = createBatchStore({ cheques: () => wrap(cheques) });
  return { db, cheques, store };
}

const sheetRow = (sourceRow: number, payee: string, amount: string, extra: Record<string, string> = {}, issues: ExtractedRow["issues"] = []) => ({
  sourceRow,
  values: { payee, amount, date: "2026-05-01", ...extra },
  issues,
});

/** Saves a cheque for each row, as the print dialog does when it prepares a part. */
async function saveCheques(store: BatchStore, cheques: ChequesRepo, status: (row: BatchRow) => ChequeStatus = () => "draft") {
  for (const row of store.getState().rows) {
    const cheque = await cheques.create({
      templateId: "tpl-1",
      snapshot: sampleSnapshot(),
      values: chequeValues(row.payee, row.amount, row.date),
      status: status(row),
    });
    store.getState().updateRow(row.id, { chequeId: cheque.id, status: status(row) === "draft" ? "pending" : "printed" });
  }
  store.getState().set({ batchId: "batch-1" });
}

function edit(store: BatchStore, index: number, key: RowKey, text: string) {
  const row = store.getState().rows[index]!;
  const result = editRow(row, key, text);
  if (!("change" in result)) throw new Error(`refused: ${result.refused}`);
  store.getState().updateRow(row.id, result.change);
}

async function statusesById(cheques: ChequesRepo) {
  return Object.fromEntries((await cheques.list()).map((cheque) => [cheque.id, cheque.status]));
}

describe("batchStore", () => {
  it("starts from the defaults", async () => {
    const { store } = await setUp();
    const { set, updateRow, updateRows, applyRows, resetForTemplate, ...data } = store.getState();
    expect(data).toEqual(defaultBatchData());
    expect([set, updateRow, updateRows, applyRows, resetForTemplate].every((f) => typeof f === "function")).toBe(true);
  });

  it("re-importing a sheet with one amount changed keeps the other rows' edits and drafts and deletes only the old draft", async () => {
    const { cheques, store } = await setUp();
    const first = [sheetRow(2, "Sara", "100.00"), sheetRow(3, "Omar", "200.00"), sheetRow(4, "Lina", "300.00")];
    await store.getState().applyRows(rowsFromSheet(first), { sourceKind: "file", sourceName: "rent.xlsx", step: 2 });
    await saveCheques(store, cheques);
    edit(store, 0, "payee", "Sara Ali");
    store.getState().set({ selection: [store.getState().rows[0]!.id], resumeFrom: 3, reviewFilter: "attention" });
    const before = store.getState().rows.map((row) => row.chequeId);

    const second = [sheetRow(2, "Sara", "100.00"), sheetRow(3, "Omar", "250.00"), sheetRow(4, "Lina", "300.00")];
    await store.getState().applyRows(rowsFromSheet(second));

    const state = store.getState();
    expect(state.rows.map((row) => [row.payee, row.amount, row.chequeId])).toEqual([
      ["Sara Ali", "100.00", before[0]],
      ["Omar", "250.00", null],
      ["Lina", "300.00", before[2]],
    ]);
    expect(state.rows[0]!.edited).toEqual(["payee"]);
    expect(state).toMatchObject({ batchId: "batch-1", selection: [], resumeFrom: 1, reviewFilter: "all", sourceName: "rent.xlsx" });
    expect(await statusesById(cheques)).toEqual({ [before[0]!]: "draft", [before[2]!]: "draft" });
  });

  it("keeps an edited amount through a remap, without its amount issues, and a printed row's fields", async () => {
    const { cheques, store } = await setUp();
    const extract = (memo: string) => [
      sheetRow(2, "Sara", "", { "field:memo": memo }, ["amount-decimals"]),
      sheetRow(3, "Omar", "200.00", { "field:memo": memo }),
    ];
    await store.getState().applyRows(rowsFromSheet(extract("first")));
    await saveCheques(store, cheques, (row) => (row.payee === "Omar" ? "printed" : "draft"));
    edit(store, 0, "amount", "1,500.50");

    await store.getState().applyRows(rowsFromSheet(extract("second")));
    const [edited, printed] = store.getState().rows;
    expect(edited).toMatchObject({ amount: "1500.50", importIssues: [], fields: { memo: "second" }, status: "pending" });
    expect(printed).toMatchObject({ status: "printed", fields: { memo: "first" } });
    expect(Object.values(await statusesById(cheques)).sort()).toEqual(["draft", "printed"]);
  });

  it("forgets the batch when no row keeps a stored cheque", async () => {
    const { cheques, store } = await setUp();
    await store.getState().applyRows(rowsFromSheet([sheetRow(2, "Sara", "100.00")]));
    await saveCheques(store, cheques);
    await store.getState().applyRows(rowsFromSheet([sheetRow(2, "Sara", "120.00")]));
    expect(store.getState().batchId).toBeNull();
    expect(await cheques.list()).toEqual([]);
  });

  it("resetForTemplate deletes every unconfirmed draft and no printed or exported cheque", async () => {
    const { cheques, store } = await setUp();
    await store.getState().applyRows(rowsFromSheet([sheetRow(2, "A", "1.00"), sheetRow(3, "B", "2.00"), sheetRow(4, "C", "3.00"), sheetRow(5, "D", "4.00")]));
    const kinds: Record<string, ChequeStatus> = { A: "draft", B: "printed", C: "exported_pdf", D: "draft" };
    await saveCheques(store, cheques, (row) => kinds[row.payee]!);
    // An exported cheque whose row was never confirmed as printed still must not be deleted.
    const exported = store.getState().rows[2]!;
    store.getState().updateRow(exported.id, { status: "pending" });
    store.getState().set({ step: 2, sourceKind: "file", defaults: { payee: "X", fields: { memo: "m" } } });

    await store.getState().resetForTemplate("tpl-2");

    expect(Object.values(await statusesById(cheques)).sort()).toEqual(["exported_pdf", "printed"]);
    const { set, updateRow, updateRows, applyRows, resetForTemplate, ...data } = store.getState();
    expect(data).toEqual({ ...defaultBatchData(), templateId: "tpl-2", sourceKind: "file" });
  });

  it("carries the plan, the numbering and the default payee over only from the plan step", async () => {
    const { store } = await setUp();
    const plan = {
      sourceKind: "generator" as const,
      series: [{ id: "s", count: 3, firstDate: "2026-01-01", frequency: { kind: "monthly" as const }, amount: "10" }],
      oneOffs: [{ id: "o", date: "2026-01-01", amount: "5" }],
      numbered: false,
      defaults: { payee: "Builder Co", fields: { memo: "m" } },
      run: "ar" as const,
    };
    store.getState().set({ ...plan, step: 1 });
    await store.getState().resetForTemplate("tpl-2");
    expect(store.getState()).toMatchObject({
      templateId: "tpl-2",
      step: 1,
      sourceKind: "generator",
      series: plan.series,
      oneOffs: plan.oneOffs,
      numbered: false,
      defaults: { payee: "Builder Co", fields: {} },
      run: "template",
    });

    store.getState().set({ ...plan, step: 2 });
    await store.getState().resetForTemplate("tpl-3");
    expect(store.getState()).toMatchObject({ templateId: "tpl-3", step: 0, sourceKind: "generator", series: [], numbered: true, defaults: { payee: "" } });
  });

  it("logs a failing delete and leaves the drafts, without stopping the change", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failing = (repo: ChequesRepo): ChequesRepo => ({ ...repo, removeDrafts: () => Promise.reject(new Error("database is locked")) });
    const { cheques, store } = await setUp(failing);
    await store.getState().applyRows(rowsFromSheet([sheetRow(2, "Sara", "100.00")]));
    await saveCheques(store, cheques);

    await expect(store.getState().resetForTemplate("tpl-2")).resolves.toBeUndefined();
    expect(store.getState().rows).toEqual([]);
    expect((await cheques.list()).map((cheque) => cheque.status)).toEqual(["draft"]);
    expect(warn).toHaveBeenCalledWith(DROP_DRAFTS_FAILED, expect.any(Error));
  });
});
