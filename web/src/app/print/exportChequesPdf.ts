/** What the screens call to save cheques as a PDF file. */
import type { ChequeJob } from "../model/cheque";
import { savePdf, type SavePdfReply } from "../pdf/savePdf";
import { printService } from "./printService";
import { errorText } from "@/app/model/errorText";

export class PdfExportError extends Error {
  override readonly name = "PdfExportError";
  readonly detail: string;

  constructor(detail: string) {
    super(detail);
    this.detail = detail;
  }
}

export interface ExportPdfDeps {
  exportPdf(jobs: readonly ChequeJob[]): Promise<Uint8Array>;
  savePdf(bytes: Uint8Array, fileName: string, chequeCount: number): Promise<SavePdfReply>;
}

const pageDeps: ExportPdfDeps = {
  exportPdf: (jobs) => printService.exportPdf(jobs),
  savePdf: (bytes, fileName, count) => savePdf(bytes, fileName, count),
};

/** The saved file's path, or null when the user closed the save dialog. */
export async function exportChequesPdf(
  jobs: readonly ChequeJob[],
  fileName: string,
  deps: ExportPdfDeps = pageDeps,
): Promise<string | null> {
  let reply: SavePdfReply;
  try {
    const bytes = await deps.exportPdf(jobs);
    reply = await deps.savePdf(bytes, fileName, jobs.length);
  } catch (reason) {
    const text = errorText(reason);
    console.error("pdf export:", text);
    throw new PdfExportError(text);
  }
  if (reply.saved) return reply.path;
  if (reply.reason === "cancelled") return null;
  const text = reply.message ?? "the PDF could not be written";
  console.error("pdf export:", text);
  throw new PdfExportError(text);
}
