/**
 * The cells of a read spreadsheet: every sheet is a rectangular grid of typed cells, nothing
 * interpreted yet. Amounts and dates are read from these cells later, against a column mapping.
 */
import { excelSerialToIso, numberToDecimalText } from "./excelValues";
import { CUT_CAUSES, type CutCause } from "./readLimits";

export interface EmptyCell {
  readonly kind: "empty";
}
export interface TextCell {
  readonly kind: "text";
  /** Trimmed, never empty. */
  readonly text: string;
}
export interface NumberCell {
  readonly kind: "number";
  /** A finite number; an Excel day serial when `isDate`. */
  readonly value: number;
  readonly isDate: boolean;
  /** The text the spreadsheet shows for a number that is not a date, trimmed, when it has one. */
  readonly display?: string;
}
export interface BoolCell {
  readonly kind: "bool";
  readonly value: boolean;
}
export type CellErrorCode = "formula-no-cache" | "excel-error";
export interface ErrorCell {
  readonly kind: "error";
  readonly message: string;
  readonly code: CellErrorCode;
}
export type SheetCell = EmptyCell | TextCell | NumberCell | BoolCell | ErrorCell;

export interface ImportedSheet {
  name: string;
  /** Rows of equal width. */
  cells: SheetCell[][];
  /** A sheet of the workbook not read yet: a sheet is read only when it is chosen. */
  unread?: true;
}

export type WorkbookIssue =
  | { code: "formula-no-cache"; sheet: string; cells: string[] }
  /**
   * Something past the limits was dropped: `cut` says what (rows past the 50,000th, columns past
   * the 256th, cells or characters past a sheet's), and the sheet was read within its first `rows`
   * rows (50,000, fewer where its cells or characters ran out first).
   */
  | { code: "sheet-truncated"; sheet: string; rows: number; cut: CutCause[] };

export interface ImportedWorkbook {
  /** In the file's order, hidden sheets included. */
  sheets: ImportedSheet[];
  issues: WorkbookIssue[];
}

/** The notice of a sheet cut by `cut`, read within its first `rows` rows. */
export function truncationIssue(sheet: string, rows: number, cut: ReadonlySet<CutCause>): WorkbookIssue {
  return { code: "sheet-truncated", sheet, rows, cut: CUT_CAUSES.filter((cause) => cut.has(cause)) };
}

/** The one empty cell every empty position shares, so padding a wide sheet costs no objects. */
export const EMPTY_CELL: EmptyCell = Object.freeze({ kind: "empty" });

export const FORMULA_NO_CACHE_MESSAGE = "formula without cached value — open and save the file in Excel";

// Control characters other than tab and line breaks: never meant as text (a NUL is what is left of a
// file saved in another encoding), invisible on screen and on the cheque, and stored inside a payee
// they would keep it from matching the same name typed by hand.
const CONTROL_CHARACTERS = /[\u0000-\u0008\u000E-\u001F\u007F-\u009F]/g;
// Vertical tab and form feed stand for line breaks in some exports: they part words.
const BREAKS_AS_CONTROLS = /[\u000B\u000C]/g;
// Either of the two, looked for once: almost no text holds one.
const ANY_CONTROL = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/;

/** A cell's text without control characters; tab and line breaks stay. Every reader's cells go through it. */
export function withoutControlCharacters(text: string): string {
  if (!ANY_CONTROL.test(text)) return text;
  return text.replace(BREAKS_AS_CONTROLS, " ").replace(CONTROL_CHARACTERS, "");
}

/**
 * The text in a buffer of its own. A text cut from a part as it streams shares the buffer of the
 * piece it came from, and half a million kept cells would keep every piece of a 60 MB part alive;
 * joining it to a character and cutting that off again makes a string of its own in both engines.
 * Only a single character is left as it is: the page's engine (JavaScriptCore) copies a cut text
 * only when it fits in the place of a pointer, 8 Latin characters but 4 Arabic ones, so a project
 * name of six Arabic letters kept every piece of its sheet alive, some 120 MiB for a 60 MB part.
 */
