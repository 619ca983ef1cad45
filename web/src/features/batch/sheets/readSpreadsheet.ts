/**
 * A dropped or picked file's bytes to an `ImportedWorkbook`. The program reads the formats a batch
 * comes in itself, as streams within the limits: text files, Excel workbooks (XLSX, XLSM) and
 * OpenDocument spreadsheets (ODS, and flat ODS however it is named), every zip entry checked against
 * its CRC and sizes. The older formats (binary .xls, XLSB, Excel's 2003 XML, HTML tables) go to the
 * spreadsheet library, loaded only then, once their parts and spans are bounded. Of a workbook only
 * the chosen sheet is read (the first one unless another is asked for); the others are listed by
 * name until one is chosen.
 */
import { FileTooLarge } from "@/app/files";
import { decodeSpreadsheetText } from "./decodeText";
import { boundHtmlTable } from "./htmlTable";
import { readOdsContent } from "./odsSheet";
import { readOdsContentOffPage } from "./odsContentThread";
import { MAX_FILE_BYTES, MAX_PART_BYTES, MAX_STREAMED_BYTES, ReadRefused, type ReadRefusal } from "./readLimits";
import type { ImportedSheet, ImportedWorkbook, WorkbookIssue } from "./sheet";
import { readTextSpreadsheet } from "./textSource";
import { READ_SHEET_ROWS, sheetFromWorkbook, type NumberFormats } from "./workbookCells";
import { readXlsxBook, type FormatLibrary } from "./xlsxBook";
import { readXlsxFrame, XlsxParts } from "./xlsxFrame";
import { ZipDamaged, zipEntries } from "./zipDirectory";
import { EntryDamaged, entryBytes, entryChunks, type DamageReason } from "./zipEntry";

export type WorkbookReadErrorCode = "encrypted" | "unreadable" | "too-large";

/** What of a file is damaged, and how. */
export interface ReadDamage {
  /** The part's name inside the file; empty for the file's own index of parts. */
  part: string;
  reason: DamageReason;
}

export class WorkbookReadError extends Error {
  override readonly name = "WorkbookReadError";
  readonly code: WorkbookReadErrorCode;
  /** Why, for "too-large". */
  readonly refusal: ReadRefusal | null;
  /** What is damaged, for "unreadable" when the program found it. */
  readonly damage: ReadDamage | null;

