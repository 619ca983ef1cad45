/**
 * A dropped or picked file's bytes to an `ImportedWorkbook`. Text files are decoded and split here;
 * every other file goes through SheetJS, which is loaded only when a workbook is actually read, so
 * neither start-up nor a CSV ever carries it. Of a workbook only the chosen sheet is read (the
 * first one unless another is asked for); the others are listed by name until one is chosen.
 */
import { decodeSpreadsheetText } from "./decodeText";
import { sheetNameOfFile, textWorkbook } from "./delimitedText";
import { ReadRefused, type ReadRefusal } from "./readLimits";
import type { ImportedSheet, ImportedWorkbook, WorkbookIssue } from "./sheet";
import { READ_SHEET_ROWS, sheetFromWorkbook, type ConvertedSheet, type NumberFormats } from "./workbookCells";
import { convertScannedSheet } from "./xlsxConvert";
import { readZipSheet, type ZipSheetRead } from "./zipWorkbook";
import { zipParts } from "./zipSizes";

export type WorkbookReadErrorCode = "encrypted" | "unreadable" | "too-large";

export class WorkbookReadError extends Error {
  override readonly name = "WorkbookReadError";
  readonly code: WorkbookReadErrorCode;
  /** Why, for "too-large". */
  readonly refusal: ReadRefusal | null;

  constructor(code: WorkbookReadErrorCode, cause?: unknown, refusal: ReadRefusal | null = null) {
    super(`workbook read failed: ${code}`, { cause });
    this.code = code;
    this.refusal = refusal;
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

/**
 * Reads a spreadsheet file, of a workbook its sheet `sheetIndex` (its other sheets come back by
 * name, marked unread); throws `WorkbookReadError` for a file that cannot be read.
 */
export async function readSpreadsheet(bytes: Uint8Array, fileName: string, sheetIndex = 0): Promise<ImportedWorkbook> {
  try {
    if (workbookKind(bytes) === "text") return textWorkbook(decodeSpreadsheetText(bytes), sheetNameOfFile(fileName));
    return await readWorkbook(bytes, sheetIndex);
  } catch (error) {
    if (error instanceof ReadRefused) throw new WorkbookReadError("too-large", error, error.refusal);
    throw error;
  }
}

async function readWorkbook(bytes: Uint8Array, sheetIndex: number): Promise<ImportedWorkbook> {
  const zip = startsWith(bytes, ZIP_LOCAL_FILE) ? zipParts(bytes) : null;
  // A container whose directory cannot be walked is refused: the library would walk it more loosely
  // and trust what it found there.
  if (startsWith(bytes, ZIP_LOCAL_FILE) && !zip) throw new WorkbookReadError("unreadable", new Error("the zip directory cannot be read"));
  const XLSX = await import("@e965/xlsx");
  let read: ZipSheetRead;
  try {
    read = zip
      ? await readZipSheet(XLSX, bytes, zip, sheetIndex, { ...WORKBOOK_READ_OPTIONS })
      : { kind: "book", book: XLSX.read(bytes, { ...WORKBOOK_READ_OPTIONS, sheets: sheetIndex }), truncated: false };
  } catch (error) {
    if (error instanceof ReadRefused) throw error;
    throw new WorkbookReadError(/password/i.test(failureMessage(error)) ? "encrypted" : "unreadable", error);
  }
  const book = read.book;
  // The library answers some non-spreadsheets (a lone HTML comment) with a workbook of no sheets.
  if (book.SheetNames.length === 0) throw new WorkbookReadError("unreadable", new Error("the file holds no sheets"));
  const date1904 = isDate1904(book.Workbook?.WBProps?.date1904);
  const formats = withDateFormatsKnown(XLSX.SSF as NumberFormats);
  const issues: WorkbookIssue[] = [];
  const sheets = book.SheetNames.map((name, index): ImportedSheet => {
    if (index !== sheetIndex) return { name, cells: [], unread: true };
    let converted: ConvertedSheet;
    if (read.kind === "scanned") {
      converted = convertScannedSheet(name, read, date1904, formats);
    } else {
      const sheet = book.Sheets[name];
      const data = (sheet?.["!data"] ?? []) as Parameters<typeof sheetFromWorkbook>[1];
      converted = sheetFromWorkbook(name, data, date1904, formats, {
        spannedLastRow: spannedLastRow(XLSX, sheet),
        truncated: read.truncated,
        ...(read.rowsRead === undefined ? {} : { rowsRead: read.rowsRead }),
      });
    }
    issues.push(...converted.issues);
    return converted.sheet;
  });
  return { sheets, issues };
}

/** The library's formatter, each format's date test made once: a sheet has a few formats and many cells. */
function withDateFormatsKnown(formats: NumberFormats): NumberFormats {
  const known = new Map<string, boolean>();
  return {
    is_date(format) {
      let isDate = known.get(format);
      if (isDate === undefined) known.set(format, (isDate = formats.is_date(format)));
      return isDate;
    },
    format: (format, value) => formats.format(format, value),
  };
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

export interface ReadFailureText {
  /** `batch` translation keys. */
  title: string;
  body: string;
  /** What the body names, already written out. */
  values?: Record<string, string>;
}

/** Numbers and names inside a translated sentence keep their own order. */
const isolated = (text: string): string => `\u2068${text}\u2069`;
const MIB = 1024 * 1024;
// A no-break space: a size never breaks between its number and its unit.
const megabytes = (bytes: number): string => isolated(`${Math.ceil(bytes / MIB).toLocaleString("en-US")}\u00a0MB`);

/** The refusal a failure carries, whichever reader refused. */
function refusalOf(error: unknown): ReadRefusal | null {
  if (isWorkbookReadError(error)) return error.refusal;
  if (error instanceof ReadRefused) return error.refusal;
  return null;
}

/**
 * The message for a failed read: a password gets its own advice, a file past the limits says which
 * cell or part, every other failure (a damaged file, not a spreadsheet, anything unexpected) the
 * general advice.
 */
export function readFailureTextKeys(error: unknown): ReadFailureText {
  const refusal = refusalOf(error);
  if (refusal?.kind === "cell") {
    return {
      title: "source.readFailed.tooLarge.title",
      body: "source.readFailed.tooLarge.cell",
      values: { cell: isolated(refusal.cell), sheet: isolated(refusal.sheet), limit: isolated(refusal.limit.toLocaleString("en-US")) },
    };
  }
  if (refusal?.kind === "row") {
    return {
      title: "source.readFailed.tooLarge.title",
      body: "source.readFailed.tooLarge.row",
      values: { row: isolated(refusal.row.toLocaleString("en-US")), sheet: isolated(refusal.sheet) },
    };
  }
  if (refusal?.kind === "part") {
    return { title: "source.readFailed.tooLarge.title", body: "source.readFailed.tooLarge.part", values: { limit: megabytes(refusal.limit) } };
  }
  const key = isWorkbookReadError(error) && error.code === "encrypted" ? "encrypted" : "unreadable";
  return { title: `source.readFailed.${key}.title`, body: `source.readFailed.${key}.body` };
}
