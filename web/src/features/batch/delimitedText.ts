/** Delimited text (CSV, tab- or semicolon-separated, pasted rows) split into a sheet of text cells. */
import { textCell, trimSheet, type ImportedSheet, type SheetCell } from "./sheet";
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
export function parseDelimitedText(text: string, delimiter: string, rowLimit?: number): string[][];
/**
 * Each field goes through `toField` with its column as its row is read: rows of cells are made in
 * one pass.
 */
export function parseDelimitedText<T>(text: string, delimiter: string, rowLimit: number | undefined, toField: (field: string, column: number) => T): T[][];
export function parseDelimitedText<T>(text: string, delimiter: string, rowLimit?: number, toField?: (field: string, column: number) => T): T[][] {
  const asField = toField ?? ((field: string) => field as T);
  const rows: T[][] = [];
  const delim = delimiter.charCodeAt(0);
  let row: T[] = [];
  let field = "";
  let inQuotes = false;
  // Ordinary characters are copied in runs: [runStart, i) is still to be appended to `field`.
  let runStart = 0;
  const limit = rowLimit ?? Number.POSITIVE_INFINITY;
  if (limit <= 0) return rows;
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
    if (cutByRows && !inQuotes && row.length === 0 && field === "" && runStart === i) {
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
          row.push(asField(text.slice(start, nextDelim), row.length));
          start = nextDelim + 1;
        }
        row.push(asField(text.slice(start, end), row.length));
        rows.push(row);
        row = [];
        i = end + (text.charCodeAt(end) === CR && text.charCodeAt(end + 1) === LF ? 2 : 1);
        runStart = i;
        if (rows.length >= limit) return rows;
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
      row.push(asField(field + text.slice(runStart, i), row.length));
      field = "";
      i++;
      runStart = i;
      continue;
    }
    if (code === CR || code === LF) {
      row.push(asField(field + text.slice(runStart, i), row.length));
      rows.push(row);
      row = [];
      field = "";
      i += code === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
      runStart = i;
      if (rows.length >= limit) return rows;
      continue;
    }
    i++;
  }
  field += text.slice(runStart, n);
  if (field !== "" || row.length > 0) {
    row.push(asField(field, row.length));
    rows.push(row);
  }
  return rows;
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

// Control characters other than tab and line breaks: never meant as text (a NUL is what is left of a
// file saved in another encoding), invisible on screen and on the cheque, and stored inside a payee
// they would keep it from matching the same name typed by hand.
const CONTROL_CHARACTERS = /[\u0000-\u0008\u000E-\u001F\u007F-\u009F]/g;
// Vertical tab and form feed stand for line breaks in some exports: they part words.
const BREAKS_AS_CONTROLS = /[\u000B\u000C]/g;
// Either of the two, looked for once: almost no field holds one.
const ANY_CONTROL = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/;

/** A field's text without control characters; tab and line breaks stay. */
export function withoutControlCharacters(text: string): string {
  if (!ANY_CONTROL.test(text)) return text;
  return text.replace(BREAKS_AS_CONTROLS, " ").replace(CONTROL_CHARACTERS, "");
}

const fieldCell = (field: string): SheetCell => textCell(withoutControlCharacters(field));

/** How many different texts a column shares its cells among before it stops looking. */
const SHARED_CELLS_PER_COLUMN = 65_536;

/**
 * Fields to cells, one cell per different text of a column: a column of 200,000 dates, payees or
 * amounts repeats a few thousand texts, and each is kept once rather than once per row. A column
 * of texts that do not repeat (invoice numbers) stops looking once it has passed the limit, and
 * makes a cell per field from there on.
 */
function sharedFieldCells(): (field: string, column: number) => SheetCell {
  const columns: Array<Map<string, SheetCell> | null | undefined> = [];
  return (field, column) => {
    let known = columns[column];
    if (known === null) return fieldCell(field);
    if (known === undefined) columns[column] = known = new Map();
    let cell = known.get(field);
    if (cell === undefined) {
      cell = fieldCell(field);
      if (known.size < SHARED_CELLS_PER_COLUMN) known.set(field, cell);
      else columns[column] = null;
    }
    return cell;
  };
}

/** One sheet of text cells (never numbers: amounts and dates are read from text later). */
export function textSheet(text: string, name: string): ImportedSheet {
  const body = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  return { name, cells: trimSheet(parseDelimitedText(body, sniffDelimiter(body), undefined, sharedFieldCells())) };
}

export const PASTED_SHEET_NAME = "Pasted";

/** Rows pasted from a spreadsheet program. */
export function readPastedText(text: string): ImportedSheet {
  return textSheet(text, PASTED_SHEET_NAME);
}
