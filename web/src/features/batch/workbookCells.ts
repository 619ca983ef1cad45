/**
 * SheetJS's cells to the program's cells, within the row and column limits. Only the library's
 * number-format functions are needed here, passed in, so nothing of the library loads before a
 * workbook is actually read.
 */
import type { CellObject } from "@e965/xlsx";
import { DATE_1904_OFFSET, UNIX_EPOCH_SERIAL } from "./excelValues";
import {
  EMPTY_CELL,
  FORMULA_NO_CACHE_MESSAGE,
  cellRef,
  trimSheet,
  type ImportedSheet,
  type SheetCell,
  type WorkbookIssue,
} from "./sheet";
import type { CellBudget } from "./workbookLimits";

export const MAX_SHEET_ROWS = 50_000;
export const MAX_SHEET_COLS = 256;
/**
 * Rows the reader builds of each sheet: the kept ones and one more, whose cells show whether
 * anything was cut. Rows past it are never built.
 */
export const READ_SHEET_ROWS = MAX_SHEET_ROWS + 1;

/** SheetJS's number-format test and formatter (its SSF module). */
export interface NumberFormats {
  is_date(format: string): boolean;
  format(format: string, value: number): string;
}

/** Excel's error codes and the texts it shows for them. */
export const EXCEL_ERROR_TEXTS: Readonly<Record<number, string>> = {
  0: "#NULL!",
  7: "#DIV/0!",
  15: "#VALUE!",
  23: "#REF!",
  29: "#NAME?",
  36: "#NUM!",
  42: "#N/A",
  43: "#GETTING_DATA",
};

const MS_PER_DAY = 86_400_000;
const GENERAL = "General";

function nonBlank(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

function hasFormulaWithoutValue(cell: CellObject): boolean {
  return cell.f !== undefined && cell.f !== null && (cell.v === undefined || cell.t === "z");
}

function formatted(cell: CellObject, formats: NumberFormats, value: number): string | undefined {
  const shown = nonBlank(cell.w);
  if (shown !== null) return shown;
  const format = cell.z;
  if (typeof format !== "string" || format === GENERAL) return undefined;
  try {
    return nonBlank(formats.format(format, value)) ?? undefined;
  } catch {
    return undefined;
  }
}

function isDateFormat(cell: CellObject, formats: NumberFormats): boolean {
  if (typeof cell.z !== "string") return false;
  try {
    return formats.is_date(cell.z);
  } catch {
    return false;
  }
}

/** One SheetJS cell as the program's cell; `date1904` is the workbook's date system. */
export function cellFromWorkbook(cell: CellObject | null | undefined, date1904: boolean, formats: NumberFormats): SheetCell {
  if (!cell) return EMPTY_CELL;
  if (hasFormulaWithoutValue(cell)) return { kind: "error", code: "formula-no-cache", message: FORMULA_NO_CACHE_MESSAGE };
  switch (cell.t) {
    case "n": {
      const value = cell.v;
      if (typeof value !== "number" || !Number.isFinite(value)) return EMPTY_CELL;
      const isDate = isDateFormat(cell, formats);
      if (isDate) return { kind: "number", value: date1904 ? value + DATE_1904_OFFSET : value, isDate };
      const display = formatted(cell, formats, value);
      return display === undefined ? { kind: "number", value, isDate } : { kind: "number", value, isDate, display };
    }
    case "s": {
      const text = nonBlank(typeof cell.v === "string" ? cell.v : String(cell.v ?? ""));
      return text === null ? EMPTY_CELL : { kind: "text", text };
    }
    case "b":
      return { kind: "bool", value: Boolean(cell.v) };
    case "e": {
      const message = nonBlank(cell.w) ?? (typeof cell.v === "number" ? EXCEL_ERROR_TEXTS[cell.v] : undefined) ?? "#ERROR";
      return { kind: "error", code: "excel-error", message };
    }
    case "d": {
      const date = cell.v instanceof Date ? cell.v : typeof cell.v === "string" || typeof cell.v === "number" ? new Date(cell.v) : null;
      const ms = date?.getTime();
      if (ms === undefined || !Number.isFinite(ms)) return EMPTY_CELL;
      return { kind: "number", value: Math.round(ms / MS_PER_DAY) + UNIX_EPOCH_SERIAL, isDate: true };
    }
    default:
      return EMPTY_CELL;
  }
}

/** Whether a cell beyond the limits would have held anything: a look, never a conversion. */
function holdsSomething(cell: CellObject | null | undefined): boolean {
  if (!cell) return false;
  if (hasFormulaWithoutValue(cell)) return true;
  switch (cell.t) {
    case "n":
      return typeof cell.v === "number" && Number.isFinite(cell.v);
    case "s":
      return nonBlank(typeof cell.v === "string" ? cell.v : String(cell.v ?? "")) !== null;
    case "b":
    case "e":
      return true;
    case "d":
      return cellFromWorkbook(cell, false, NO_FORMATS).kind !== "empty";
    default:
      return false;
  }
}

const NO_FORMATS: NumberFormats = { is_date: () => false, format: () => "" };

export interface ConvertedSheet {
  sheet: ImportedSheet;
  issues: WorkbookIssue[];
  /** The cell budget ran out: the sheet was not converted whole and the workbook is refused. */
  overBudget?: true;
}

export interface SheetLimits {
  /**
   * The reader was asked for one row past the limit and no more: the last row index its sheet
   * spans, from the file's own dimension, when that reaches further than the rows it built.
   */
  spannedLastRow?: number;
  /** Shared by the sheets of one workbook. */
  budget?: CellBudget;
}

/** A dense SheetJS sheet's rows (`ws["!data"]`) converted within 50,000 rows and 256 columns. */
export function sheetFromWorkbook(
  name: string,
  data: ReadonlyArray<ReadonlyArray<CellObject | null | undefined> | null | undefined>,
  date1904: boolean,
  formats: NumberFormats,
  limits: SheetLimits = {},
): ConvertedSheet {
  const rows: SheetCell[][] = [];
  const formulaCells: string[] = [];
  let truncated = (limits.spannedLastRow ?? 0) >= READ_SHEET_ROWS;
  const kept = Math.min(data.length, MAX_SHEET_ROWS);
  for (let r = 0; r < kept; r++) {
    const source = data[r];
    const row: SheetCell[] = [];
    rows.push(row);
    if (!source) continue;
    const width = Math.min(source.length, MAX_SHEET_COLS);
    let filled = 0;
    for (let c = 0; c < width; c++) {
      const cell = cellFromWorkbook(source[c], date1904, formats);
      row[c] = cell;
      if (cell.kind !== "empty") filled++;
      if (cell.kind === "error" && cell.code === "formula-no-cache") formulaCells.push(cellRef(r, c));
    }
    if (limits.budget && !limits.budget.take(filled)) return { sheet: { name, cells: [] }, issues: [], overBudget: true };
    for (let c = MAX_SHEET_COLS; !truncated && c < source.length; c++) truncated = holdsSomething(source[c]);
  }
  for (let r = MAX_SHEET_ROWS; !truncated && r < data.length; r++) {
    const source = data[r];
    if (source) truncated = source.some(holdsSomething);
  }
  const issues: WorkbookIssue[] = [];
  if (formulaCells.length > 0) issues.push({ code: "formula-no-cache", sheet: name, cells: formulaCells });
  if (truncated) issues.push({ code: "sheet-truncated", sheet: name, rows: MAX_SHEET_ROWS, cols: MAX_SHEET_COLS });
  return { sheet: { name, cells: trimSheet(rows) }, issues };
}
