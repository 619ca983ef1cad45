/**
 * Printing a batch and saving it as one PDF. A draft cheque is written for each row before it goes
 * out; only the rows the user confirms become printed, so a run can stop at any row and resume
 * there, and nothing confirmed is ever lost to a later failure.
 */
import type { BatchesRepo, BatchSource } from "@/app/data/repos/batches";
import type { ChequesRepo } from "@/app/data/repos/cheques";
import type { ChequeJob } from "@/app/model/cheque";
import { formatDayText } from "@/app/model/dates";
import { formatAmountText, fromMinorUnits, toMinorUnits } from "@/app/model/money";
import type { Template } from "@/app/model/template";
import type { PrintPart } from "../print";
import { toBatchValues, type BatchRow } from "./batchRows";
import type { BatchData, BatchState } from "./batchStore";
import { hasPayeeField } from "./review";
import type { RowSnapshot } from "./rowRun";

/** What printing needs of the page: the store, the repositories and the row snapshots. */
export interface BatchPrintContext {
  store: { getState(): BatchState };
  template: Template;
  snapshotOfRow(row: BatchRow): RowSnapshot;
  cheques: Pick<ChequesRepo, "create" | "get" | "updateDraft" | "markExported" | "setStatus">;
  batches: Pick<BatchesRepo, "create">;
  touchPayees(names: readonly string[]): Promise<void>;
  /** ISO-8601 time of now. */
  now(): string;
}

// ---------------------------------------------------------------------------------------------
// Which rows print

export interface PrintableOptions {
  /** Print the selected rows rather than those from `resumeFrom` on. */
  selectionOnly: boolean;
  /** Rows that can neither print nor export (their text does not fit). */
  blocked: ReadonlySet<string>;
}

/** The rows a run prints or exports, in row order, without printed and blocked rows. */
export function printableRows(state: Pick<BatchData, "rows" | "selection" | "resumeFrom">, options: PrintableOptions): BatchRow[] {
  const selected = new Set(state.selection);
  const from = Math.max(1, Math.floor(state.resumeFrom));
  return state.rows.filter((row, i) => {
    if (row.status === "printed" || options.blocked.has(row.id)) return false;
    return options.selectionOnly ? selected.has(row.id) : i + 1 >= from;
  });
}

/** "n / N": a row's position among all rows. */
export function positionLabel(position: number, count: number): string {
  return `${position} / ${count}`;
}

/** One line of the print dialog: "3 / 10 · 01/05/2026 · 1,500.00". */
export function batchPartLabel(position: number, count: number, date: string, amount: string): string {
  return `${positionLabel(position, count)} · ${formatDayText(date)} · ${formatAmountText(amount)}`;
}

// ---------------------------------------------------------------------------------------------
// The batch record

function batchSource(kind: BatchData["sourceKind"]): BatchSource {
  return kind === "generator" ? "generator" : "excel";
}

/** The exact sum of every row's amount (rows without a readable amount add nothing). */
export function batchTotal(state: Pick<BatchData, "rows" | "defaults">): number {
  let minor = 0n;
  for (const row of state.rows) minor += toMinorUnits(toBatchValues(row, state.defaults).amount) ?? 0n;
  return Number(fromMinorUnits(minor));
}

/** The batch's `batches` row, made the first time the batch is printed or exported. */
export async function ensureBatch(context: BatchPrintContext): Promise<string> {
  const state = context.store.getState();
  if (state.batchId !== null) return state.batchId;
  const record = await context.batches.create({
    templateId: context.template.id,
    source: batchSource(state.sourceKind),
    sourceName: state.sourceName,
    total: batchTotal(state),
  });
  context.store.getState().set({ batchId: record.id });
  return record.id;
}

// ---------------------------------------------------------------------------------------------
// Preparing and confirming a part

function rowsById(state: Pick<BatchData, "rows">): Map<string, { row: BatchRow; position: number }> {
  return new Map(state.rows.map((row, i) => [row.id, { row, position: i + 1 }]));
}

/** The row's job, with its cheque saved as a draft: updated while it is one, else a new draft. */
async function draftFor(context: BatchPrintContext, row: BatchRow, batchId: string): Promise<ChequeJob> {
  const values = toBatchValues(row, context.store.getState().defaults);
  const { snapshot, language } = context.snapshotOfRow(row);
  const content = { values, snapshot, language };
  const existing = row.chequeId === null ? null : await context.cheques.get(row.chequeId);
  if (existing?.status === "draft") {
    await context.cheques.updateDraft(existing.id, content);
    return { chequeId: existing.id, snapshot, values };
  }
  // An exported or vanished cheque stays as it is: the print gets a draft of its own.
  const created = await context.cheques.create({
    batchId,
    templateId: context.template.id,
    snapshot,
    values,
    serialNo: null,
    status: "draft",
    language,
  });
  context.store.getState().updateRow(row.id, { chequeId: created.id });
  return { chequeId: created.id, snapshot, values };
}

/** Saves a draft for each of the part's rows still in the batch and answers their jobs in row order. */
export async function prepareBatchRows(context: BatchPrintContext, rowIds: readonly string[]): Promise<ChequeJob[]> {
  const batchId = await ensureBatch(context);
  const jobs: ChequeJob[] = [];
  for (const id of rowIds) {
    const row = rowsById(context.store.getState()).get(id)?.row;
    if (!row) continue;
    jobs.push(await draftFor(context, row, batchId));
  }
  return jobs;
}

