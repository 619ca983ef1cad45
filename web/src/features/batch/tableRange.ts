/**
 * Where the table sits on a sheet: found from its header row, or typed by the user as in Excel
 * ("C4:D34", header row first).
 */
import { toLatinNumberText } from "@/app/model/digits";
import { parseAmountText } from "./amountText";
import { parseDateText } from "./dateText";
import { isTotalsRowLabel } from "./headers";
import { autoMapColumns } from "./mapping";
import { EMPTY_CELL, cellText, columnIndex, columnLetters, isEmptyCell, type ImportedSheet, type SheetCell } from "./sheets/sheet";

/** Zero-based sheet indexes; the header row is the row above the first data row. */
export interface TableRange {
  headerRow: number;
  firstCol: number;
  lastCol: number;
  firstDataRow: number;
  lastDataRow: number;
}

const SCAN_ROWS = 50;
const SCAN_COLS = 20;
const VALUE_ROWS = 1000;
/** How far left of a table its totals label may stand ("Total" under a column of numbers). */
const TOTALS_LABEL_REACH = 3;

interface Scores {
  values: number;
  known: number;
  filled: number;
  width: number;
}

function betterThan(a: Scores, b: Scores): boolean {
  if (a.values !== b.values) return a.values > b.values;
  if (a.known !== b.known) return a.known > b.known;
  if (a.filled !== b.filled) return a.filled > b.filled;
  return a.width > b.width;
}

/**
 * Finds the table: every run of header-like cells in the first 50 rows (and 20 columns) is a
 * candidate whose data rows run down to the first all-empty row; the one with the most value cells
 * wins, then the most known headers, the most filled cells, the widest. A totals row that closes
 * the data is left out.
 */
export function detectTable(sheet: ImportedSheet): TableRange | null {
  const rows = sheet.cells;
  const height = rows.length;
  const scanRows = Math.min(SCAN_ROWS, height);
  const scanCols = Math.min(SCAN_COLS, rows[0]?.length ?? 0);
  const at = (r: number, c: number): SheetCell => rows[r]?.[c] ?? EMPTY_CELL;

  const headerLikeCache = new Map<SheetCell, boolean>();
  const isHeaderLike = (cell: SheetCell): boolean => {
    if (cell.kind !== "text" || isEmptyCell(cell)) return false;
    let answer = headerLikeCache.get(cell);
    if (answer === undefined) {
      answer = parseAmountText(cell.text) === null && parseDateText(cell.text, "DMY") === null;
      headerLikeCache.set(cell, answer);
    }
    return answer;
  };
  const isValue = (cell: SheetCell): boolean =>
    cell.kind === "number" || (cell.kind === "text" && !isEmptyCell(cell) && !isHeaderLike(cell));

  // Candidates over the same columns share their scan down the sheet: rows from `from` up to `end`
  // (the first row empty across the columns) hold data, `filled[i]` counts the non-empty cells of
  // the rows from `from` to `from + i - 1`. Starts only grow, so the latest scan per span is enough.
  interface Scan {
    from: number;
    end: number;
    filled: Int32Array;
  }
  const scans = new Map<string, Scan>();
  const scanDown = (start: number, a: number, b: number): Scan => {
    const key = `${a}:${b}`;
    const known = scans.get(key);
    if (known && start >= known.from && start <= known.end) return known;
    const counts = [0];
    let d = start;
    for (; d < height; d++) {
      let rowFilled = 0;
      for (let c = a; c <= b; c++) if (!isEmptyCell(at(d, c))) rowFilled++;
      if (rowFilled === 0) break;
      counts.push(counts[counts.length - 1]! + rowFilled);
    }
    const scan: Scan = { from: start, end: d, filled: Int32Array.from(counts) };
    scans.set(key, scan);
    return scan;
  };

  let best: { range: TableRange; scores: Scores } | null = null;
  const consider = (r: number, a: number, b: number): void => {
    const scan = scanDown(r + 1, a, b);
    let last = scan.end - 1;
    if (last <= r) return;
    if (last > r + 1) {
      let totals = false;
      for (let c = Math.max(0, a - TOTALS_LABEL_REACH); c <= b && !totals; c++) {
        const cell = at(last, c);
        totals = cell.kind === "text" && isTotalsRowLabel(cell.text);
      }
      if (totals) last--;
    }
    const filled = scan.filled[last + 1 - scan.from]! - scan.filled[r + 1 - scan.from]!;
    let values = 0;
    const valueEnd = Math.min(last, r + VALUE_ROWS);
    for (let d = r + 1; d <= valueEnd; d++) for (let c = a; c <= b; c++) if (isValue(at(d, c))) values++;
    const headers: string[] = [];
    for (let c = a; c <= b; c++) headers.push(cellText(at(r, c)));
    const known = Object.values(autoMapColumns(headers)).filter((column) => column !== null).length;
    const scores: Scores = { values, known, filled, width: b - a };
    if (!best || betterThan(scores, best.scores)) {
      best = { range: { headerRow: r, firstCol: a, lastCol: b, firstDataRow: r + 1, lastDataRow: last }, scores };
    }
  };

  for (let r = 0; r < scanRows; r++) {
    let c = 0;
    while (c < scanCols) {
      if (!isHeaderLike(at(r, c))) {
        c++;
        continue;
      }
      const a = c;
      let b = c;
      for (;;) {
        if (b + 1 < scanCols && isHeaderLike(at(r, b + 1))) b += 1;
        // One empty header cell may sit inside a table whose column under it holds data.
        else if (b + 2 < scanCols && isEmptyCell(at(r, b + 1)) && isHeaderLike(at(r, b + 2)) && !isEmptyCell(at(r + 1, b + 1))) b += 2;
        else break;
      }
      consider(r, a, b);
      c = b + 1;
    }
  }
  return (best as { range: TableRange } | null)?.range ?? null;
}

const RANGE_TEXT = /^\s*([A-Za-z]{1,3})(\d{1,7})\s*:\s*([A-Za-z]{1,3})(\d{1,7})\s*$/;

/** A range typed as in Excel, header row first ("C4:D34"); null when it is not one. */
export function parseRangeText(text: string): TableRange | null {
  const match = RANGE_TEXT.exec(toLatinNumberText(text));
  if (!match) return null;
  const firstCol = columnIndex(match[1]!);
  const lastCol = columnIndex(match[3]!);
  const firstRow = Number(match[2]);
  const lastRow = Number(match[4]);
  if (firstCol === null || lastCol === null || firstRow < 1 || lastCol < firstCol || lastRow <= firstRow) return null;
  return { headerRow: firstRow - 1, firstCol, lastCol, firstDataRow: firstRow, lastDataRow: lastRow - 1 };
}

/** "C4:D34": the header row's first cell and the last data row's last cell. */
export function rangeLabel(range: TableRange): string {
  return `${columnLetters(range.firstCol)}${range.headerRow + 1}:${columnLetters(range.lastCol)}${range.lastDataRow + 1}`;
}
