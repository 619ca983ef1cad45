/**
 * One sheet of an Excel workbook (XLSX, XLSM) read by the program itself: the frame from the small
 * parts, the chosen sheet cell by cell as it inflates, then the shared texts its kept rows name.
 * The other sheets are listed by name until one is chosen.
 */
import { MAX_SHEET_ROWS, SheetBudget, type CutCause } from "./readLimits";
import { trimSheet, truncationIssue, type ImportedSheet, type ImportedWorkbook, type SheetCell, type WorkbookIssue } from "./sheet";
import { pickSharedStrings } from "./sharedStrings";
import type { NumberFormats } from "./workbookCells";
import type { XlsxFrame } from "./xlsxFrame";
import { scanXlsxSheet, type ScannedSheet } from "./xlsxSheet";

/** The library's number-format functions and its table of built-in formats. */
export interface FormatLibrary extends NumberFormats {
  /** Built-in formats by id. */
  table: Readonly<Record<number, string>>;
}

/** Reads sheet `index` of the workbook `frame` describes. */
export function readXlsxBook(bytes: Uint8Array, frame: XlsxFrame, index: number, library: FormatLibrary): ImportedWorkbook {
  const issues: WorkbookIssue[] = [];
  const sheets = frame.sheets.map(({ name, part }, at): ImportedSheet => {
    if (at !== index) return { name, cells: [], unread: true };
    if (!part) return { name, cells: [] };
    const scanned = scanXlsxSheet(bytes, part, name, {
      date1904: frame.date1904,
      formatOf: (style) => {
        const id = frame.styleFormats[style];
        return id === undefined ? undefined : (frame.formats.get(id) ?? library.table[id]);
      },
      formats: library,
    });
    const texts = frame.sharedStrings ? pickSharedStrings(bytes, frame.sharedStrings, scanned.shared, name) : new Map<number, string>();
    const { cells, rowsRead, cut } = keptCells(scanned, texts);
    // Formulas in rows cut for their characters are not the sheet's any more.
    const formulas = scanned.formulaCells.filter((ref) => Number(/\d+$/.exec(ref)?.[0]) <= rowsRead);
    if (formulas.length > 0) issues.push({ code: "formula-no-cache", sheet: name, cells: formulas });
    if (cut.size > 0) issues.push(truncationIssue(name, rowsRead, cut));
    return { name, cells };
  });
  return { sheets, issues };
}

/**
 * The scanned rows with their shared texts in place, as many as fit the characters a sheet keeps
 * once those texts are counted.
 */
function keptCells(scanned: ScannedSheet, texts: ReadonlyMap<number, string>): { cells: SheetCell[][]; rowsRead: number; cut: Set<CutCause> } {
  const cut = new Set(scanned.cut);
  const budget = new SheetBudget();
  let rowsRead = scanned.cutAt ?? MAX_SHEET_ROWS;
  const rows: SheetCell[][] = [];
  for (let i = 0; i < scanned.order.length; i++) {
    const r = scanned.order[i]!;
    const row = scanned.rows[r]!;
    let text = scanned.rowText[i]!;
    let cells = scanned.rowCells[i]!;
    for (let c = 0; c < row.length; c++) {
      const cell = row[c];
      if (typeof cell !== "number") continue;
      const shared = texts.get(cell) ?? "";
      if (shared === "") {
        row[c] = undefined;
        cells--;
      } else {
        row[c] = { kind: "text", text: shared };
        text += shared.length;
      }
    }
    if (!budget.takeRow(cells, text)) {
      cut.add(budget.cause ?? "chars");
      rowsRead = r;
      break;
    }
    rows[r] = row as SheetCell[];
  }
  return { cells: trimSheet(rows), rowsRead, cut };
}
