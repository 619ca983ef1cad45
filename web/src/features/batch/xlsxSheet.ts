/**
 * One sheet of an Excel workbook (its XML part, as it is inflated) reduced to what the batch keeps:
 * the rows within the limits and, in them, the cells that hold something, each as written.
 * Whitespace between elements, empty cells, rows and columns past the limits, and everything after
 * the sheet data are passed over as they stream by; a part of a gigabyte that keeps ten rows costs
 * ten rows. Texts are counted as they come (shared ones once they are picked) and cut between rows.
 */
import { MAX_CELL_CHARS, MAX_SHEET_CELLS, MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused, SheetBudget } from "./readLimits";
import { cellRef } from "./sheet";
import { walkCells, wholeNumber, type CellInfo } from "./xlsxCells";
import { attribute, scanXml, type XmlTag } from "./xmlStream";
import { richText, unescapeXmlText } from "./xmlText";

export interface ScannedSheet {
  /** Each kept row's content: its cells as written (every one with its reference once any was dropped). */
  rows: string[];
  /** Each kept row's index on the sheet. */
  rowIndexes: number[];
  /** Filled cells and characters of each kept row, shared texts not counted yet. */
  rowCells: number[];
  rowText: number[];
  /** The shared texts the kept rows name, row after row; row i's end at `sharedEnds[i]`. */
  shared: number[];
  sharedEnds: number[];
  /** The texts written in the cells themselves (inline texts, formula results), row after row. */
  texts: string[];
  /** Something past the limits was dropped. */
  truncated: boolean;
  /** The first sheet row not read because the sheet's cells ran out; null when they did not. */
  cutAt: number | null;
  /** The last row read whole (-1 before any). */
  lastRow: number;
}

/** Room for a cell's longest text written with entities and a run of formatting per few letters. */
export const ELEMENT_CHARS = 8 * MAX_CELL_CHARS + 65_536;
/** Room for a row of the kept columns at their longest, and the columns past them. */
const ROW_CHARS = 32 * 1024 * 1024;
export const TAG_CHARS = 65_536;

/** The shared text a cell names, or -1. */
export function sharedIndex(content: string, cell: Readonly<CellInfo>): number {
  return cell.type === "s" && cell.valueStart >= 0 ? wholeNumber(content, cell.valueStart, cell.valueEnd) : -1;
}

/** The text a cell carries itself (an inline text, a formula's text result), or null. */
export function ownText(content: string, cell: Readonly<CellInfo>): string | null {
  if (cell.type === "inlineStr") return cell.inlineStart >= 0 ? richText(content.slice(cell.inlineStart, cell.inlineEnd)) : null;
  if (cell.type === "str") return cell.valueStart >= 0 ? unescapeXmlText(content.slice(cell.valueStart, cell.valueEnd)) : null;
  return null;
}

/** Whether the library would make a value of a cell. */
export function cellFilled(content: string, cell: Readonly<CellInfo>): boolean {
  if (cell.empty) return false;
  if (cell.formula) return true;
  if (cell.type === "s") return sharedIndex(content, cell) >= 0;
  if (cell.type === "inlineStr") return cell.inlineStart >= 0;
  return cell.valueEnd > cell.valueStart;
}

/**
 * Reads a sheet's XML, keeping what the limits allow. Throws `ReadRefused` for a cell longer than a
 * cell can be (named in `sheetName`'s words).
 */
