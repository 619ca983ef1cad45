/**
 * What a batch keeps of a sheet, whatever its source (a workbook, a CSV, pasted rows). The page reads
 * in its own process, which the system ends when it grows too far, so the limits count what is
 * kept (rows, columns, cells, characters) and not the file's bytes: a small file may ask for
 * gigabytes, and a large one may hold a table of a few megabytes beside things nobody reads.
 *
 * Rows, columns, cells and characters past their limit are cut, row by row, and the sheet says so
 * (a "sheet-truncated" issue, shown on the mapping step). A single cell longer than a spreadsheet
 * program lets a cell be is not cut (half a payee is a wrong cheque): the file is refused, naming
 * the cell.
 */

/** Rows kept of a sheet (indexes 0 to 49,999). */
export const MAX_SHEET_ROWS = 50_000;
/** Columns kept of a sheet (indexes 0 to 255). */
export const MAX_SHEET_COLS = 256;
/** The most characters one cell holds: what Excel lets a cell hold. */
export const MAX_CELL_CHARS = 32_767;
/**
 * Filled cells kept of a sheet: 50,000 rows of 40 columns. Measured in the program's web process,
 * this keeps a sheet and its review well under a gigabyte.
 */
export const MAX_SHEET_CELLS = 2_000_000;
/** Characters of text kept of a sheet, all cells together: 50,000 rows of 40 cells of 16 characters. */
export const MAX_SHEET_TEXT = 32 * 1024 * 1024;
/**
 * The bytes a workbook part other than a sheet or its shared texts may take once inflated (the
 * workbook, its styles and relationships: a few kilobytes in a real file), and a workbook the
 * spreadsheet library reads whole (an old binary .xls, an HTML table).
 */
export const MAX_PART_BYTES = 64 * 1024 * 1024;

/**
 * The bytes a sheet, its shared texts or an OpenDocument content may take once inflated, read as a
 * stream. Far above any real table (50,000 rows of 8 columns take 15 MiB in Excel's XML and 40 MiB
 * in LibreOffice's), it keeps a part padded to gigabytes from taking the page's time: a sheet is
 * cut where it passes, shared texts or an OpenDocument content past it refuse the file.
 */
export const MAX_STREAMED_BYTES = 128 * 1024 * 1024;

/**
 * The bytes of a file a batch reads: a workbook of 50,000 rows takes a few megabytes and a CSV of a
 * million rows some 40. Past it a file is refused unread: it is mostly what no batch keeps, and its
 * bytes alone, on their way from the host to the page, would take gigabytes.
 */
export const MAX_FILE_BYTES = MAX_STREAMED_BYTES;

/** What a sheet was cut by: rows past the last, columns past the last, or its cells or characters running out. */
export type CutCause = "rows" | "cols" | "cells" | "chars";

/** The causes in the order a notice names them. */
export const CUT_CAUSES: readonly CutCause[] = ["rows", "cols", "cells", "chars"];

/** Why a file cannot be read at all. */
export type ReadRefusal =
  /** A cell longer than a cell can be; `cell` is its A1 reference. */
  | { kind: "cell"; sheet: string; cell: string; limit: number }
  /** A workbook part that would take more than `limit` bytes once inflated. */
  | { kind: "part"; part: string; limit: number }
  /** An HTML table with more than `limit` cells spanning rows or columns. */
  | { kind: "spans"; limit: number }
  /** A file of `size` bytes, more than the `limit` a batch reads of a file. */
  | { kind: "file"; size: number; limit: number };

function refusalText(refusal: ReadRefusal): string {
  switch (refusal.kind) {
    case "cell":
      return `cell ${refusal.cell} of ${refusal.sheet} holds more than ${refusal.limit} characters`;
    case "part":
      return `the part ${refusal.part} would take more than ${refusal.limit} bytes`;
    case "spans":
      return `the table has more than ${refusal.limit} cells spanning rows or columns`;
    case "file":
      return `the file takes ${refusal.size} bytes, more than the ${refusal.limit} read of a file`;
  }
}

/** Thrown by a reader when a file cannot be read within the limits. */
export class ReadRefused extends Error {
  override readonly name = "ReadRefused";
  constructor(readonly refusal: ReadRefusal) {
    super(refusalText(refusal));
  }
}

/**
 * Counts the cells and characters kept of one sheet as its rows come. A row that would pass a limit
 * is not taken, nor any after it: a sheet is cut between rows, never inside one.
 */
export class SheetBudget {
  private cells = 0;
  private text = 0;
  private full = false;
  /** What ran out first, once a row was refused. */
  cause: "cells" | "chars" | null = null;

  constructor(
    private readonly maxCells: number = MAX_SHEET_CELLS,
    private readonly maxText: number = MAX_SHEET_TEXT,
  ) {}

  /** Takes a row of `cells` filled cells and `text` characters; false (from then on) when it does not fit. */
  takeRow(cells: number, text: number): boolean {
    if (this.full) return false;
    if (this.cells + cells > this.maxCells || this.text + text > this.maxText) {
      this.full = true;
      this.cause = this.cells + cells > this.maxCells ? "cells" : "chars";
      return false;
    }
    this.cells += cells;
    this.text += text;
    return true;
  }

  /**
   * Takes as many of `count` like rows (each of `cells` cells and `text` characters) as fit, and
   * answers how many; the sheet is cut after them when that is fewer than `count`.
   */
  takeRows(cells: number, text: number, count: number): number {
    if (this.full) return 0;
    const byCells = cells > 0 ? Math.floor((this.maxCells - this.cells) / cells) : count;
    const byText = text > 0 ? Math.floor((this.maxText - this.text) / text) : count;
    const taken = Math.max(0, Math.min(count, byCells, byText));
    this.cells += cells * taken;
    this.text += text * taken;
    if (taken < count) {
      this.full = true;
      this.cause = byCells <= byText ? "cells" : "chars";
    }
    return taken;
  }

  /** Whether a row was refused: the sheet was cut there. */
  get exhausted(): boolean {
    return this.full;
  }
}
