/** Saving history rows as an Excel workbook where the user chooses. */
import type { HistoryEntry } from "../../app/data/repos/history";
import { doneTime } from "../../app/data/repos/history";
import { safeFileName, type FileFilter } from "../../app/files";
import type { WorkbookLabels } from "./historyWorkbook";

export interface HistoryExportDeps {
  labels: Omit<WorkbookLabels, "sheetName">;
  build(rows: readonly HistoryEntry[], labels: WorkbookLabels): Promise<Uint8Array>;
  /** The saved path, or null when the user closed the save dialog. */
  save(bytes: Uint8Array, fileName: string, filters: readonly FileFilter[]): Promise<string | null>;
  excelFilterName: string;
}

const SPREADSHEET_EXTENSION = /\.(xlsx|xls|csv)$/i;

/** The suggested file: the name without a spreadsheet extension, made safe, as ".xlsx". */
export function workbookFileName(name: string): string {
  return `${safeFileName(name.replace(SPREADSHEET_EXTENSION, ""))}.xlsx`;
}

/**
 * Reads the rows, builds the workbook and saves it; true when a file was written, false when the
 * user cancelled. The history itself is never changed.
 */
export async function saveHistoryWorkbook(loader: () => Promise<readonly HistoryEntry[]>, name: string, deps: HistoryExportDeps): Promise<boolean> {
  const rows = (await loader()).map((row) => ({ ...row, printedAt: doneTime(row) }));
  const bytes = await deps.build(rows, { ...deps.labels, sheetName: name });
  const path = await deps.save(bytes, workbookFileName(name), [{ name: deps.excelFilterName, extensions: ["xlsx"] }]);
  return path !== null;
}
