/**
 * A dropped or picked file's bytes to an `ImportedWorkbook`. Text files are decoded and split here;
 * every other file goes through SheetJS, which is loaded only when a workbook is actually read, so
 * neither start-up nor a CSV ever carries it.
 */
import { decodeSpreadsheetText } from "./decodeText";
import { sheetNameOfFile, textSheet } from "./delimitedText";
import type { ImportedWorkbook, WorkbookIssue } from "./sheet";
import { READ_SHEET_ROWS, sheetFromWorkbook, type NumberFormats } from "./workbookCells";
import { CellBudget, checkZipContainer, type WorkbookTooLarge } from "./workbookLimits";

export type WorkbookReadErrorCode = "encrypted" | "unreadable" | "too-large";

export class WorkbookReadError extends Error {
  override readonly name = "WorkbookReadError";
  readonly code: WorkbookReadErrorCode;
  /** What was too large, for "too-large". */
  readonly tooLarge: WorkbookTooLarge | null;

  constructor(code: WorkbookReadErrorCode, cause?: unknown, tooLarge: WorkbookTooLarge | null = null) {
    super(`workbook read failed: ${code}`, { cause });
    this.code = code;
    this.tooLarge = tooLarge;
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
  sheetRows: READ_SHEET_ROWS,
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
  if (startsWith(bytes, ZIP_LOCAL_FILE)) {
    const check = await checkZipContainer(bytes);
    if (!check.ok) {
      if ("tooLarge" in check) throw new WorkbookReadError("too-large", new Error(tooLargeText(check.tooLarge)), check.tooLarge);
      throw new WorkbookReadError("unreadable", new Error(check.unreadable));
    }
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
  const budget = new CellBudget();
  for (const name of book.SheetNames) {
    const sheet = book.Sheets[name];
    const data = (sheet?.["!data"] ?? []) as Parameters<typeof sheetFromWorkbook>[1];
    const converted = sheetFromWorkbook(name, data, date1904, formats, { spannedLastRow: spannedLastRow(XLSX, sheet), budget });
    if (converted.overBudget) {
      const tooLarge: WorkbookTooLarge = { kind: "cells", cells: budget.count, limit: budget.limit };
      throw new WorkbookReadError("too-large", new Error(tooLargeText(tooLarge)), tooLarge);
    }
    sheets.push(converted.sheet);
    issues.push(...converted.issues);
  }
  return { sheets, issues };
}

/** The last row a sheet spans by its own dimension, when the reader built fewer rows than that. */
function spannedLastRow(XLSX: typeof import("@e965/xlsx"), sheet: import("@e965/xlsx").WorkSheet | undefined): number | undefined {
  const full = sheet?.["!fullref"];
  if (typeof full !== "string") return undefined;
  try {
    return XLSX.utils.decode_range(full).e.r;
  } catch {
    return undefined;
  }
}

/** The reason in the log's words; the screen says it in the user's language. */
function tooLargeText(tooLarge: WorkbookTooLarge): string {
  if (tooLarge.kind === "cells") return `more than ${tooLarge.limit} cells`;
  const what = tooLarge.kind === "part" ? `the part ${tooLarge.part}` : "all parts together";
  return `${what} would take ${tooLarge.bytes} bytes, more than ${tooLarge.limit}`;
}

export interface ReadFailureText {
  /** `batch` translation keys. */
  title: string;
  body: string;
  /** What the body names, already written out. */
  values?: Record<string, string>;
}

const MIB = 1024 * 1024;
/** Numbers inside a translated sentence keep their own left-to-right order. */
const isolated = (text: string): string => `\u2068${text}\u2069`;
// A no-break space: a size never breaks between its number and its unit.
const megabytes = (bytes: number): string => isolated(`${Math.ceil(bytes / MIB).toLocaleString("en-US")}\u00a0MB`);

/**
 * The message for a failed read: a password gets its own advice, a file too large to open says
 * what it would take, every other failure (a damaged file, not a spreadsheet, anything
 * unexpected) the general advice.
 */
export function readFailureTextKeys(error: unknown): ReadFailureText {
  const code: WorkbookReadErrorCode = isWorkbookReadError(error) ? error.code : "unreadable";
  if (code === "too-large" && isWorkbookReadError(error) && error.tooLarge) {
    const tooLarge = error.tooLarge;
    if (tooLarge.kind === "cells") {
      return {
        title: "source.readFailed.tooLarge.title",
        body: "source.readFailed.tooLarge.cells",
        values: { count: isolated(tooLarge.cells.toLocaleString("en-US")), limit: isolated(tooLarge.limit.toLocaleString("en-US")) },
      };
    }
    return { title: "source.readFailed.tooLarge.title", body: "source.readFailed.tooLarge.bytes", values: { size: megabytes(tooLarge.bytes), limit: megabytes(tooLarge.limit) } };
  }
  const key = code === "encrypted" ? "encrypted" : "unreadable";
  return { title: `source.readFailed.${key}.title`, body: `source.readFailed.${key}.body` };
}
