/**
 * "Choose file" on the source step. In the desktop shell it is to go through the host's open
 * dialog (xlsx, xls, csv, ods; bytes through the file plugin) once that helper is shared; until
 * then it answers undefined everywhere and the drop zone's own file chooser is used.
 */
export const SPREADSHEET_EXTENSIONS = ["xlsx", "xls", "csv", "ods"] as const;

export function browseSpreadsheet(_onFile: (file: File) => void, _onError: (error: unknown) => void): (() => void) | undefined {
  return undefined;
}