  constructor(code: WorkbookReadErrorCode, cause?: unknown, refusal: ReadRefusal | null = null, damage: ReadDamage | null = null) {
    super(`workbook read failed: ${code}`, { cause });
    this.code = code;
    this.refusal = refusal;
    this.damage = damage;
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
const FLAT_ODS = /<(?:[\w.-]+:)?document\b[^>]*urn:oasis:names:tc:opendocument:xmlns:office:1\.0/;
const HTML_TABLE = /<(?:html|table|body|head)\b/i;

/** Whether the bytes are a workbook or text the page splits itself. */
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

type Xlsx = typeof import("@e965/xlsx");

/**
 * Reads a spreadsheet file, of a workbook its sheet `sheetIndex` (its other sheets come back by
 * name, marked unread); throws `WorkbookReadError` for a file that cannot be read.
 */
export async function readSpreadsheet(bytes: Uint8Array, fileName: string, sheetIndex = 0): Promise<ImportedWorkbook> {
  try {
    if (bytes.length > MAX_FILE_BYTES) throw new ReadRefused({ kind: "file", size: bytes.length, limit: MAX_FILE_BYTES });
    if (workbookKind(bytes) === "text") return readTextSpreadsheet(bytes, fileName);
    return await readWorkbook(bytes, sheetIndex);
  } catch (error) {
    if (error instanceof ReadRefused) throw new WorkbookReadError("too-large", error, error.refusal);
    if (error instanceof EntryDamaged) throw new WorkbookReadError("unreadable", error, null, { part: error.part, reason: error.reason });
    if (error instanceof ZipDamaged) throw new WorkbookReadError("unreadable", error, null, { part: "", reason: "directory" });
    throw error;
  }
}

/** The bytes in chunks, as a part inflates: a flat document is read as a stream all the same. */
function* chunksOf(bytes: Uint8Array): Generator<Uint8Array> {
  for (let at = 0; at < bytes.length; at += 64 * 1024) yield bytes.subarray(at, at + 64 * 1024);
}

async function readWorkbook(bytes: Uint8Array, sheetIndex: number): Promise<ImportedWorkbook> {
  if (startsWith(bytes, ZIP_LOCAL_FILE) || startsWith(bytes, ZIP_EMPTY)) return readZipWorkbook(bytes, sheetIndex);
  const head = decodeSpreadsheetText(bytes.subarray(0, 4096));
  if (FLAT_ODS.test(head)) return nonEmpty(readOdsContent(chunksOf(bytes), "content", sheetIndex));
  if (!startsWith(bytes, COMPOUND_DOCUMENT) && HTML_TABLE.test(head) && !/<\?mso-application|urn:schemas-microsoft-com:office:spreadsheet/i.test(head)) {
    const html = boundHtmlTable(decodeSpreadsheetText(bytes));
    return readWithLibrary(new TextEncoder().encode(html), sheetIndex);
  }
  return readWithLibrary(bytes, sheetIndex);
}

/** The library answers some non-spreadsheets (a lone HTML comment) with a workbook of no sheets. */
function nonEmpty(book: ImportedWorkbook): ImportedWorkbook {
  if (book.sheets.length === 0) throw new WorkbookReadError("unreadable", new Error("the file holds no sheets"));
  return book;
}

const keyOf = (name: string) => name.toLowerCase();

async function readZipWorkbook(bytes: Uint8Array, sheetIndex: number): Promise<ImportedWorkbook> {
  const entries = zipEntries(bytes);
  const byKey = new Map(entries.map((entry) => [keyOf(entry.name), entry]));
  const content = byKey.get("content.xml");
  if (content && (byKey.has("meta-inf/manifest.xml") || byKey.has("mimetype"))) {
    return nonEmpty(await readOdsContentOffPage(bytes, content, sheetIndex, MAX_STREAMED_BYTES));
  }
  const parts = new XlsxParts(bytes, entries);
  const frame = readXlsxFrame(parts);
  if (frame && !frame.binary) {
    const XLSX = await import("@e965/xlsx");
    return nonEmpty(readXlsxBook(bytes, frame, sheetIndex, formatLibrary(XLSX)));
  }
  // Anything else (a binary workbook, a zip of other things) is the library's to read, once every
  // entry was found whole and within the bound.
  let total = 0;
  for (const entry of entries) {
    total += entry.size;
    if (entry.size > MAX_PART_BYTES || total > 2 * MAX_PART_BYTES) throw new ReadRefused({ kind: "part", part: entry.name, limit: MAX_PART_BYTES });
    entryBytes(bytes, entry, MAX_PART_BYTES);
  }
  return readWithLibrary(bytes, sheetIndex);
}

/** The library's formatter, each format's date test made once: a sheet has a few formats and many cells. */
function formatLibrary(XLSX: Xlsx): FormatLibrary {
  const formats = XLSX.SSF as NumberFormats & { get_table(): Record<number, string> };
  const known = new Map<string, boolean>();
  return {
    table: formats.get_table(),
    is_date(format) {
      let isDate = known.get(format);
      if (isDate === undefined) known.set(format, (isDate = formats.is_date(format)));
      return isDate;
    },
    format: (format, value) => formats.format(format, value),
  };
}

/** A workbook the library reads whole: an old binary .xls, XLSB, Excel's 2003 XML, a bounded HTML table. */
async function readWithLibrary(bytes: Uint8Array, sheetIndex: number): Promise<ImportedWorkbook> {
  const XLSX = await import("@e965/xlsx");
  let book: import("@e965/xlsx").WorkBook;
  try {
    book = XLSX.read(bytes, { ...WORKBOOK_READ_OPTIONS, sheets: sheetIndex });
  } catch (error) {
    throw new WorkbookReadError(/password/i.test(failureMessage(error)) ? "encrypted" : "unreadable", error);
  }
  if (book.SheetNames.length === 0) throw new WorkbookReadError("unreadable", new Error("the file holds no sheets"));
  const date1904 = isDate1904(book.Workbook?.WBProps?.date1904);
  const formats = formatLibrary(XLSX);
  const issues: WorkbookIssue[] = [];
  const sheets = book.SheetNames.map((name, index): ImportedSheet => {
    if (index !== sheetIndex) return { name, cells: [], unread: true };
    const sheet = book.Sheets[name];
    const data = (sheet?.["!data"] ?? []) as Parameters<typeof sheetFromWorkbook>[1];
    const converted = sheetFromWorkbook(name, data, date1904, formats, { spannedLastRow: spannedLastRow(XLSX, sheet) });
    issues.push(...converted.issues);
    return converted.sheet;
  });
  return { sheets, issues };
}

/** The last row a sheet spans by its own dimension, when the reader built fewer rows than that. */
function spannedLastRow(XLSX: Xlsx, sheet: import("@e965/xlsx").WorkSheet | undefined): number | undefined {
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
  if (error instanceof FileTooLarge) return { kind: "file", size: error.size, limit: error.limit };
  if (error instanceof ReadRefused) return error.refusal;
  return null;
}

/**
 * The message for a failed read: a password gets its own advice, a file past the limits says which
 * cell or part, a damaged part which part and how, every other failure (not a spreadsheet, anything
 * unexpected) the general advice.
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
  if (refusal?.kind === "part") {
    return { title: "source.readFailed.tooLarge.title", body: "source.readFailed.tooLarge.part", values: { limit: megabytes(refusal.limit) } };
  }
  if (refusal?.kind === "file") {
    return { title: "source.readFailed.tooLarge.title", body: "source.readFailed.tooLarge.file", values: { size: megabytes(refusal.size), limit: megabytes(refusal.limit) } };
  }
  if (refusal?.kind === "spans") {
    return { title: "source.readFailed.tooLarge.title", body: "source.readFailed.tooLarge.spans", values: { limit: isolated(refusal.limit.toLocaleString("en-US")) } };
  }
  const damage = isWorkbookReadError(error) ? error.damage : null;
  if (damage) {
    return { title: "source.readFailed.unreadable.title", body: `source.readFailed.damaged.${damage.reason}`, values: { part: isolated(damage.part) } };
  }
  const key = isWorkbookReadError(error) && error.code === "encrypted" ? "encrypted" : "unreadable";
  return { title: `source.readFailed.${key}.title`, body: `source.readFailed.${key}.body` };
}
