/**
 * Printing a batch and saving it as one PDF. A draft cheque is written for each row before it goes
 * out; only the rows the user confirms become printed, so a run can stop at any row and resume
 * there, and nothing confirmed is ever lost to a later failure.
 */
import type { BatchesRepo } from "@/app/data/repos/batches";
import type { ChequesRepo, SentMark } from "@/app/data/repos/cheques";
import type { ChequeJob } from "@/app/model/cheque";
import { savePdfThenRecord, type PdfOutcome } from "@/app/print";
import { formatDayText } from "@/app/model/dates";
import { formatAmountText, fromMinorUnits, toMinorUnits } from "@/app/model/money";
import type { Template } from "@/app/model/template";
import type { PrintPart } from "../print";
import { firstOpenPosition, isOnPaper, toBatchValues, type BatchRow } from "./batchRows";
import { batchSource, type BatchData, type BatchState } from "./batchStore";
import { hasPayeeField } from "./review";
import type { RowSnapshot } from "./rowRun";

/** What printing needs of the page: the store, the repositories and the row snapshots. */
export interface BatchPrintContext {
  store: { getState(): BatchState };
  template: Template;
  snapshotOfRow(row: BatchRow): RowSnapshot;
  cheques: Pick<ChequesRepo, "create" | "createMany" | "statusesOf" | "updateDrafts" | "markPrinted" | "markExported" | "releaseSent">;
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

/**
 * The rows a run prints or exports, in row order, without blocked rows and rows on paper (a row
 * sent and not yet answered for may have printed: it waits for the user's word).
 */
export function printableRows(state: Pick<BatchData, "rows" | "selection" | "resumeFrom">, options: PrintableOptions): BatchRow[] {
  const selected = new Set(state.selection);
  const from = Math.max(1, Math.floor(state.resumeFrom));
  return state.rows.filter((row, i) => {
    if (isOnPaper(row) || options.blocked.has(row.id)) return false;
    return options.selectionOnly ? selected.has(row.id) : i + 1 >= from;
  });
}

/**
 * What "Print all" sends, counted without copying the rows: those from the start row on; when none
 * is left there while rows before it still wait (a run started further down and printed to its
 * end), every waiting row from the first. The review's button names this count and the dialog it
 * opens, started from `from`, prints exactly these rows.
 */
export function printAllCount(state: Pick<BatchData, "rows" | "resumeFrom">, blocked: ReadonlySet<string>): { from: number; count: number } {
  const start = Math.max(1, Math.floor(state.resumeFrom));
  let fromStart = 0;
  let waiting = 0;
  state.rows.forEach((row, i) => {
    if (isOnPaper(row) || blocked.has(row.id)) return;
    waiting++;
    if (i + 1 >= start) fromStart++;
  });
  return fromStart === 0 && waiting > 0 ? { from: 1, count: waiting } : { from: start, count: fromStart };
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

/**
 * Saves a draft for each of the part's rows still in the batch and not on paper, marked as sent to
 * `printerName`, and answers their jobs in row order. A row's draft is updated while it is one; an
 * exported or vanished cheque stays as it is and the print gets a draft of its own. Each draft
 * carries its sent mark from the statement that writes it, before anything reaches the printer:
 * should the program end before the user answers, the batch read again asks about these rows rather
 * than printing them a second time. The drafts are written a few hundred to a statement, so a part
 * of thousands of rows costs a handful of trips to the database, not one per row.
 */
export async function prepareBatchRows(context: BatchPrintContext, rowIds: readonly string[], printerName: string): Promise<ChequeJob[]> {
  const batchId = await ensureBatch(context);
  const sent: SentMark = { at: context.now(), printerName };
  const state = context.store.getState();
  const positions = rowsById(state);
  const entries = rowIds.flatMap((id) => {
    const place = positions.get(id);
    if (!place || isOnPaper(place.row)) return [];
    const { row, position } = place;
    const values = toBatchValues(row, state.defaults);
    const { snapshot, language } = context.snapshotOfRow(row);
    return [{ row, content: { values, snapshot, language, batchPos: position } }];
  });
  const known = entries.flatMap(({ row }) => (row.chequeId === null ? [] : [row.chequeId]));
  const statuses = known.length === 0 ? new Map() : await context.cheques.statusesOf(known);
  const isDraft = (row: BatchRow) => row.chequeId !== null && statuses.get(row.chequeId) === "draft";
  // The new drafts' ids are chosen first and every row is sent in the store before the writes: a
  // write failing after some statements went through still leaves each written draft known to
  // its row, so releasing the part makes all of them ready again.
  const chequeIds = new Map(entries.map(({ row }) => [row.id, isDraft(row) ? row.chequeId! : crypto.randomUUID()]));
  context.store.getState().updateRows(new Map([...chequeIds].map(([rowId, chequeId]) => [rowId, { chequeId, status: "sent" as const }])));

  await context.cheques.updateDrafts(
    entries.filter(({ row }) => isDraft(row)).map(({ row, content }) => ({ id: row.chequeId!, content, sent })),
  );
  await context.cheques.createMany(
    entries
      .filter(({ row }) => !isDraft(row))
      .map(({ row, content }) => ({
        id: chequeIds.get(row.id)!,
        batchId,
        templateId: context.template.id,
        ...content,
        serialNo: null,
        status: "draft" as const,
        batchRow: row.origin,
        sent,
      })),
  );
  return entries.map(({ row, content }) => ({ chequeId: chequeIds.get(row.id)!, snapshot: content.snapshot, values: content.values }));
}

/** The part's sent rows did not come out: they are ready to print again. */
async function releaseRows(context: BatchPrintContext, rowIds: readonly string[]): Promise<void> {
  const positions = rowsById(context.store.getState());
  const sent = rowIds.flatMap((id) => {
    const row = positions.get(id)?.row;
    return row?.status === "sent" && row.chequeId !== null ? [row] : [];
  });
  if (sent.length === 0) return;
  await context.cheques.releaseSent(sent.map((row) => row.chequeId as string));
  context.store.getState().updateRows(new Map(sent.map((row) => [row.id, { status: "pending" as const }])));
}

export const RELEASE_FAILED = "batch: could not mark the unprinted rows ready again";

/**
 * The part never reached the printer, or nothing of it came out: its rows are ready again. When
 * that cannot be stored they stay sent, and the review asks about them.
 */
export async function releaseBatchRows(context: BatchPrintContext, rowIds: readonly string[]): Promise<void> {
  try {
    await releaseRows(context, rowIds);
  } catch (error) {
    console.warn(RELEASE_FAILED, error);
  }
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
 * Marks the first `goodCount` of the rows printed, all with one time, in one statement (all of them
 * or, when it fails, none), then the rest ready to print again. Each is recorded with `printerName`
 * or, without one, with the printer its sent mark names. A failure stops there: the rows not
 * recorded stay sent (the review asks about them) and the failure reaches the caller. Printing
 * then resumes at the first of the rows that was not confirmed.
 */
async function recordPrinted(context: BatchPrintContext, rowIds: readonly string[], goodCount: number, printerName: string | null): Promise<void> {
  const store = context.store;
  const positions = rowsById(store.getState());
  const good = rowIds.slice(0, Math.max(0, goodCount)).flatMap((id) => {
    const row = positions.get(id)?.row;
    return row?.chequeId ? [row] : [];
  });
  let failure: { error: unknown } | null = null;
  try {
    await context.cheques.markPrinted(
      good.map((row) => row.chequeId!),
      { printedAt: context.now(), printerName },
    );
  } catch (error) {
    failure = { error };
  }
  const done = new Set(failure ? [] : good.map((row) => row.id));
  store.getState().updateRows(new Map([...done].map((id) => [id, { status: "printed" as const }])));
  if (failure === null) {
    try {
      await releaseRows(context, rowIds.slice(Math.max(0, goodCount)));
    } catch (error) {
      failure = { error };
    }
  }
  const firstOpen = rowIds.find((id) => !done.has(id) && positions.has(id));
  if (firstOpen !== undefined && (failure !== null || goodCount < rowIds.length)) {
    store.getState().set({ resumeFrom: positions.get(firstOpen)!.position });
  }
  await touchQuietly(
    context,
    good.filter((row) => done.has(row.id)).map((row) => toBatchValues(row, store.getState().defaults).payee),
  );
  if (failure) throw failure.error;
}

/** The print dialog's answer for a part: its first `goodCount` rows came out right on `printerName`. */
export function confirmBatchRows(context: BatchPrintContext, rowIds: readonly string[], goodCount: number, printerName: string): Promise<void> {
  return recordPrinted(context, rowIds, goodCount, printerName);
}

/** The rows sent and never answered for, in row order: what the review asks about. */
export function sentRows(state: Pick<BatchData, "rows">): BatchRow[] {
  return state.rows.filter((row) => row.status === "sent");
}

/**
 * The user's answer for the rows sent and never answered for: the first `goodCount` came out right,
 * each recorded with the printer it was sent to; the rest are ready to print again, and printing
 * goes on from the first row not on paper.
 */
export async function answerSentRows(context: BatchPrintContext, goodCount: number): Promise<void> {
  const ids = sentRows(context.store.getState()).map((row) => row.id);
  try {
    await recordPrinted(context, ids, goodCount, null);
  } finally {
    context.store.getState().set({ resumeFrom: firstOpenPosition(context.store.getState().rows) });
  }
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
    prepare: (printerName) => prepareBatchRows(context, ids, printerName),
    confirm: (goodCount, printerName) => confirmBatchRows(context, ids, goodCount, printerName),
    release: () => releaseBatchRows(context, ids),
    batchId: () => context.store.getState().batchId,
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
 * already done; the file stays saved whatever the recording does, and the outcome says so.
 */
export async function exportBatchPdf(context: BatchPrintContext, rows: readonly BatchRow[], deps: ExportBatchDeps): Promise<PdfOutcome> {
  const state = context.store.getState();
  const positions = rowsById(state);
  const entries = rows.map((row) => ({ row, values: toBatchValues(row, state.defaults), run: context.snapshotOfRow(row) }));
  const jobs: ChequeJob[] = entries.map(({ row, values, run }) => ({
    ...(row.chequeId === null ? {} : { chequeId: row.chequeId }),
    snapshot: run.snapshot,
    values,
  }));
  const record = async (path: string) => {
    const batchId = await ensureBatch(context);
    for (const { row, values, run } of entries) {
      const batchPos = positions.get(row.id)?.position ?? null;
      const content = { values, snapshot: run.snapshot, language: run.language, batchPos };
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
        batchRow: row.origin,
        batchPos,
      });
      context.store.getState().updateRow(row.id, { chequeId: created.id });
    }
    await touchQuietly(
      context,
      entries.map(({ values }) => values.payee),
    );
  };
  return savePdfThenRecord(() => deps.exportPdf(jobs, `${deps.safeFileName(context.template.name)} ${deps.today}.pdf`), record);
}