/** Payees are only remembered for convenience: failing to do so never undoes a print. */
async function touchQuietly(context: BatchPrintContext, names: readonly string[]): Promise<void> {
  if (!hasPayeeField(context.template) || names.length === 0) return;
  try {
    await context.touchPayees(names);
  } catch (error) {
    console.warn("batch: could not update the payees", error);
  }
}

/**
 * Marks the part's first `goodCount` rows printed, all with one time and the printer's name. A
 * failure stops there: the rows done stay printed and the failure reaches the caller. Printing
 * then resumes at the first row of the part that was not confirmed.
 */
export async function confirmBatchRows(
  context: BatchPrintContext,
  rowIds: readonly string[],
  goodCount: number,
  printerName: string,
): Promise<void> {
  const printedAt = context.now();
  const store = context.store;
  const done = new Set<string>();
  const payees: string[] = [];
  let failure: { error: unknown } | null = null;
  for (const id of rowIds.slice(0, Math.max(0, goodCount))) {
    const row = rowsById(store.getState()).get(id)?.row;
    if (!row?.chequeId) continue;
    try {
      await context.cheques.setStatus(row.chequeId, "printed", { printedAt, printerName });
    } catch (error) {
      failure = { error };
      break;
    }
    store.getState().updateRow(id, { status: "printed" });
    done.add(id);
    payees.push(toBatchValues(row, store.getState().defaults).payee);
  }
  const positions = rowsById(store.getState());
  const firstOpen = rowIds.find((id) => !done.has(id) && positions.has(id));
  if (firstOpen !== undefined && (failure !== null || goodCount < rowIds.length)) {
    store.getState().set({ resumeFrom: positions.get(firstOpen)!.position });
  }
  await touchQuietly(context, payees);
  if (failure) throw failure.error;
}

/** A part of the run over the given rows, labelled with their positions, dates and amounts. */
export function batchPart(context: BatchPrintContext, rows: readonly BatchRow[]): PrintPart {
  const state = context.store.getState();
  const positions = rowsById(state);
  const count = state.rows.length;
  const ids = rows.map((row) => row.id);
  return {
    labels: rows.map((row) => {
      const values = toBatchValues(row, state.defaults);
      return batchPartLabel(positions.get(row.id)?.position ?? 0, count, values.date, values.amount);
    }),
    prepare: () => prepareBatchRows(context, ids),
    confirm: (goodCount, printerName) => confirmBatchRows(context, ids, goodCount, printerName),
  };
}

/** The first row alone, then the rest, when pausing after the first; else one part. */
export function batchParts(context: BatchPrintContext, rows: readonly BatchRow[], pauseAfterFirst: boolean): PrintPart[] {
  if (rows.length === 0) return [];
  if (pauseAfterFirst && rows.length > 1) return [batchPart(context, rows.slice(0, 1)), batchPart(context, rows.slice(1))];
  return [batchPart(context, rows)];
}

/** After a run: with every row printed the next run starts from the first row again. */
export function finishBatchRun(store: { getState(): BatchState }): void {
  const state = store.getState();
  if (state.rows.length > 0 && state.rows.every((row) => row.status === "printed")) state.set({ resumeFrom: 1 });
}

// ---------------------------------------------------------------------------------------------
// Saving as a PDF

export interface ExportBatchDeps {
  /** Writes the PDF and asks where to save it: the path, or null when the user cancelled. */
  exportPdf(jobs: readonly ChequeJob[], fileName: string): Promise<string | null>;
  safeFileName(text: string): string;
  /** "YYYY-MM-DD". */
  today: string;
}

/**
 * Saves the rows as one PDF and records each as exported. The rows stay unprinted: an export is
 * not a print. Each row takes its cheque id as it is recorded, so a failure halfway keeps the ones
 * already done. Answers the path, or null when the save was cancelled.
 */
export async function exportBatchPdf(context: BatchPrintContext, rows: readonly BatchRow[], deps: ExportBatchDeps): Promise<string | null> {
  const defaults = context.store.getState().defaults;
  const entries = rows.map((row) => ({ row, values: toBatchValues(row, defaults), run: context.snapshotOfRow(row) }));
  const jobs: ChequeJob[] = entries.map(({ row, values, run }) => ({
    ...(row.chequeId === null ? {} : { chequeId: row.chequeId }),
    snapshot: run.snapshot,
    values,
  }));
  const path = await deps.exportPdf(jobs, `${deps.safeFileName(context.template.name)} ${deps.today}.pdf`);
  if (path === null) return null;
  const batchId = await ensureBatch(context);
  for (const { row, values, run } of entries) {
    const content = { values, snapshot: run.snapshot, language: run.language };
    if (row.chequeId !== null && (await context.cheques.markExported(row.chequeId, path, content))) continue;
    const created = await context.cheques.create({
      batchId,
      templateId: context.template.id,
      snapshot: run.snapshot,
      values,
      serialNo: null,
      status: "exported_pdf",
      outputPath: path,
      language: run.language,
    });
    context.store.getState().updateRow(row.id, { chequeId: created.id });
  }
  await touchQuietly(
    context,
    entries.map(({ values }) => values.payee),
  );
  return path;
}
