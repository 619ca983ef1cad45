/**
 * One sheet of an Excel workbook read cell by cell as its part inflates: the rows within the limits
 * and, in them, the cells that hold something, each made into the program's cell at once (shared
 * texts are named by index until they are picked). Empty cells, rows and columns past the limits,
 * and everything after the sheet's data are passed over as they stream by.
 */
import { MAX_CELL_CHARS, MAX_SHEET_CELLS, MAX_SHEET_COLS, MAX_SHEET_ROWS, MAX_STREAMED_BYTES, ReadRefused, SheetBudget, type CutCause } from "./readLimits";
import { cellRef, columnIndex, detachedText, FORMULA_NO_CACHE_MESSAGE, withoutControlCharacters, type SheetCell } from "./sheet";
import { cellFromWorkbook, EXCEL_ERROR_TEXTS, type NumberFormats } from "./workbookCells";
import { attribute, readXml, type XmlAttributes } from "./xmlReader";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

/** A kept row: each cell made, or a shared text's index until the texts are picked. */
export type ScannedRow = Array<SheetCell | number | undefined>;

export interface ScannedSheet {
  /** Kept rows by their index on the sheet. */
  rows: ScannedRow[];
  /** The kept rows' indexes, in order, with each one's filled cells and own characters. */
  order: number[];
  rowCells: number[];
  rowText: number[];
  /** Every shared text the kept rows name, with the first cell naming it. */
  shared: Map<number, string>;
  /** What was cut: rows past the last, columns past the last, cells past the limit. */
  cut: Set<CutCause>;
  /** The first row not read because the cells ran out or the part passed its bound; null when none. */
  cutAt: number | null;
  /** Formulas whose result was never saved. */
  formulaCells: string[];
}

/** Room for a cell's longest text written with entities and a run of formatting per few letters. */
export const ELEMENT_CHARS = 8 * MAX_CELL_CHARS + 65_536;

export interface CellFormats {
  date1904: boolean;
  /** A style's number format code. */
  formatOf(style: number): string | undefined;
  formats: NumberFormats;
}

const EXCEL_ESCAPE = /_x([\da-fA-F]{4})_/g;

/** A text as Excel wrote it, its own "_x000D_" escapes read and Windows line breaks made single. */
export function excelText(text: string): string {
  const read = text.includes("_x") ? text.replace(EXCEL_ESCAPE, (_, code: string) => String.fromCharCode(Number.parseInt(code, 16))) : text;
  return detachedText(withoutControlCharacters(read.includes("\r\n") ? read.replace(/\r\n/g, "\n") : read).trim());
}

const ERROR_TEXTS = new Set(Object.values(EXCEL_ERROR_TEXTS));
const TIME_ZONE = /(?:[zZ]|[+-]\d\d:?\d\d)$/;

/** A cell as written to the program's cell (a shared text's index left as it is); undefined when empty. */
function makeCell(type: string, value: string | null, inline: string | null, formula: boolean, style: number, how: CellFormats): SheetCell | number | undefined {
  if (type === "inlineStr" || (inline !== null && value === null)) {
    const text = excelText(inline ?? "");
    return text === "" ? undefined : { kind: "text", text };
  }
  if (value === null || value.trim() === "") {
    return formula ? { kind: "error", code: "formula-no-cache", message: FORMULA_NO_CACHE_MESSAGE } : undefined;
  }
  switch (type) {
    case "s": {
      const index = Number(value.trim());
      return Number.isInteger(index) && index >= 0 ? index : undefined;
    }
    case "str": {
      const text = excelText(value);
      return text === "" ? undefined : { kind: "text", text };
    }
    case "b":
      return { kind: "bool", value: value.trim() === "1" || value.trim() === "true" };
    case "e": {
      const text = value.trim();
      return { kind: "error", code: "excel-error", message: ERROR_TEXTS.has(text) ? text : "#ERROR" };
    }
    case "d": {
      const trimmed = value.trim();
      const cell = cellFromWorkbook({ t: "d", v: new Date(TIME_ZONE.test(trimmed) || !trimmed.includes("T") ? trimmed : `${trimmed}Z`) }, how.date1904, how.formats);
      return cell.kind === "empty" ? undefined : cell;
    }
    default: {
      const number = Number(value);
      if (!Number.isFinite(number)) return undefined;
      const format = style >= 0 ? how.formatOf(style) : undefined;
      return cellFromWorkbook(format === undefined ? { t: "n", v: number } : { t: "n", v: number, z: format }, how.date1904, how.formats);
    }
  }
}

/** The column of a cell reference ("AB12" → 27); -1 without one. */
function columnOf(ref: string | null): number {
  if (!ref) return -1;
  const letters = /^\s*\$?([A-Za-z]{1,3})\$?\d/.exec(ref);
  return letters ? (columnIndex(letters[1]!) ?? -1) : -1;
}

