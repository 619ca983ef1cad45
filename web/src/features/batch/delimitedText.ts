/** Delimited text (CSV, tab- or semicolon-separated, pasted rows) split into a sheet of text cells. */
import { MAX_CELL_CHARS, MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused, SheetBudget } from "./readLimits";
import { cellRef, textCell, trimSheet, withoutControlCharacters, type ImportedSheet, type ImportedWorkbook, type SheetCell, type WorkbookIssue } from "./sheet";
import { lastPathPart } from "@/app/platform/path";

export type Delimiter = "\t" | ";" | ",";

const QUOTE = 34; // "
const CR = 13;
const LF = 10;
const BLANK = /^\s*$/;

/**
 * Splits text into rows of fields. A double quote opens a quoted field only at the start of a field
 * (white space before it is dropped); inside quotes a doubled quote is one quote and delimiters and
 * line breaks are text. With `rowLimit`, reading stops once that many rows are complete.
 */
export function parseDelimitedText(text: string, delimiter: string, rowLimit?: number): string[][] {
  return splitDelimited(text, delimiter, { rowLimit, toField: (field) => field }).rows;
}

export interface SplitOptions<T> {
  /** Reading stops once that many rows are complete. */
  rowLimit?: number | undefined;
  /** Each field as it is read, with its column and row: rows of cells are made in one pass. */
  toField(field: string, column: number, row: number): T;
  /** Fields from this column on are not kept; each goes to `onDropped` instead. */
  columnLimit?: number;
  onDropped?(field: string): void;
  /** A complete row before it is kept; false stops the reading there, without it. */
  onRow?(row: T[], index: number): boolean;
}

export interface Split<T> {
  rows: T[][];
  /** Where the reading stopped: the text's length when it was read to its end. */
  end: number;
}

/** `parseDelimitedText` with the fields made and counted as they come. */
export function splitDelimited<T>(text: string, delimiter: string, options: SplitOptions<T>): Split<T> {
  const { toField, onRow, onDropped } = options;
  const columnLimit = options.columnLimit ?? Number.POSITIVE_INFINITY;
  const rows: T[][] = [];
  const delim = delimiter.charCodeAt(0);
  let row: T[] = [];
  let column = 0;
  let field = "";
  let inQuotes = false;
  // Ordinary characters are copied in runs: [runStart, i) is still to be appended to `field`.
  let runStart = 0;
  const limit = options.rowLimit ?? Number.POSITIVE_INFINITY;
  if (limit <= 0) return { rows, end: 0 };
  const pushField = (value: string) => {
    if (column < columnLimit) row.push(toField(value, column, rows.length));
    else onDropped?.(value);
    column++;
  };
  // Where the row being read began, and where reading stopped.
  let rowBegin = 0;
  let stoppedAt = -1;
  /** Ends the row; `next` is where the following one begins. False when reading stops. */
  const endRow = (next: number): boolean => {
    if (onRow && !onRow(row, rows.length)) {
      stoppedAt = rowBegin;
      return false;
    }
    rows.push(row);
    row = [];
    column = 0;
    rowBegin = next;
    if (rows.length >= limit) {
      stoppedAt = next;
      return false;
    }
    return true;
  };
  let i = 0;
  const n = text.length;
  // A row without a quote is cut at its delimiters by the engine's own search rather than read
  // character by character: nearly every row of a large export is one. The next of each character
  // is kept, and looked for again only once passed, so the text is searched once for each.
  const delimText = String.fromCharCode(delim);
  const cutByRows = delimText === delimiter.charAt(0) && delim !== QUOTE && delim !== CR && delim !== LF;
  const next = (char: string, from: number) => {
    const at = text.indexOf(char, from);
    return at < 0 ? n : at;
  };
  let nextLf = -1;
  let nextCr = -1;
  let nextQuote = -1;
  let nextDelim = -1;
  while (i < n) {
    if (cutByRows && !inQuotes && column === 0 && field === "" && runStart === i) {
      if (nextLf < i) nextLf = next("\n", i);
      if (nextCr < i) nextCr = next("\r", i);
      if (nextQuote < i) nextQuote = next('"', i);
      const end = nextLf < nextCr ? nextLf : nextCr;
      // The last line, without a break after it, is left to the reading below.
      if (end < n && nextQuote > end) {
        let start = i;
        for (;;) {
          if (nextDelim < start) nextDelim = next(delimText, start);
          if (nextDelim >= end) break;
          pushField(text.slice(start, nextDelim));
          start = nextDelim + 1;
        }
        pushField(text.slice(start, end));
        i = end + (text.charCodeAt(end) === CR && text.charCodeAt(end + 1) === LF ? 2 : 1);
        runStart = i;
        if (!endRow(i)) return { rows, end: stoppedAt };
        continue;
      }
    }
    const code = text.charCodeAt(i);
    if (inQuotes) {
      if (code !== QUOTE) {
        i++;
        continue;
      }
      field += text.slice(runStart, i);
      if (text.charCodeAt(i + 1) === QUOTE) {
        field += '"';
        i += 2;
      } else {
        inQuotes = false;
        i++;
      }
      runStart = i;
      continue;
    }
    if (code === QUOTE) {
      field += text.slice(runStart, i);
      runStart = i;
      if (BLANK.test(field)) {
        field = "";
        inQuotes = true;
        runStart = i + 1;
      }
      i++;
      continue;
    }
    if (code === delim) {
      pushField(field + text.slice(runStart, i));
      field = "";
      i++;
      runStart = i;
      continue;
    }
    if (code === CR || code === LF) {
      pushField(field + text.slice(runStart, i));
      field = "";
      i += code === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
      runStart = i;
      if (!endRow(i)) return { rows, end: stoppedAt };
      continue;
    }
    i++;
  }
  field += text.slice(runStart, n);
  if (field !== "" || column > 0) {
    pushField(field);
    if (!endRow(n)) return { rows, end: stoppedAt };
  }
  return { rows, end: n };
}

