/**
 * SheetJS's cells to the program's cells, within the row and column limits. Only the library's
 * number-format functions are needed here, passed in, so nothing of the library loads before a
 * workbook is actually read.
 */
import type { CellObject } from "@e965/xlsx";
import { DATE_1904_OFFSET, UNIX_EPOCH_SERIAL } from "./excelValues";
import { MAX_CELL_CHARS, MAX_SHEET_COLS, MAX_SHEET_ROWS, ReadRefused, SheetBudget, type CutCause } from "./readLimits";
import {
  EMPTY_CELL,
  FORMULA_NO_CACHE_MESSAGE,
  cellRef,
  trimSheet,
  truncationIssue,
  withoutControlCharacters,
  type ImportedSheet,
  type SheetCell,
  type WorkbookIssue,
} from "./sheet";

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
  const trimmed = withoutControlCharacters(text).trim();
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
      // The day of a date-time is its date: 16 March at noon is 16 March, never the 17th.
      return { kind: "number", value: Math.floor(ms / MS_PER_DAY) + UNIX_EPOCH_SERIAL, isDate: true };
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
}

export interface SheetLimits {
  /**
   * The reader was asked for one row past the limit and no more: the last row index its sheet
   * spans, from the file's own dimension, when that reaches further than the rows it built.
   */
  spannedLastRow?: number;
}

/**
 * A dense SheetJS sheet's rows (`ws["!data"]`) converted within 50,000 rows and 256 columns and
 * the cells and characters a sheet keeps; throws `ReadRefused` for a text longer than a cell can be.
 */
export function sheetFromWorkbook(
  name: string,
  data: ReadonlyArray<ReadonlyArray<CellObject | null | undefined> | null | undefined>,
  date1904: boolean,
  formats: NumberFormats,
  limits: SheetLimits = {},
): ConvertedSheet {
  const rows: SheetCell[][] = [];
  const formulaCells: string[] = [];
  const budget = new SheetBudget();
  const cut = new Set<CutCause>();
  if ((limits.spannedLastRow ?? 0) >= READ_SHEET_ROWS) cut.add("rows");
  let rowsRead = MAX_SHEET_ROWS;
  const kept = Math.min(data.length, MAX_SHEET_ROWS);
  let r = 0;
  for (; r < kept; r++) {
    const source = data[r];
    const row: SheetCell[] = [];
    if (!source) {
      rows.push(row);
      continue;
    }
    const width = Math.min(source.length, MAX_SHEET_COLS);
    let filled = 0;
    let text = 0;
    const formulas: string[] = [];
    for (let c = 0; c < width; c++) {
      const cell = cellFromWorkbook(source[c], date1904, formats);
      row[c] = cell;
      if (cell.kind === "empty") continue;
      filled++;
      if (cell.kind === "text") {
        if (cell.text.length > MAX_CELL_CHARS) throw new ReadRefused({ kind: "cell", sheet: name, cell: cellRef(r, c), limit: MAX_CELL_CHARS });
        text += cell.text.length;
      }
      if (cell.kind === "error" && cell.code === "formula-no-cache") formulas.push(cellRef(r, c));
    }
    if (!budget.takeRow(filled, text)) {
      cut.add(budget.cause ?? "cells");
      rowsRead = r;
      break;
    }
    rows.push(row);
    formulaCells.push(...formulas);
    for (let c = MAX_SHEET_COLS; !cut.has("cols") && c < source.length; c++) if (holdsSomething(source[c])) cut.add("cols");
  }
  for (; budget.cause === null && !cut.has("rows") && r < data.length; r++) {
    const source = data[r];
    if (source && r >= MAX_SHEET_ROWS && source.some(holdsSomething)) cut.add("rows");
  }
  const issues: WorkbookIssue[] = [];
  if (formulaCells.length > 0) issues.push({ code: "formula-no-cache", sheet: name, cells: formulaCells });
  if (cut.size > 0) issues.push(truncationIssue(name, rowsRead, cut));
  return { sheet: { name, cells: trimSheet(rows) }, issues };
}