/** Reads the sheet in `entry`; throws `ReadRefused` for a cell longer than a cell can be. */
export function scanXlsxSheet(bytes: Uint8Array, entry: ZipEntry, sheetName: string, how: CellFormats): ScannedSheet {
  const out: ScannedSheet = { rows: [], order: [], rowCells: [], rowText: [], shared: new Map(), cut: new Set(), cutAt: null, formulaCells: [] };
  const budget = new SheetBudget(MAX_SHEET_CELLS, Number.POSITIVE_INFINITY);
  let inData = false;
  let dataEnded = false;
  let row = -1;
  let cells: ScannedRow | null = null;
  let filled = 0;
  let chars = 0;
  let rowFormulas: string[] = [];
  let rowShared: Array<[number, string]> = [];
  // The cell being read.
  let col = -1;
  let type = "n";
  let style = -1;
  let value: string | null = null;
  let inline: string | null = null;
  let formula = false;
  let into: "v" | "t" | null = null;
  let phonetic = 0;

  const endRow = (): "stop" | void => {
    const kept = cells;
    cells = null;
    if (!kept || filled === 0) return;
    if (row >= MAX_SHEET_ROWS) {
      out.cut.add("rows");
      return "stop";
    }
    if (!budget.takeRow(filled, 0)) {
      out.cut.add("cells");
      out.cutAt = row;
      return "stop";
    }
    out.rows[row] = kept;
    out.order.push(row);
    out.rowCells.push(filled);
    out.rowText.push(chars);
    out.formulaCells.push(...rowFormulas);
    for (const [index, ref] of rowShared) if (!out.shared.has(index)) out.shared.set(index, ref);
  };

  const endCell = () => {
    if (!cells) return;
    const made = makeCell(type, value, inline, formula, style, how);
    if (made === undefined) return;
    if (col >= MAX_SHEET_COLS) {
      out.cut.add("cols");
      return;
    }
    if (typeof made === "number") rowShared.push([made, cellRef(row, col)]);
    else {
      if (made.kind === "text") {
        if (made.text.length > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellRef(row, col), limit: MAX_CELL_CHARS });
        chars += made.text.length;
      }
      if (made.kind === "error" && made.code === "formula-no-cache") rowFormulas.push(cellRef(row, col));
    }
    cells[col] = made;
    filled++;
  };

  const open = (name: string, attributes: XmlAttributes): "text" | "stop" | void => {
    if (!inData) {
      if (name === "sheetData" && !dataEnded) inData = true;
      return;
    }
    switch (name) {
      case "row": {
        const r = Number(attribute(attributes, "r"));
        row = Number.isInteger(r) && r >= 1 ? r - 1 : row + 1;
        cells = [];
        filled = 0;
        chars = 0;
        rowFormulas = [];
        rowShared = [];
        col = -1;
        return;
      }
      case "c": {
        // A cell's attributes are in no namespace, never prefixed: looked up by name (half a million cells).
        const s = attributes.s === undefined ? -1 : Number(attributes.s);
        style = Number.isInteger(s) ? s : -1;
        type = attributes.t?.trim() ?? "n";
        const at = columnOf(attributes.r ?? null);
        col = at >= 0 ? at : col + 1;
        value = inline = null;
        formula = false;
        into = null;
        return;
      }
      case "v":
        into = "v";
        value = "";
        return "text";
      case "f":
        formula = true;
        return;
      case "is":
        inline = "";
        return "text";
      case "t":
        into = "t";
        return;
      case "rPh":
        phonetic++;
        return;
    }
  };

  const ended = readXml(
    entryChunks(bytes, entry),
    {
      open,
      close(name) {
        if (!inData) return;
        switch (name) {
          case "sheetData":
            // The rest of the part is read for its end to be checked: a few hundred bytes in a real sheet.
            inData = false;
            dataEnded = true;
            return endRow();
          case "row":
            return endRow();
          case "c":
            endCell();
            return;
          case "v":
          case "t":
            into = null;
            return;
          case "rPh":
            phonetic--;
            return;
        }
      },
      text(text) {
        if (into === "v") value += text;
        else if (into === "t" && phonetic === 0 && inline !== null) inline += text;
      },
      tooLong() {
        throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellRef(Math.max(row, 0), Math.max(col, 0)), limit: MAX_CELL_CHARS });
      },
    },
    { part: entry.name, textLimit: ELEMENT_CHARS, byteLimit: MAX_STREAMED_BYTES },
  );
  if (ended === "passed" && !dataEnded) {
    // Read as far as a sheet is read: what was kept is the sheet, cut there.
    out.cut.add("rows");
    out.cutAt ??= row + 1;
  }
  return out;
}
