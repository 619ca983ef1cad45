/**
 * One table of an OpenDocument spreadsheet read cell by cell as its content inflates (or, for a flat
 * document, as it is decoded): the program's cells made at once, repeats kept only up to the limits
 * (a cell may say it repeats across 16,384 columns of a row repeated a million times), and the
 * other tables read for their names alone.
 */
import { UNIX_EPOCH_SERIAL } from "./excelValues";
import { MAX_CELL_CHARS, MAX_SHEET_COLS, MAX_SHEET_ROWS, MAX_STREAMED_BYTES, ReadRefused, SheetBudget, type CutCause } from "./readLimits";
import {
  cellRef,
  detachedText,
  FORMULA_NO_CACHE_MESSAGE,
  trimSheet,
  truncationIssue,
  withoutControlCharacters,
  type ImportedSheet,
  type ImportedWorkbook,
  type SheetCell,
  type WorkbookIssue,
} from "./sheet";
import type { PartEnd } from "./partText";
import { attribute, localName, readXml, readXmlText, type XmlAttributes, type XmlHandler, type XmlReadOptions } from "./xmlReader";
import { ELEMENT_CHARS } from "./xlsxSheet";

const MS_PER_DAY = 86_400_000;
/** Attribute names as the OpenDocument writers prefix them, to their names without prefix. */
const ODS_NAMES = new Map(
  ["table:number-columns-repeated", "office:value-type", "office:value", "office:date-value", "office:time-value", "office:boolean-value", "office:string-value", "table:formula", "table:style-name"].map(
    (name) => [name, name.slice(name.indexOf(":") + 1)],
  ),
);
// LibreOffice's own second value type, which alone says a cell holds an error.
ODS_NAMES.set("calcext:value-type", "calcext-value-type");
/** Excel's phantom 29 February 1900: serials before it count it as if it had been. */
const PHANTOM_LEAP_DAY = 60;

const repeatOf = (attributes: XmlAttributes, name: string): number => {
  const value = Number(attribute(attributes, name) ?? 1);
  return Number.isInteger(value) && value > 1 ? value : 1;
};

/** The day serial of an ISO date or date-time: its day, whatever its time. */
function daySerial(iso: string): number | null {
  const match = /^\s*(-?\d{4,})-(\d\d)-(\d\d)/.exec(iso);
  if (!match) return null;
  const days = Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])) / MS_PER_DAY;
  if (!Number.isFinite(days)) return null;
  const serial = days + UNIX_EPOCH_SERIAL;
  return serial <= PHANTOM_LEAP_DAY ? serial - 1 : serial;
}

