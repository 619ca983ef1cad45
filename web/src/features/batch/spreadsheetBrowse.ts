/**
 * "Choose file" on the source step. In the desktop shell the host's open dialog picks the file
 * (its bytes through the file plugin), so the page's own chooser never escapes the host; in a
 * browser this answers undefined and the drop zone's file input is used.
 */
import { hostBrowseBytes, type ChosenBytes } from "@/app/files";
import { MAX_FILE_BYTES } from "./sheets/readLimits";

export const SPREADSHEET_EXTENSIONS = ["xlsx", "xls", "csv", "ods"] as const;

const SPREADSHEET_FILTERS = [{ name: "XLSX, XLS, CSV, ODS", extensions: [...SPREADSHEET_EXTENSIONS] }];

export function browseSpreadsheet(onFile: (file: ChosenBytes) => void, onError: (error: unknown) => void): (() => void) | undefined {
  return hostBrowseBytes(SPREADSHEET_FILTERS, onFile, onError, MAX_FILE_BYTES);
}