export async function scanSheet(chunks: AsyncIterable<Uint8Array>, sheetName: string): Promise<ScannedSheet> {
  const out: ScannedSheet = { rows: [], rowIndexes: [], rowCells: [], rowText: [], shared: [], sharedEnds: [], texts: [], truncated: false, cutAt: null, lastRow: -1 };
  const budget = new SheetBudget(MAX_SHEET_CELLS, Number.POSITIVE_INFINITY);
  let started = false;
  let inData = false;
  let row = -1;
  // Each kept cell of the row being read: start, end, and its column when it needs a reference.
  const spans: number[] = [];

  /** One row's cells; false once the sheet was cut. */
  const readRow = (content: string): boolean => {
    let col = -1;
    let cells = 0;
    let text = 0;
    let clean = true;
    let stop = false;
    spans.length = 0;
    const sharedFrom = out.shared.length;
    const textsFrom = out.texts.length;
    walkCells(content, (cell) => {
      if (stop) return;
      col = cell.col >= 0 ? cell.col : col + 1;
      if (!cellFilled(content, cell)) {
        // An empty cell is nothing to keep: the library would only make a stub of it.
        clean = false;
        return;
      }
      if (row >= MAX_SHEET_ROWS) {
        out.truncated = true;
        stop = true;
        return;
      }
      if (col >= MAX_SHEET_COLS) {
        out.truncated = true;
        clean = false;
        return;
      }
      const own = ownText(content, cell);
      const chars = own === null ? 0 : own.length;
      if (chars > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellRef(row, col), limit: MAX_CELL_CHARS });
      cells++;
      text += chars;
      const shared = sharedIndex(content, cell);
      if (shared >= 0) out.shared.push(shared);
      if (own !== null) out.texts.push(own);
      if (cell.col < 0) clean = false;
      spans.push(cell.start, cell.end, cell.col < 0 ? col : -1);
    });
    const undo = () => {
      out.shared.length = sharedFrom;
      out.texts.length = textsFrom;
    };
    if (stop) {
      undo();
      return false;
    }
    if (cells === 0) return true;
    if (!budget.takeRow(cells, 0)) {
      undo();
      out.truncated = true;
      out.cutAt = row;
      return false;
    }
    out.rows.push(clean ? content : keptCells(content, spans, row));
    out.rowIndexes.push(row);
    out.rowCells.push(cells);
    out.rowText.push(text);
    out.sharedEnds.push(out.shared.length);
    return true;
  };

  await scanXml(
    chunks,
    {
      tag(tag: XmlTag) {
        if (!started) {
          started = tag.kind === "open";
          return;
        }
        if (!inData) {
          if (tag.name !== "sheetData") return;
          if (tag.kind !== "open") return "stop";
          inData = true;
          return;
        }
        if (tag.name === "sheetData") return "stop";
        if (tag.name !== "row" || tag.kind === "close") return;
        const r = Number(attribute(tag.text, "r"));
        row = Number.isInteger(r) && r >= 1 ? r - 1 : row + 1;
        return tag.kind === "open" ? "capture" : undefined;
      },
      element(_tag, content) {
        if (!readRow(content)) return "stop";
        out.lastRow = row;
      },
      tooLong() {
        throw new ReadRefused({ kind: "row", sheet: sheetName, row: row + 1 });
      },
    },
    { element: ROW_CHARS, tag: TAG_CHARS },
  );
  return out;
}

/** The kept cells of a row, each as written, given a reference where it had none. */
function keptCells(content: string, spans: readonly number[], row: number): string {
  let kept = "";
  for (let i = 0; i < spans.length; i += 3) {
    const written = content.slice(spans[i], spans[i + 1]);
    const col = spans[i + 2]!;
    kept += col < 0 ? written : written.replace(/^<([\w.-]+:)?c/, `$& r="${cellRef(row, col)}"`);
  }
  return kept;
}

/** Every shared text index the kept rows name, ascending, each once. */
export function sharedRefs(sheet: ScannedSheet): Uint32Array {
  const sorted = Uint32Array.from(sheet.shared).sort();
  let n = 0;
  for (let i = 0; i < sorted.length; i++) if (i === 0 || sorted[i] !== sorted[i - 1]) sorted[n++] = sorted[i]!;
  return sorted.slice(0, n);
}

/** Where `value` stands in `sorted` (ascending); -1 when it is not there. */
export function placeOf(sorted: Uint32Array, value: number): number {
  let low = 0;
  let high = sorted.length - 1;
  while (low <= high) {
    const mid = (low + high) >>> 1;
    const at = sorted[mid]!;
    if (at === value) return mid;
    if (at < value) low = mid + 1;
    else high = mid - 1;
  }
  return -1;
}

/**
 * How many of the kept rows fit the characters a sheet keeps once the shared texts are counted
 * (`sharedLength`: a text's characters).
 */
export function rowsWithinText(sheet: ScannedSheet, sharedLength: (index: number) => number): number {
  const budget = new SheetBudget();
  let from = 0;
  for (let i = 0; i < sheet.rows.length; i++) {
    let text = sheet.rowText[i]!;
    const end = sheet.sharedEnds[i]!;
    for (let at = from; at < end; at++) text += sharedLength(sheet.shared[at]!);
    from = end;
    if (!budget.takeRow(sheet.rowCells[i]!, text)) return i;
  }
  return sheet.rows.length;
}

/** The first cell of the kept rows that names shared text `index` (its A1 reference). */
export function cellNaming(sheet: ScannedSheet, index: number): string {
  const at = sheet.shared.indexOf(index);
  const row = at < 0 ? -1 : sheet.sharedEnds.findIndex((end) => end > at);
  return row < 0 ? "" : cellOfRow(sheet, row, index);
}

function cellOfRow(sheet: ScannedSheet, row: number, index: number): string {
  const content = sheet.rows[row]!;
  let col = -1;
  let found = -1;
  walkCells(content, (cell) => {
    col = cell.col >= 0 ? cell.col : col + 1;
    if (found < 0 && sharedIndex(content, cell) === index) found = col;
  });
  return cellRef(sheet.rowIndexes[row]!, Math.max(0, found));
}
