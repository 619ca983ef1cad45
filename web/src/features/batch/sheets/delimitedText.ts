/** Delimited text (CSV, tab- or semicolon-separated, pasted rows) split into a sheet of text cells. */
import { MAX_CELL_CHARS, MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused, SheetBudget, type CutCause } from "./readLimits";
import { cellRef, textCell, trimSheet, truncationIssue, withoutControlCharacters, type ImportedSheet, type ImportedWorkbook, type SheetCell } from "./sheet";
import { lastPathPart } from "@/app/platform/path";

export type Delimiter = "\t" | ";" | ",";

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
  /** Fields from this column on are not kept; whether any held something is `dropped`. */
  columnLimit?: number;
  /** A complete row before it is kept; false stops the reading there, without it. */
  onRow?(row: T[], index: number): boolean;
  /**
   * A field grown past `chars` characters is handed here while it is still being read, to be
   * refused (thrown) or answered with what of it to keep: a field of 500 MB is never held.
   */
  longField?: { chars: number; keep(field: string, column: number, row: number): string };
}

export interface Split<T> {
  rows: T[][];
  /** Where the reading stopped: the text's length when it was read to its end. */
  end: number;
}

/** `parseDelimitedText` with the fields made and counted as they come. */
export function splitDelimited<T>(text: string, delimiter: string, options: SplitOptions<T>): Split<T> {
  const splitter = new DelimitedSplitter(delimiter, options);
  splitter.push(text);
  splitter.end();
  return { rows: splitter.rows, end: splitter.stopped ? splitter.stoppedAt : text.length };
}

