/** Saving the batch's printable rows as one PDF, named after the template and today. */
import { safeFileName } from "@/app/files";
import { todayIso } from "@/app/model/dates";
import { exportChequesPdf } from "@/app/print";
import { exportBatchPdf, type BatchPrintContext } from "./batchPrint";
import type { BatchRow } from "./batchRows";

/** The saved file's path, or null when the user cancelled the save. */
export function saveBatchPdf(context: BatchPrintContext, rows: readonly BatchRow[]): Promise<string | null> {
  return exportBatchPdf(context, rows, {
    exportPdf: (jobs, name) => exportChequesPdf(jobs, name),
    safeFileName,
    today: todayIso(),
  });
}
