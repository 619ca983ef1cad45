/**
 * The table's rows as cheque values: each mapped column read by its kind, every cell that could not
 * be read left empty with an issue on its row, and the notices the import raises as a whole.
 */
import { sumAmounts } from "@/app/model/money";
import { readAmountCell, type AmountCellReading, type AmountIssue } from "./amountText";
import { detectDateOrder, readDateCell, type DateCellReading, type DateIssue, type DateOrder } from "./dateText";
import type { ColumnMapping, TargetKind } from "./mapping";
import { EMPTY_CELL, cellRef, cellText, errorCellIssue, isEmptyCell, type ImportedSheet, type SheetCell } from "./sheets/sheet";
import type { TableRange } from "./tableRange";

export type ImportIssue = AmountIssue | DateIssue;

const NO_ISSUES: readonly ImportIssue[] = Object.freeze([]);

export type RoundTo = "piastres" | "pounds";

export type ImportNotice =
  | { code: "rounded"; count: number; to: RoundTo }
  | { code: "formula-no-cache"; cells: string[] }
  | { code: "cell-error"; cells: string[] }
  | { code: "empty-rows-skipped"; count: number }
  | { code: "date-order-detected"; key: string; order: DateOrder };

export interface ExtractedRow {
  /** The 1-based sheet row. */
  sourceRow: number;
  /** Target key → text ("" where the cell gave nothing). */
  values: Record<string, string>;
  issues: readonly ImportIssue[];
  /** The amount cell's own text when it gave no amount (a letter O for a zero, say): for the user to correct. */
  amountCell?: string;
}

export interface ExtractOptions {
  /** Target key → how its cells are read; targets not named are read as text. */
  kinds: Readonly<Record<string, TargetKind>>;
  /** The order chosen for dates a column does not decide itself. */
  dateOrder: DateOrder;
  roundTo: RoundTo;
}

export interface Extraction {
  rows: ExtractedRow[];
  notices: ImportNotice[];
  /** The exact sum of the "amount" values that can go on a cheque, two decimals. */
  total: string;
}

interface MappedColumn {
  key: string;
  kind: TargetKind;
  /** Sheet column. */
  col: number;
  order: DateOrder;
}

/** Whether row `r` of the sheet has no cell in the range's columns. */
function isEmptyRow(sheet: ImportedSheet, range: TableRange, r: number): boolean {
  const cells = sheet.cells[r];
  if (!cells) return true;
  for (let c = range.firstCol; c <= range.lastCol; c++) if (!isEmptyCell(cells[c] ?? EMPTY_CELL)) return false;
  return true;
}

/** How many rows `extractRows` answers for the range, without reading any of them. */
export function countDataRows(sheet: ImportedSheet, range: TableRange): number {
  const lastRow = Math.min(range.lastDataRow, sheet.cells.length - 1);
  let count = 0;
  for (let r = range.firstDataRow; r <= lastRow; r++) if (!isEmptyRow(sheet, range, r)) count++;
  return count;
}

export function extractRows(sheet: ImportedSheet, range: TableRange, mapping: ColumnMapping, options: ExtractOptions): Extraction {
  const { kinds, dateOrder, roundTo } = options;
  const width = range.lastCol - range.firstCol;
  const lastRow = Math.min(range.lastDataRow, sheet.cells.length - 1);
  const at = (r: number, c: number): SheetCell => sheet.cells[r]?.[c] ?? EMPTY_CELL;
  const notices: ImportNotice[] = [];

  const mapped: MappedColumn[] = Object.entries(mapping)
    .filter((entry): entry is [string, number] => entry[1] !== null && entry[1] >= 0 && entry[1] <= width)
    .sort((a, b) => a[1] - b[1])
    .map(([key, column]) => ({ key, kind: kinds[key] ?? "text", col: range.firstCol + column, order: dateOrder }));

  for (const target of mapped) {
    if (target.kind !== "date") continue;
    const cells: SheetCell[] = [];
    for (let r = range.firstDataRow; r <= lastRow; r++) cells.push(at(r, target.col));
    const detected = detectDateOrder(cells);
    if (detected === null) continue;
    target.order = detected;
    if (detected !== dateOrder) notices.push({ code: "date-order-detected", key: target.key, order: detected });
  }

  const decimals = roundTo === "pounds" ? 0 : 2;
  // A text cell reads the same wherever it stands in its column: a column of 200,000 cells holds
  // far fewer different texts (a date, an amount, repeated), each read once.
  const amountReadings = new Map<string, AmountCellReading>();
  const dateReadings = mapped.map(() => new Map<string, DateCellReading>());
  const readAmount = (cell: SheetCell): AmountCellReading => {
    if (cell.kind !== "text") return readAmountCell(cell, decimals);
    let reading = amountReadings.get(cell.text);
    if (reading === undefined) amountReadings.set(cell.text, (reading = readAmountCell(cell, decimals)));
    return reading;
  };
  const readDate = (cell: SheetCell, target: number): DateCellReading => {
    const { order } = mapped[target]!;
    if (cell.kind !== "text") return readDateCell(cell, order);
    const readings = dateReadings[target]!;
    let reading = readings.get(cell.text);
    if (reading === undefined) readings.set(cell.text, (reading = readDateCell(cell, order)));
    return reading;
  };
  const rows: ExtractedRow[] = [];
  const amounts: string[] = [];
  const formulaCells: string[] = [];
  const errorCells: string[] = [];
  let rounded = 0;
  let skipped = 0;
  for (let r = range.firstDataRow; r <= lastRow; r++) {
    if (isEmptyRow(sheet, range, r)) {
      skipped++;
      continue;
    }
    const values: Record<string, string> = {};
    // Most rows have none: they share the one empty list, and a list is made for a row that has one.
    let issues = NO_ISSUES;
    let unread: string | null = null;
    for (let t = 0; t < mapped.length; t++) {
      const target = mapped[t]!;
      const cell = at(r, target.col);
      if (cell.kind === "error") (cell.code === "formula-no-cache" ? formulaCells : errorCells).push(cellRef(r, target.col));
      if (target.kind === "amount") {
        const reading = readAmount(cell);
        values[target.key] = reading.value ?? "";
        if (reading.value === null && target.key === "amount") unread = cellText(cell) || null;
        if (reading.issue) issues = [...issues, reading.issue];
        if (reading.rounded) rounded++;
        const counts = reading.value !== null && !reading.value.startsWith("-") && reading.issue !== "amount-too-large";
        if (target.key === "amount" && counts) amounts.push(reading.value!);
      } else if (target.kind === "date") {
        const reading = readDate(cell, t);
        values[target.key] = reading.value ?? "";
        if (reading.issue) issues = [...issues, reading.issue];
      } else {
        values[target.key] = cellText(cell);
        if (cell.kind === "error") issues = [...issues, errorCellIssue(cell)];
      }
    }
    rows.push(unread === null ? { sourceRow: r + 1, values, issues } : { sourceRow: r + 1, values, issues, amountCell: unread });
  }

  if (rounded > 0) notices.push({ code: "rounded", count: rounded, to: roundTo });
  if (formulaCells.length > 0) notices.push({ code: "formula-no-cache", cells: formulaCells });
  if (errorCells.length > 0) notices.push({ code: "cell-error", cells: errorCells });
  if (skipped > 0) notices.push({ code: "empty-rows-skipped", count: skipped });
  return { rows, notices, total: sumAmounts(amounts) };
}