const SNIFF_CHARS = 65_536;
const SNIFF_PARSED_ROWS = 40;
const SNIFF_KEPT_ROWS = 20;
const CANDIDATES: readonly Delimiter[] = ["\t", ";", ","];

/**
 * The delimiter that splits the first rows most consistently into at least two fields: a tab
 * paste whose cells hold commas stays split by tab, and text with one field per row gets ",".
 */
export function sniffDelimiter(text: string): Delimiter {
  const head = text.slice(0, SNIFF_CHARS);
  let best: Delimiter = ",";
  let bestScore = Number.NEGATIVE_INFINITY;
  for (const candidate of CANDIDATES) {
    const rows = parseDelimitedText(head, candidate, SNIFF_PARSED_ROWS)
      .filter((fields) => fields.some((field) => !BLANK.test(field)))
      .slice(0, SNIFF_KEPT_ROWS);
    if (rows.length === 0) continue;
    const counts = new Map<number, number>();
    for (const fields of rows) counts.set(fields.length, (counts.get(fields.length) ?? 0) + 1);
    let mode = 0;
    let modeRows = 0;
    for (const [fieldCount, rowCount] of counts) {
      if (rowCount > modeRows || (rowCount === modeRows && fieldCount > mode)) {
        mode = fieldCount;
        modeRows = rowCount;
      }
    }
    if (mode < 2) continue;
    const score = (modeRows / rows.length) * 1000 + mode;
    if (score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

/** The file name without its folder and its last extension; ".csv" alone keeps its dot. */
export function sheetNameOfFile(fileName: string): string {
  const base = lastPathPart(fileName);
  const dot = base.lastIndexOf(".");
  return dot > 0 ? base.slice(0, dot) : base;
}

/** How many different texts a column shares its cells among before it stops looking. */
const SHARED_CELLS_PER_COLUMN = 65_536;

/**
 * Fields to cells, one cell per different text of a column: a column of 200,000 dates, payees or
 * amounts repeats a few thousand texts, and each is kept once rather than once per row. A column
 * of texts that do not repeat (invoice numbers) stops looking once it has passed the limit, and
 * makes a cell per field from there on. A field longer than a cell can be refuses the text.
 */
function sharedFieldCells(sheetName: string): (field: string, column: number, row: number) => SheetCell {
  const columns: Array<Map<string, SheetCell> | null | undefined> = [];
  const fieldCell = (field: string, column: number, row: number): SheetCell => {
    // A field too long is refused before anything is made of it: a payee of 9 MiB is not copied.
    if (field.length > MAX_CELL_CHARS && keptLength(field) > MAX_CELL_CHARS) {
      throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellRef(row, column), limit: MAX_CELL_CHARS });
    }
    return textCell(withoutControlCharacters(field));
  };
  return (field, column, row) => {
    let known = columns[column];
    if (known === null) return fieldCell(field, column, row);
    if (known === undefined) columns[column] = known = new Map();
    let cell = known.get(field);
    if (cell === undefined) {
      cell = fieldCell(field, column, row);
      if (known.size < SHARED_CELLS_PER_COLUMN) known.set(field, cell);
      else columns[column] = null;
    }
    return cell;
  };
}

const HOLDS_SOMETHING = /[^\s"]/;
/** Whether the text from `from` on holds more than delimiters, quotes and white space. */
function holdsSomethingFrom(text: string, from: number, delimiter: string): boolean {
  const pattern = new RegExp(`[^\\s"${delimiter === "\t" ? "" : delimiter}]`, "g");
  pattern.lastIndex = from;
  return pattern.test(text);
}

/** What `String.prototype.trim` takes for white space. */
function isWhite(code: number): boolean {
  return (
    (code >= 9 && code <= 13) ||
    code === 32 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

const isControl = (code: number) => code <= 8 || (code >= 14 && code <= 31) || (code >= 127 && code <= 159);

/** The characters a field keeps once trimmed and rid of control characters, counted in place. */
function keptLength(field: string): number {
  let start = 0;
  let end = field.length;
  while (start < end && isWhite(field.charCodeAt(start))) start++;
  while (end > start && isWhite(field.charCodeAt(end - 1))) end--;
  let kept = end - start;
  for (let i = start; i < end && kept > MAX_CELL_CHARS; i++) if (isControl(field.charCodeAt(i))) kept--;
  return kept;
}

/**
 * One sheet of text cells (never numbers: amounts and dates are read from text later), within the
 * rows, columns, cells and characters a sheet keeps; a "sheet-truncated" issue says when anything
 * past them was left out.
 */
export function textWorkbook(text: string, name: string): ImportedWorkbook {
  const body = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const delimiter = sniffDelimiter(body);
  const budget = new SheetBudget();
  let dropped = false;
  // The first row not read because the sheet's cells or characters ran out.
  let cutAt: number | null = null;
  const split = splitDelimited(body, delimiter, {
    rowLimit: MAX_SHEET_ROWS,
    columnLimit: MAX_SHEET_COLS,
    toField: sharedFieldCells(name),
    onDropped: (field) => {
      if (!dropped && HOLDS_SOMETHING.test(field)) dropped = true;
    },
    onRow: (cells, index) => {
      let filled = 0;
      let chars = 0;
      for (const cell of cells) {
        if (cell.kind !== "text") continue;
        filled++;
        chars += cell.text.length;
      }
      if (budget.takeRow(filled, chars)) return true;
      cutAt = index;
      return false;
    },
  });
  // Rows after the last one kept count only when they hold more than delimiters and white space.
  const rest = holdsSomethingFrom(body, split.end, delimiter);
  const sheet: ImportedSheet = { name, cells: trimSheet(split.rows) };
  const issues: WorkbookIssue[] = dropped || rest ? [{ code: "sheet-truncated", sheet: name, rows: cutAt ?? MAX_SHEET_ROWS, cols: MAX_SHEET_COLS }] : [];
  return { sheets: [sheet], issues };
}

/** One sheet of text cells, what was left out past the limits unsaid (`textWorkbook` says it). */
export function textSheet(text: string, name: string): ImportedSheet {
  return textWorkbook(text, name).sheets[0]!;
}

export const PASTED_SHEET_NAME = "Pasted";

/** Rows pasted from a spreadsheet program. */
export function readPastedText(text: string): ImportedSheet {
  return textSheet(text, PASTED_SHEET_NAME);
}