const SOMETHING = /[^\s"]/;

/**
 * Splits delimited text handed in pieces as it is decoded: the state between pieces is the row
 * and field being read, so a row or field may run across any number of pieces. Fields past the
 * column limit are passed over without being gathered.
 */
export class DelimitedSplitter<T> {
  readonly rows: T[][] = [];
  /** Reading stopped (a limit), at `stoppedAt` characters into the text. */
  stopped = false;
  stoppedAt = 0;
  /** A field past the column limit held more than white space and quotes. */
  dropped = false;

  private row: T[] = [];
  private column = 0;
  private field = "";
  private blank = true;
  private inQuotes = false;
  /** A quote inside quotes that ended a piece: whether it is doubled waits for the next one. */
  private carry = "";
  /** The last piece ended with a CR: an LF beginning the next one belongs to it. */
  private skipLf = false;
  /** Characters of the pieces before the current one. */
  private offset = 0;
  private rowBegin = 0;
  private readonly special: RegExp;
  private readonly delim: string;
  private readonly rowLimit: number;
  private readonly columnLimit: number;

  constructor(
    delimiter: string,
    private readonly options: SplitOptions<T>,
  ) {
    this.delim = delimiter.charAt(0);
    const escaped = this.delim.replace(/[\\\]^-]/g, "\\$&");
    this.special = new RegExp(`["\\r\\n${escaped}]`, "g");
    this.rowLimit = options.rowLimit ?? Number.POSITIVE_INFINITY;
    this.columnLimit = options.columnLimit ?? Number.POSITIVE_INFINITY;
    if (this.rowLimit <= 0) this.stop(0);
  }

  /** Reads the next piece; false once reading stopped. */
  push(piece: string): boolean {
    if (this.stopped) return false;
    const text = this.carry + piece;
    const base = this.offset - this.carry.length;
    this.carry = "";
    this.read(text, base, false);
    this.offset += piece.length;
    return !this.stopped;
  }

  /** The text ended: the last row, without a line break after it, is read. */
  end(): void {
    if (this.stopped) return;
    const text = this.carry;
    this.carry = "";
    this.read(text, this.offset - text.length, true);
    if (this.stopped) return;
    if (this.field !== "" || this.column > 0) {
      this.pushField();
      this.endRow(this.offset);
    }
  }

  private stop(at: number): void {
    this.stopped = true;
    this.stoppedAt = at;
  }

  private append(text: string, from: number, to: number): void {
    if (from >= to) return;
    if (this.column >= this.columnLimit) {
      if (!this.dropped && SOMETHING.test(text.slice(from, to))) this.dropped = true;
      return;
    }
    const part = text.slice(from, to);
    if (this.blank && /\S/.test(part)) this.blank = false;
    this.field += part;
    const long = this.options.longField;
    if (long && this.field.length > long.chars) this.field = long.keep(this.field, this.column, this.rows.length);
  }

  private pushField(): void {
    if (this.column < this.columnLimit) this.row.push(this.options.toField(this.field, this.column, this.rows.length));
    this.column++;
    this.field = "";
    this.blank = true;
  }

  /** Ends the row; `next` is where the following one begins. False when reading stops. */
  private endRow(next: number): boolean {
    const { onRow } = this.options;
    if (onRow && !onRow(this.row, this.rows.length)) {
      this.stop(this.rowBegin);
      return false;
    }
    this.rows.push(this.row);
    this.row = [];
    this.column = 0;
    this.rowBegin = next;
    if (this.rows.length >= this.rowLimit) {
      this.stop(next);
      return false;
    }
    return true;
  }

  /** Whether a quote at `at` begins a field: only white space since the delimiter or line before it. */
  private opensField(text: string, at: number, from: number): boolean {
    for (let i = at - 1; i >= from; i--) {
      const code = text.charCodeAt(i);
      if (text[i] === this.delim || code === 10 || code === 13) return true;
      if (code !== 32 && code !== 9) return false;
    }
    return this.blank;
  }

  private read(text: string, base: number, final: boolean): void {
    const n = text.length;
    const special = this.special;
    let i = 0;
    if (this.skipLf) {
      this.skipLf = false;
      if (text.charCodeAt(0) === 10) {
        i = 1;
        this.rowBegin = base + 1;
      }
    }
    while (i < n) {
      if (this.inQuotes) {
        const quote = text.indexOf('"', i);
        if (quote < 0) {
          this.append(text, i, n);
          return;
        }
        this.append(text, i, quote);
        if (quote + 1 >= n && !final) {
          this.carry = '"';
          return;
        }
        if (text.charCodeAt(quote + 1) === 34) {
          this.append('"', 0, 1);
          i = quote + 2;
        } else {
          this.inQuotes = false;
          i = quote + 1;
        }
        continue;
      }
      if (this.column >= this.columnLimit && this.dropped) {
        // Past the kept columns, with something already dropped: only the row's end matters, and a
        // quote that opens a field (its line breaks are text).
        let at = i;
        let found = -1;
        while (at < n) {
          const lf = text.indexOf("\n", at);
          const cr = text.indexOf("\r", at);
          const quote = text.indexOf('"', at);
          const lineEnd = lf < 0 ? cr : cr < 0 ? lf : Math.min(lf, cr);
          if (quote >= 0 && (lineEnd < 0 || quote < lineEnd)) {
            if (this.opensField(text, quote, i)) {
              found = quote;
              break;
            }
            at = quote + 1;
            continue;
          }
          found = lineEnd;
          break;
        }
        if (found < 0) {
          // A trailing field's quote state is unknown until its start: nothing but the row's end is.
          this.blank = /^[\s]*$/.test(text.slice(Math.max(i, text.lastIndexOf(this.delim) + 1)));
          return;
        }
        const code = text.charCodeAt(found);
        if (code === 34) {
          this.inQuotes = true;
          this.blank = false;
          i = found + 1;
          continue;
        }
        i = found;
      }
      special.lastIndex = i;
      const match = special.exec(text);
      const at = match ? match.index : n;
      this.append(text, i, at);
      if (at >= n) return;
      const code = text.charCodeAt(at);
      if (code === 34) {
        if (this.blank) {
          this.field = "";
          this.inQuotes = true;
        } else this.append('"', 0, 1);
        i = at + 1;
        continue;
      }
      if (code !== 10 && code !== 13) {
        this.pushField();
        i = at + 1;
        continue;
      }
      this.pushField();
      if (code === 13 && at + 1 >= n && !final) {
        // A CR ends the piece: it ends the row, and an LF that begins the next piece goes with it.
        if (this.endRow(base + at + 1)) this.skipLf = true;
        return;
      }
      const next = at + (code === 13 && text.charCodeAt(at + 1) === 10 ? 2 : 1);
      if (!this.endRow(base + next)) return;
      i = next;
    }
  }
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

/** Characters a field is read to before it is looked at: a cell's longest text, with room for white space. */
const LONG_FIELD = 4 * MAX_CELL_CHARS;

/**
 * What of a long field is kept while it is read: refused once its text is past what a cell holds;
 * else its text with at most a cell's length of white space after it (more white space and then a
 * letter is too long all the same).
 */
function keepLongField(sheetName: string): (field: string, column: number, row: number) => string {
  return (field, column, row) => {
    if (keptLength(field) > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellRef(row, column), limit: MAX_CELL_CHARS });
    const kept = withoutControlCharacters(field).trimStart();
    const core = kept.trimEnd();
    return core + kept.slice(core.length, core.length + MAX_CELL_CHARS + 1);
  };
}

