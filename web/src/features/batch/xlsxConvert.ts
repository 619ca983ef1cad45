/**
 * The kept rows of an Excel sheet (as the scan left them) to the program's cells. The library reads
 * the workbook around the sheet (its styles, number formats, date system); the cells are made here,
 * row by row, and go through the same conversion as the library's own cells, so a sheet of 50,000
 * rows never stands in the page's memory as half a million of the library's cell objects.
 */
import type { CellObject } from "@e965/xlsx";
import { MAX_SHEET_COLS, MAX_SHEET_ROWS } from "./readLimits";
import { cellRef, trimSheet, type SheetCell, type WorkbookIssue } from "./sheet";
import { cellFromWorkbook, EXCEL_ERROR_TEXTS, type ConvertedSheet, type NumberFormats } from "./workbookCells";
import { walkCells } from "./xlsxCells";
import { cellFilled, ownText, placeOf, sharedIndex, type ScannedSheet } from "./xlsxSheet";

/** What the library read of the workbook around a sheet. */
export interface SheetFrame {
  /** The texts: the shared ones named (in `refs` order), then the cells' own, in the rows' order. */
  texts: readonly string[];
  /** The shared text indexes named, ascending. */
  refs: Uint32Array;
  /** Each style's number format id. */
  styles: ReadonlyArray<{ numFmtId?: unknown } | undefined> | undefined;
  /** Number formats by id, the workbook's own included. */
  formatTable: Readonly<Record<number, string>>;
}

const ERROR_CODES: ReadonlyMap<string, number> = new Map(Object.entries(EXCEL_ERROR_TEXTS).map(([code, text]) => [text, Number(code)]));
const TIME_ZONE = /(?:[zZ]|[+-]\d\d:?\d\d)$/;

/** Converts the first `keptRows` scanned rows of sheet `name`; `date1904` is the workbook's date system. */
export function convertScannedSheet(
  name: string,
  read: { sheet: ScannedSheet; keptRows: number; truncated: boolean; frame: SheetFrame },
  date1904: boolean,
  formats: NumberFormats,
): ConvertedSheet {
  const { sheet, keptRows, truncated, frame } = read;
  const rows: SheetCell[][] = [];
  const formulaCells: string[] = [];
  const textOf = (index: number): string => frame.texts[index] ?? "";
  let ownTexts = frame.refs.length;
  for (let i = 0; i < keptRows; i++) {
    const r = sheet.rowIndexes[i]!;
    const content = sheet.rows[i]!;
    const row: SheetCell[] = (rows[r] = []);
    let col = -1;
    walkCells(content, (cell) => {
      col = cell.col >= 0 ? cell.col : col + 1;
      if (!cellFilled(content, cell) || col >= MAX_SHEET_COLS || r >= MAX_SHEET_ROWS) return;
      const style = cell.style >= 0 ? frame.styles?.[cell.style] : undefined;
      const fmtId = typeof style?.numFmtId === "number" ? style.numFmtId : Number(style?.numFmtId ?? 0) || 0;
      const object: CellObject = { t: "z", z: frame.formatTable[fmtId] };
      const value = cell.valueStart >= 0 ? content.slice(cell.valueStart, cell.valueEnd) : undefined;
      const own = ownText(content, cell);
      if (own !== null) {
        object.t = "s";
        object.v = textOf(ownTexts++);
      } else if (cell.type === "s") {
        const shared = sharedIndex(content, cell);
        if (shared >= 0) {
          object.t = "s";
          object.v = textOf(placeOf(frame.refs, shared));
        }
      } else if (value !== undefined && value !== "") {
        switch (cell.type) {
          case "b":
            object.t = "b";
            object.v = value === "1" || value === "true";
            break;
          case "e":
            object.t = "e";
            object.v = ERROR_CODES.get(value.trim());
            break;
          case "d":
            object.t = "d";
            object.v = new Date(TIME_ZONE.test(value) ? value : `${value}Z`);
            break;
          default:
            object.t = "n";
            object.v = Number.parseFloat(value);
        }
      }
      // A formula whose result was never saved: nothing but the formula.
      if (cell.formula && object.v === undefined) object.f = "";
      const converted = cellFromWorkbook(object, date1904, formats);
      row[col] = converted;
      if (converted.kind === "error" && converted.code === "formula-no-cache") formulaCells.push(cellRef(r, col));
    });
  }
  const issues: WorkbookIssue[] = [];
  if (formulaCells.length > 0) issues.push({ code: "formula-no-cache", sheet: name, cells: formulaCells });
  if (truncated) {
    const rowsRead = keptRows < sheet.rows.length ? sheet.rowIndexes[keptRows]! : (sheet.cutAt ?? MAX_SHEET_ROWS);
    issues.push({ code: "sheet-truncated", sheet: name, rows: rowsRead, cols: MAX_SHEET_COLS });
  }
  return { sheet: { name, cells: trimSheet(rows) }, issues };
}
