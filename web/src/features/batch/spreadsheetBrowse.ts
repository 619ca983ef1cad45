/**
 * "Choose file" on the source step. In the desktop shell the host's open dialog picks the file
 * (its bytes through the file plugin), so the page's own chooser never escapes the host; in a
 * browser this answers undefined and the drop zone's file input is used.
 */
import { hostBrowse } from "@/app/files";

export const SPREADSHEET_EXTENSIONS = ["xlsx", "xls", "csv", "ods"] as const;

const SPREADSHEET_FILTERS = [{ name: "XLSX, XLS, CSV, ODS", extensions: [...SPREADSHEET_EXTENSIONS] }];

export function browseSpreadsheet(onFile: (file: File) => void, onError: (error: unknown) => void): (() => void) | undefined {
  return hostBrowse(SPREADSHEET_FILTERS, onFile, onError);
}