/**
 * One sheet of text cells (never numbers: amounts and dates are read from text later) from text
 * handed in pieces as it is decoded, within the rows, columns, cells and characters a sheet keeps;
 * a "sheet-truncated" issue says what was left out past them. Once the sheet is full, the rest of
 * the text is only looked at for whether it holds anything.
 */
export class TextSheetReader {
  private head = "";
  private splitter: DelimitedSplitter<SheetCell> | null = null;
  private delimiter: Delimiter = ",";
  private readonly budget = new SheetBudget();
  private cutAt: number | null = null;
  private rest = false;
  private started = false;
  private consumed = 0;

  constructor(private readonly name: string) {}

  /** Reads the next piece of text; false once nothing more is needed. */
  push(piece: string): boolean {
    if (!this.started) {
      this.started = true;
      if (piece.charCodeAt(0) === 0xfeff) piece = piece.slice(1);
    }
    if (!this.splitter) {
      this.head += piece;
      if (this.head.length < SNIFF_CHARS) return true;
      piece = this.head;
      this.head = "";
      this.start(piece);
    }
    return this.feed(piece);
  }

  /** The text ended: the sheet as read. */
  end(): ImportedWorkbook {
    if (!this.splitter) {
      const head = this.head;
      this.head = "";
      this.start(head);
      this.feed(head);
    }
    const splitter = this.splitter!;
    if (!this.rest && !this.budget.cause) splitter.end();
    const cut = new Set<CutCause>();
    if (splitter.dropped) cut.add("cols");
    if (this.budget.cause) cut.add(this.budget.cause);
    if (this.rest && !this.budget.cause) cut.add("rows");
    const sheet: ImportedSheet = { name: this.name, cells: trimSheet(splitter.rows) };
    return { sheets: [sheet], issues: cut.size > 0 ? [truncationIssue(this.name, this.cutAt ?? MAX_SHEET_ROWS, cut)] : [] };
  }

  private start(head: string): void {
    this.delimiter = sniffDelimiter(head);
    this.splitter = new DelimitedSplitter(this.delimiter, {
      rowLimit: MAX_SHEET_ROWS,
      columnLimit: MAX_SHEET_COLS,
      toField: sharedFieldCells(this.name),
      longField: { chars: LONG_FIELD, keep: keepLongField(this.name) },
      onRow: (cells, index) => {
        let filled = 0;
        let chars = 0;
        for (const cell of cells) {
          if (cell.kind !== "text") continue;
          filled++;
          chars += cell.text.length;
        }
        if (this.budget.takeRow(filled, chars)) return true;
        this.cutAt = index;
        return false;
      },
    });
  }

  private feed(piece: string): boolean {
    const splitter = this.splitter!;
    if (this.rest || this.budget.cause) return false;
    if (splitter.stopped) {
      // Rows after the last one kept count only when they hold more than delimiters and white space.
      this.rest = holdsSomethingFrom(piece, 0, this.delimiter);
      return !this.rest;
    }
    const before = this.consumed;
    this.consumed += piece.length;
    if (splitter.push(piece)) return true;
    if (this.budget.cause) return false;
    this.rest = holdsSomethingFrom(piece, Math.max(0, splitter.stoppedAt - before), this.delimiter);
    return !this.rest;
  }
}

/** One sheet of text cells from the whole text (pasted rows, a text already decoded). */
export function textWorkbook(text: string, name: string): ImportedWorkbook {
  const reader = new TextSheetReader(name);
  reader.push(text);
  return reader.end();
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
