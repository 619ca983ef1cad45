/**
 * A stored batch's cheques as the rows they were made for, so that rows read again merge with them
 * the way they merge with the rows of a batch still in the page: a printed cheque is a printed row,
 * a draft at the printer a sent row, any other cheque a pending row that keeps its id.
 */
import type { StoredBatchCheque } from "@/app/data/repos/batches";
import { newRowId, type BatchRow, type BatchRowStatus } from "./batchRows";

function statusOf(cheque: StoredBatchCheque): BatchRowStatus {
  if (cheque.status === "printed" || cheque.status === "reprinted") return "printed";
  if (cheque.status === "draft" && cheque.sentAt !== null) return "sent";
  return "pending";
}

/** Printed first, then sent, then the rest: a row takes over the strongest record of its origin. */
const RANK: Record<BatchRowStatus, number> = { printed: 0, sent: 1, pending: 2 };

/** The sheet row a sheet origin ("s" + row + "|" …) names; null for any other origin. */
function sheetRowOf(origin: string): number | null {
  const found = /^s(\d+)\|/.exec(origin);
  return found ? Number(found[1]) : null;
}

export function storedBatchRows(cheques: readonly StoredBatchCheque[]): BatchRow[] {
  const rows = cheques.map((cheque): BatchRow => ({
    id: newRowId(),
    origin: cheque.batchRow,
    sourceRow: sheetRowOf(cheque.batchRow),
    series: null,
    payee: cheque.values.payee,
    amount: cheque.values.amount,
    date: cheque.values.date,
    language: null,
    fields: { ...cheque.values.fields },
    instalment: cheque.values.instalment ? { ...cheque.values.instalment } : null,
    importIssues: [],
    edited: [],
    status: statusOf(cheque),
    chequeId: cheque.id,
  }));
  // Sheet order, as the rows stood; array sort is stable for the rest.
  return rows.sort((a, b) => (a.sourceRow ?? 0) - (b.sourceRow ?? 0) || RANK[a.status] - RANK[b.status]);
}