export function detachedText(text: string): string {
  return text.length < 2 ? text : `${text} `.slice(0, -1);
}

export function textCell(text: string): SheetCell {
  const trimmed = text.trim();
  return trimmed === "" ? EMPTY_CELL : { kind: "text", text: trimmed };
}

const NOT_BLANK = /\S/;

export function isEmptyCell(cell: SheetCell | null | undefined): boolean {
  if (!cell || cell.kind === "empty") return true;
  if (cell.kind !== "text") return false;
  // A text read from a sheet starts with what it holds: a first character that is plainly not
  // white space answers at once, for the hundreds of thousands of cells a large sheet is scanned by.
  const first = cell.text.charCodeAt(0);
  if (first > 32 && first < 127) return false;
  // Stops at the first letter, so tables of long texts are scanned without copying them.
  return !NOT_BLANK.test(cell.text);
}

/**
 * Drops trailing rows and columns that hold nothing and pads every row with the shared empty cell
 * to one width. Rows may be sparse (holes count as empty). The rows are handed over: one already
 * of the width with every cell in place is kept as it is, not copied.
 */
export function trimSheet(rows: ReadonlyArray<Array<SheetCell | null | undefined> | null | undefined>): SheetCell[][] {
  let height = 0;
  let width = 0;
  for (let r = 0; r < rows.length; r++) {
    const row = rows[r];
    if (!row) continue;
    for (let c = row.length - 1; c >= 0; c--) {
      if (!isEmptyCell(row[c])) {
        height = r + 1;
        if (c + 1 > width) width = c + 1;
        break;
      }
    }
  }
  const out: SheetCell[][] = new Array<SheetCell[]>(height);
  for (let r = 0; r < height; r++) {
    const row = rows[r];
    if (row && row.length === width && inPlace(row)) {
      out[r] = row as SheetCell[];
      continue;
    }
    const cells = new Array<SheetCell>(width);
    for (let c = 0; c < width; c++) {
      const cell = row?.[c];
      cells[c] = cell && !isEmptyCell(cell) ? cell : EMPTY_CELL;
    }
    out[r] = cells;
  }
  return out;
}

/** Every cell there, and an empty one only as the shared empty cell. */
function inPlace(row: ReadonlyArray<SheetCell | null | undefined>): boolean {
  for (let c = 0; c < row.length; c++) {
    const cell = row[c];
    if (!cell || (cell !== EMPTY_CELL && isEmptyCell(cell))) return false;
  }
  return true;
}

/** Column letters of a zero-based column: A to Z, then AA, AB ... (bijective base 26). */
export function columnLetters(col: number): string {
  let n = Math.floor(col) + 1;
  let letters = "";
  while (n > 0) {
    const rest = (n - 1) % 26;
    letters = String.fromCharCode(65 + rest) + letters;
    n = Math.floor((n - 1) / 26);
  }
  return letters;
}

/** The zero-based column of column letters (any case), or null. */
export function columnIndex(letters: string): number | null {
  if (!/^[A-Za-z]+$/.test(letters)) return null;
  let n = 0;
  for (const ch of letters.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

/** The row issue an error cell gives, whatever its column is read as. */
export function errorCellIssue(cell: ErrorCell): "formula-no-cache" | "cell-error" {
  return cell.code === "formula-no-cache" ? "formula-no-cache" : "cell-error";
}

/** The A1 reference of a zero-based row and column. */
export function cellRef(row: number, col: number): string {
  return `${columnLetters(col)}${row + 1}`;
}

/** The text shown for a cell in lists and headers. */
export function cellText(cell: SheetCell | null | undefined): string {
  if (!cell) return "";
  switch (cell.kind) {
    case "text":
      return cell.text.trim();
    case "number":
      return (cell.isDate ? excelSerialToIso(cell.value) : numberToDecimalText(cell.value)) ?? "";
    case "bool":
      return cell.value ? "TRUE" : "FALSE";
    default:
      return "";
  }
}
