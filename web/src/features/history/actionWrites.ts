/**
 * What the history's cheque actions write. Reprints and exports use the layout stored with each
 * cheque; nothing is written before the user says how many came out right.
 */
import type { ChequeRecord, PrintedMark } from "../../app/data/repos/cheques";
import { hasAmountToPrint, type ChequeJob, type ChequeStatus } from "../../app/model/cheque";

export interface StatusWriter {
  setStatus(id: string, status: ChequeStatus, printed?: PrintedMark): Promise<void>;
}

export const isLive = (row: { status: ChequeStatus }): boolean => row.status !== "void";

/** The rows an action may work on: every one that is not void. */
export const liveRows = <T extends { status: ChequeStatus }>(rows: readonly T[]): T[] => rows.filter(isLive);

/**
 * The records a reprint or a PDF may take, and those it leaves out: a cheque stored without an
 * amount above zero would come out with no figures and no words.
 */
export function splitPrintable<T extends Pick<ChequeRecord, "values">>(records: readonly T[]): { printable: T[]; leftOut: T[] } {
  const printable: T[] = [];
  const leftOut: T[] = [];
  for (const record of records) (hasAmountToPrint(record.values.amount) ? printable : leftOut).push(record);
  return { printable, leftOut };
}

/** The cheques a left-out line names; beyond these, it gives their number. */
export const LEFT_OUT_NAMED = 3;

/** The left-out line: "no amount above zero", with the first few cheques' labels, each isolated. */
export function leftOutText(t: (key: string, options?: Record<string, unknown>) => string, labels: readonly string[]): string {
  const named = labels.slice(0, LEFT_OUT_NAMED).map((label) => `\u2068${label}\u2069`);
  const cheques = labels.length > LEFT_OUT_NAMED ? `${named.join("; ")}; …` : named.join("; ");
  return t("history:reprintLeftOut", { count: labels.length, cheques });
}

export function recordJobs(records: readonly ChequeRecord[]): ChequeJob[] {
  return records.map((record) => ({ chequeId: record.id, snapshot: record.snapshot, values: record.values }));
}

/**
 * The first `good` records, in the dialog's order, become printed at one moment on the printer: a
 * draft is "printed", any other "reprinted". A failing write stops the rest; earlier writes stay.
 */
export async function recordReprint(
  records: readonly ChequeRecord[],
  good: number,
  printerName: string,
  writer: StatusWriter,
  now: () => string,
): Promise<void> {
  const printed: PrintedMark = { printedAt: now(), printerName };
  for (const record of records.slice(0, Math.max(0, good))) {
    await writer.setStatus(record.id, record.status === "draft" ? "printed" : "reprinted", printed);
  }
}

/** Marks every row that is not yet void as void, one after another; answers how many. */
export async function voidRows(rows: readonly { id: string; status: ChequeStatus }[], writer: StatusWriter): Promise<number> {
  const live = liveRows(rows);
  for (const row of live) await writer.setStatus(row.id, "void");
  return live.length;
}