/** A duration ("PT12H30M00S") as a fraction of a day. */
function dayFraction(duration: string): number | null {
  const match = /^\s*(-)?P(?:(\d+)D)?T?(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?\s*$/.exec(duration);
  if (!match) return null;
  const [, minus, d = "0", h = "0", m = "0", s = "0"] = match;
  const days = Number(d) + Number(h) / 24 + Number(m) / 1440 + Number(s) / 86_400;
  return minus ? -days : days;
}

interface CellStart {
  type: string | null;
  value: string | null;
  dateValue: string | null;
  timeValue: string | null;
  booleanValue: string | null;
  stringValue: string | null;
  formula: boolean;
  error: boolean;
}

/** An OpenDocument cell to the program's cell; undefined when it holds nothing. */
function makeCell(start: CellStart, paragraphs: string | null): SheetCell | undefined {
  const shown = paragraphs === null ? "" : detachedText(withoutControlCharacters(paragraphs).trim());
  if (start.error) return { kind: "error", code: "excel-error", message: shown || "#ERROR" };
  switch (start.type) {
    case "float":
    case "percentage":
    case "currency": {
      const value = Number(start.value);
      if (start.value === null || !Number.isFinite(value)) return undefined;
      return shown === "" ? { kind: "number", value, isDate: false } : { kind: "number", value, isDate: false, display: shown };
    }
    case "date": {
      const serial = start.dateValue === null ? null : daySerial(start.dateValue);
      return serial === null ? undefined : { kind: "number", value: serial, isDate: true };
    }
    case "time": {
      const value = start.timeValue === null ? null : dayFraction(start.timeValue);
      if (value === null) return undefined;
      return shown === "" ? { kind: "number", value, isDate: false } : { kind: "number", value, isDate: false, display: shown };
    }
    case "boolean":
      return { kind: "bool", value: start.booleanValue === "true" || start.booleanValue === "1" };
    case "string": {
      const text = start.stringValue === null ? shown : detachedText(withoutControlCharacters(start.stringValue).trim());
      return text === "" ? undefined : { kind: "text", text };
    }
    default:
      if (shown !== "") return { kind: "text", text: shown };
      return start.formula ? { kind: "error", code: "formula-no-cache", message: FORMULA_NO_CACHE_MESSAGE } : undefined;
  }
}

/** Whether a cell past the limits would have held something, by its attributes alone. */
const holdsSomething = (start: CellStart) => start.type !== null || start.formula;

/**
 * Reads table `index` (0-based) of an OpenDocument content (`content.xml`, or a whole flat
 * document); the other tables come back by name, unread. Throws `ReadRefused` for a cell longer than
 * a cell can be or a content past the bytes read of a part.
 */
export function readOdsContent(chunks: Iterable<Uint8Array>, part: string, index: number): ImportedWorkbook {
  const reader = odsContentReader(part, index);
  return reader.finish(readXml(chunks, reader.handler, reader.options));
}

/** `readOdsContent` over the content's text as another thread decodes it (`partText`). */
export async function readOdsContentText(pieces: AsyncIterator<string, PartEnd>, part: string, index: number): Promise<ImportedWorkbook> {
  const reader = odsContentReader(part, index);
  return reader.finish(await readXmlText(pieces, reader.handler, reader.options));
}

/** What is left of a content's reading besides its rows, to make the workbook of them. */
export interface OdsTail {
  /** Every table's name, in the content's order. */
  names: string[];
  /** The table read. */
  index: number;
  /** Its name ("" when the content has no such table). */
  name: string;
  formulaCells: string[];
  cut: CutCause[];
  /** The rows the table was read within, when it was cut. */
  rowsRead: number;
}

/** The workbook of a content's reading: its table's rows (sparse, handed over) and the rest. */
export function odsWorkbook(rows: ReadonlyArray<SheetCell[] | undefined>, tail: OdsTail): ImportedWorkbook {
  const issues: WorkbookIssue[] = [];
  const sheets = tail.names.map((sheetName, at): ImportedSheet => (at === tail.index ? { name: sheetName, cells: trimSheet(rows) } : { name: sheetName, cells: [], unread: true }));
  if (tail.formulaCells.length > 0) issues.push({ code: "formula-no-cache", sheet: tail.name, cells: tail.formulaCells });
  if (tail.cut.length > 0) issues.push(truncationIssue(tail.name, tail.rowsRead, new Set(tail.cut)));
  return { sheets, issues };
}

/**
 * A row of the chosen table as a tail reader of a split reads it (see `SplitPlan`), before it knows
 * at which row of the table it stands: what the head reader needs to take it in as if it had read
 * the row itself. The rows of a tail follow on from one another, each `repeat` rows.
 */
export interface RowGroup {
  repeat: number;
  /** Its cells, read as in a row within the limits. */
  cells: SheetCell[];
  filled: number;
  chars: number;
  /** The columns of its formulas without a value. */
  formulas: number[];
  /** A cell of it holds something by its attributes (cuts the table where the row is past the rows read). */
  holds: boolean;
  /** A cell of it holding something is cut at the columns read (where the row is within the rows read). */
  cutCols: boolean;
}

/** A tail reader could not read its rows as they stand (past the bounds it reads within, or not in a table). */
export class Unsplit extends Error {
  override readonly name = "Unsplit";
}

export interface OdsContentReader {
  handler: XmlHandler;
  options: XmlReadOptions;
  /** The reader's state as a split reading compares it (`SplitHooks.context`). */
  context(): string;
  /**
   * (tail) From here on the rows are those of the split on: read as groups (`takeGroups`), counted
   * from 0 and bounded as a whole table's rows are, and the tables opened from here on named apart.
   */
  splice(): void;
  /** (tail) The groups read since the last call. */
  takeGroups(): RowGroup[];
  /** (tail) The names of the tables opened since the splice. */
  namesSinceSplice(): string[];
  /** (head) Takes in a tail's groups in order as if their rows had been read here, then the tables the tail named. */
  takeOver(groups: Iterable<RowGroup>, names: readonly string[]): void;
  /**
   * The rows read in full since the last call (from the row index `from` on, holes where a row held
   * nothing), let go of here: a reader on another thread hands its rows on as it goes.
   */
  takeRows(): { from: number; rows: (SheetCell[] | undefined)[] };
  /** The rest of the reading once the parser ended; throws `ReadRefused` for a content past the bytes read of a part. */
  tail(result: "ended" | "stopped" | "passed"): OdsTail;
  /** The workbook, once the parser ended, of every row not taken. */
  finish(result: "ended" | "stopped" | "passed"): ImportedWorkbook;
}

/** The reading of table `index` of a content: what the parser calls, and the workbook made once it ended. */
export function odsContentReader(part: string, index: number): OdsContentReader {
  const names: string[] = [];
  const rows: (SheetCell[] | undefined)[] = [];
  const cut = new Set<CutCause>();
  let budget = new SheetBudget();
  const formulaCells: string[] = [];
  let rowsRead = MAX_SHEET_ROWS;
  let spreadsheetDepth = -1;
  let depth = 0;
  let tableDepth = -1;
  let chosen = false;
  /** The chosen table was cut between rows: the rest of it is passed over. */
  let ended = false;
  let name = "";
  let row = 0;
  let rowRepeat = 1;
  let cells: SheetCell[] | null = null;
  let filled = 0;
  let chars = 0;
  let rowFormulas: number[] = [];
  let col = 0;
  // The cell being read.
  let cellDepth = -1;
  let start: CellStart | null = null;
  const cellStart: CellStart = { type: null, value: null, dateValue: null, timeValue: null, booleanValue: null, stringValue: null, formula: false, error: false };
  let repeat = 1;
  let reading = false;
  let text = "";
  let paragraphs = 0;
  let inParagraph = 0;
  let annotation = 0;
  // A tail reader's rows, once spliced: the names the table list had then, its groups, and whether
  // the row being read holds something or is cut at the columns.
  let spliced = -1;
  let groups: RowGroup[] = [];
  let rowHolds = false;
  let rowCutCols = false;

  const endCell = () => {
    const at = col;
    col += repeat;
    const cellStart = start!;
    start = null;
    if (!cells) return;
    const holds = holdsSomething(cellStart);
    rowHolds ||= holds;
    if (!reading) {
      if (holds) {
        if (row >= MAX_SHEET_ROWS && spliced < 0) cut.add("rows");
        else if (at + repeat > MAX_SHEET_COLS) cutCols();
      }
      return;
    }
    const cell = makeCell(cellStart, paragraphs > 0 ? text : null);
    if (!cell) return;
    const kept = Math.min(repeat, MAX_SHEET_COLS - at);
    if (kept < repeat) cutCols();
    if (cell.kind === "text" && cell.text.length > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: name, cell: cellRef(row, at), limit: MAX_CELL_CHARS });
    for (let c = at; c < at + kept; c++) cells[c] = cell;
    filled += kept;
    if (cell.kind === "text") chars += cell.text.length * kept;
    if (cell.kind === "error" && cell.code === "formula-no-cache") for (let c = at; c < at + kept; c++) rowFormulas.push(c);
  };

  const cutCols = () => {
    if (spliced < 0) cut.add("cols");
    else rowCutCols = true;
  };

  /** A tail's row, held as its group; past what a whole table keeps, the tail reads no more rows. */
  const endGroup = () => {
    groups.push({ repeat: rowRepeat, cells: cells!, filled, chars, formulas: rowFormulas, holds: rowHolds, cutCols: rowCutCols });
    cells = null;
    if (filled > 0 && (row + rowRepeat > MAX_SHEET_ROWS || budget.takeRows(filled, chars, rowRepeat) < rowRepeat)) ended = true;
    row += rowRepeat;
  };

  const endRow = () => {
    if (spliced >= 0) return endGroup();
    const kept = cells!;
    cells = null;
    if (filled === 0) {
      row += rowRepeat;
      return;
    }
    if (row >= MAX_SHEET_ROWS) {
      cut.add("rows");
      ended = true;
      return;
    }
    const room = Math.min(rowRepeat, MAX_SHEET_ROWS - row);
    const fit = budget.takeRows(filled, chars, room);
    if (fit < rowRepeat) {
      if (fit < room) {
        cut.add(budget.cause ?? "cells");
        rowsRead = row + fit;
      } else cut.add("rows");
      ended = true;
    }
    for (let r = 0; r < fit; r++) {
      rows[row + r] = r === 0 ? kept : kept.slice();
      for (const c of rowFormulas) formulaCells.push(cellRef(row + r, c));
    }
    row += rowRepeat;
  };

  const open = (tag: string, attributes: XmlAttributes): "text" | "stop" | void => {
    depth++;
    if (cellDepth >= 0) {
      // Inside a cell being read: its paragraphs, and the spaces, tabs and breaks written as elements.
      if (!reading) return;
      if (tag === "annotation") annotation++;
      if (annotation > 0) return;
      if (tag === "p" || tag === "h") {
        if (inParagraph === 0 && paragraphs++ > 0) text += "\n";
        inParagraph++;
      } else if (tag === "s") text += " ".repeat(Math.min(repeatOf(attributes, "c"), MAX_CELL_CHARS + 1));
      else if (tag === "tab") text += "\t";
      else if (tag === "line-break") text += "\n";
      if (text.length > MAX_CELL_CHARS * 2) throw new ReadRefused({ kind: "cell", sheet: name, cell: cellRef(row, col), limit: MAX_CELL_CHARS });
      return;
    }
    if (tag === "spreadsheet" && spreadsheetDepth < 0) {
      spreadsheetDepth = depth;
      return;
    }
    if (tag === "table" && depth === spreadsheetDepth + 1) {
      chosen = names.length === index;
      names.push(attribute(attributes, "name") ?? "");
      if (chosen) {
        tableDepth = depth;
        name = names[index]!;
      }
      return;
    }
    if (!chosen || ended || tableDepth < 0) return;
    if (tag === "table-row" && !cells) {
      rowRepeat = repeatOf(attributes, "number-rows-repeated");
      cells = [];
      filled = 0;
      chars = 0;
      rowFormulas = [];
      col = 0;
      rowHolds = rowCutCols = false;
      return;
    }
    if ((tag === "table-cell" || tag === "covered-table-cell") && cells) {
      cellDepth = depth;
      repeat = 1;
      // One record for every cell, reset: half a million cells make no garbage of their own.
      start = cellStart;
      start.type = start.value = start.dateValue = start.timeValue = start.booleanValue = start.stringValue = null;
      start.formula = start.error = false;
      // One pass over the cell's attributes, by their names without prefix: half a million cells.
      for (const key in attributes) {
        const value = attributes[key]!;
        switch (ODS_NAMES.get(key) ?? localName(key)) {
          case "number-columns-repeated": {
            const count = Number(value);
            repeat = Number.isInteger(count) && count > 1 ? count : 1;
            break;
          }
          case "value-type":
            start.type = value;
            break;
          case "calcext-value-type":
            start.error = value === "error";
            break;
          case "value":
            start.value = value;
            break;
          case "date-value":
            start.dateValue = value;
            break;
          case "time-value":
            start.timeValue = value;
            break;
          case "boolean-value":
            start.booleanValue = value;
            break;
          case "string-value":
            start.stringValue = value;
            break;
          case "formula":
            start.formula = true;
            break;
        }
      }
      // A tail reader does not know at which row it stands: it reads every row, and the head cuts.
      reading = (row < MAX_SHEET_ROWS || spliced >= 0) && col < MAX_SHEET_COLS;
      text = "";
      paragraphs = 0;
      inParagraph = 0;
      annotation = 0;
      // A date's or a truth value's text, and a text's written beside its value, are never read:
      // not gathering them spares a sixth of a LibreOffice table's strings.
      const shownUnused = !start.error && (start.type === "date" || start.type === "boolean" || (start.type === "string" && start.stringValue !== null));
      return reading && !shownUnused ? "text" : undefined;
    }
  };

  const handler: XmlHandler = {
    open,
    close(tag) {
      if (cellDepth >= 0) {
        if (depth === cellDepth) {
          cellDepth = -1;
          endCell();
        } else if (reading) {
          if (tag === "annotation") annotation--;
          else if (annotation === 0 && (tag === "p" || tag === "h")) inParagraph--;
        }
      } else if (depth === tableDepth) {
        if (cells) endRow();
        tableDepth = -1;
        chosen = false;
      } else if (tag === "table-row" && cells && !ended) {
        endRow();
      } else if (depth === spreadsheetDepth) {
        spreadsheetDepth = -1;
      }
      depth--;
    },
    text(piece) {
      if (inParagraph > 0 && annotation === 0) text += piece;
    },
    tooLong() {
      throw new ReadRefused({ kind: "cell", sheet: name, cell: cellRef(row, col), limit: MAX_CELL_CHARS });
    },
  };
  let taken = 0;
  const takeRows = () => {
    const from = taken;
    const end = Math.min(row, rows.length);
    if (end <= from) return { from, rows: [] };
    const done = rows.slice(from, end);
    rows.fill(undefined, from, end);
    taken = end;
    return { from, rows: done };
  };
  const tail = (result: "ended" | "stopped" | "passed"): OdsTail => {
    if (result === "passed") throw new ReadRefused({ kind: "part", part, limit: MAX_STREAMED_BYTES });
    return { names, index, name, formulaCells, cut: [...cut], rowsRead };
  };
  return {
    handler,
    options: { part, textLimit: ELEMENT_CHARS, byteLimit: MAX_STREAMED_BYTES },
    context: () => [depth, spreadsheetDepth, tableDepth, cellDepth, chosen, ended, cells === null, names.length].join(" "),
    splice() {
      if (!chosen || tableDepth < 0 || cells || cellDepth >= 0) throw new Unsplit("the split is not between the rows of the table read");
      spliced = names.length;
      row = 0;
      budget = new SheetBudget();
      rows.length = 0;
    },
    takeGroups() {
      const taken = groups;
      groups = [];
      return taken;
    },
    namesSinceSplice: () => names.slice(spliced),
    takeOver(tailGroups, tailNames) {
      for (const group of tailGroups) {
        if (ended) break;
        if (row >= MAX_SHEET_ROWS) {
          // Past the rows read, a row's cells are not read: it only says the table was cut.
          if (group.holds) cut.add("rows");
          row += group.repeat;
          continue;
        }
        if (group.cutCols) cut.add("cols");
        ({ cells, filled, chars, formulas: rowFormulas, repeat: rowRepeat } = group);
        endRow();
      }
      names.push(...tailNames);
    },
    takeRows,
    tail,
    finish: (result) => odsWorkbook(rows, tail(result)),
  };
}
