/**
 * A dropped or picked file's bytes to an `ImportedWorkbook`. Text files are decoded and split here;
 * every other file goes through SheetJS, which is loaded only when a workbook is actually read, so
 * neither start-up nor a CSV ever carries it.
 */
import { decodeSpreadsheetText } from "./decodeText";
import { sheetNameOfFile, textSheet } from "./delimitedText";
import type { ImportedWorkbook, WorkbookIssue } from "./sheet";
import { sheetFromWorkbook, type NumberFormats } from "./workbookCells";

export type WorkbookReadErrorCode = "encrypted" | "unreadable";

export class WorkbookReadError extends Error {
  override readonly name = "WorkbookReadError";
  readonly code: WorkbookReadErrorCode;

  constructor(code: WorkbookReadErrorCode, cause?: unknown) {
    super(`workbook read failed: ${code}`, { cause });
    this.code = code;
  }
}

export function isWorkbookReadError(error: unknown): error is WorkbookReadError {
  return error instanceof WorkbookReadError;
}

export type SpreadsheetKind = "workbook" | "text";

function startsWith(bytes: Uint8Array, prefix: readonly number[]): boolean {
  return prefix.every((byte, i) => bytes[i] === byte);
}

const ZIP_LOCAL_FILE = [80, 75, 3, 4];
const ZIP_EMPTY = [80, 75, 5, 6];
const COMPOUND_DOCUMENT = [208, 207, 17, 224, 161, 177, 26, 225];
const MARKUP_START = /^\s*(?:<\?xml|<!doctype|<!--|<(?:html|table|head|body|meta|style)\b)/i;

/** Whether the bytes are a workbook for SheetJS or text the page splits itself. */
export function workbookKind(bytes: Uint8Array): SpreadsheetKind {
  if (startsWith(bytes, ZIP_LOCAL_FILE) || startsWith(bytes, ZIP_EMPTY) || startsWith(bytes, COMPOUND_DOCUMENT)) return "workbook";
  // The oldest Excel record formats (BIFF2 to BIFF4).
  if (bytes[0] === 9 && (bytes[1] === 0 || bytes[1] === 2 || bytes[1] === 4)) return "workbook";
  // Spreadsheet XML and HTML tables.
  if (MARKUP_START.test(decodeSpreadsheetText(bytes.subarray(0, 512)))) return "workbook";
  const utf16 = startsWith(bytes, [255, 254]) || startsWith(bytes, [254, 255]);
  if (!utf16 && bytes.subarray(0, 1024).includes(0)) return "workbook";
  return "text";
}

/** What the program asks of SheetJS: every cell raw, with its number format, and nothing drawn. */
export const WORKBOOK_READ_OPTIONS = {
  type: "array",
  dense: true,
  cellNF: true,
  cellDates: false,
  cellText: false,
  cellHTML: false,
  cellStyles: false,
  sheetStubs: true,
  raw: true,
} as const;

function failureMessage(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === "object" && "message" in error) return String((error as { message: unknown }).message);
  return String(error);
}

function isDate1904(flag: unknown): boolean {
  return flag === true || flag === 1 || flag === "1" || flag === "true";
}

/** Reads a spreadsheet file; throws `WorkbookReadError` for a workbook that cannot be read. */
export async function readSpreadsheet(bytes: Uint8Array, fileName: string): Promise<ImportedWorkbook> {
  if (workbookKind(bytes) === "text") {
    return { sheets: [textSheet(decodeSpreadsheetText(bytes), sheetNameOfFile(fileName))], issues: [] };
  }
  const XLSX = await import("@e965/xlsx");
  let book: import("@e965/xlsx").WorkBook;
  try {
    book = XLSX.read(bytes, WORKBOOK_READ_OPTIONS);
  } catch (error) {
    throw new WorkbookReadError(/password/i.test(failureMessage(error)) ? "encrypted" : "unreadable", error);
  }
  // The library answers some non-spreadsheets (a lone HTML comment) with a workbook of no sheets.
  if (book.SheetNames.length === 0) throw new WorkbookReadError("unreadable", new Error("the file holds no sheets"));
  const date1904 = isDate1904(book.Workbook?.WBProps?.date1904);
  const formats = XLSX.SSF as NumberFormats;
  const sheets: ImportedWorkbook["sheets"] = [];
  const issues: WorkbookIssue[] = [];
  for (const name of book.SheetNames) {
    const data = (book.Sheets[name]?.["!data"] ?? []) as Parameters<typeof sheetFromWorkbook>[1];
    const converted = sheetFromWorkbook(name, data, date1904, formats);
    sheets.push(converted.sheet);
    issues.push(...converted.issues);
  }
  return { sheets, issues };
}

/**
 * The `batch` translation keys of the message for a failed read: a password gets its own advice,
 * every other failure (a damaged file, not a spreadsheet, anything unexpected) the general one.
 */
export function readFailureTextKeys(error: unknown): { title: string; body: string } {
  const code: WorkbookReadErrorCode = isWorkbookReadError(error) ? error.code : "unreadable";
  return { title: `source.readFailed.${code}.title`, body: `source.readFailed.${code}.body` };
}
