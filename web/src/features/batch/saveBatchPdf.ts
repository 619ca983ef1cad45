/** Saving the batch's printable rows as one PDF, named after the template and today. */
import { safeFileName } from "@/app/files";
import { todayIso } from "@/app/model/dates";
import { exportChequesPdf, type PdfOutcome } from "@/app/print";
import { exportBatchPdf, type BatchPrintContext } from "./batchPrint";
import type { BatchRow } from "./batchRows";

/** Saved (where), cancelled, or saved and not recorded. */
export function saveBatchPdf(context: BatchPrintContext, rows: readonly BatchRow[]): Promise<PdfOutcome> {
  return exportBatchPdf(context, rows, {
    exportPdf: (jobs, name) => exportChequesPdf(jobs, name),
    safeFileName,
    today: todayIso(),
  });
}
