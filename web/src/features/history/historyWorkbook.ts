/**
 * The history as an Excel workbook: one sheet, a header row, one row per cheque. Every cell is
 * typed here, so a payee such as "00123" or "=1+1" stays the text it is.
 */
import type { CellObject, WorkSheet } from "@e965/xlsx";
import type { PrintedLanguage } from "../../app/data/repos/cheques";
import type { HistoryEntry } from "../../app/data/repos/history";
import type { ChequeStatus } from "../../app/model/cheque";
import { toMinorUnits } from "../../app/model/money";
import { DEFAULT_SHEET_NAME, excelSerialDate, excelSerialDateTime, excelSheetName } from "./excelValues";

export const WORKBOOK_COLUMNS = [
  { key: "date", width: 12 },
  { key: "payee", width: 32 },
  { key: "amount", width: 16 },
  { key: "template", width: 24 },
  { key: "batch", width: 24 },
  { key: "status", width: 12 },
  { key: "doneAt", width: 18 },
  { key: "printer", width: 18 },
  { key: "instalment", width: 10 },
  { key: "language", width: 12 },
  { key: "file", width: 40 },
] as const;

export const DATE_FORMAT = "dd/mm/yyyy";
export const DATE_TIME_FORMAT = "dd/mm/yyyy hh:mm";
export const AMOUNT_FORMAT = "#,##0.00";

export interface WorkbookLabels {
  /** The eleven header texts, in column order. */
  headers: readonly string[];
  statusLabel(status: ChequeStatus): string;
  sheetName?: string;
  printerLabel?(printerName: string): string;
  languageLabel?(language: PrintedLanguage): string;
  batchLabel?(row: HistoryEntry): string;
  /** The sheet reads right to left (column A at the right), as in an Arabic Excel. */
  rightToLeft?: boolean;
}

type Cell = CellObject | null;

const text = (value: string): CellObject => ({ t: "s", v: value });
const number = (value: number | null, format: string): Cell => (value === null ? null : { t: "n", v: value, z: format });

/** A stored amount read exactly, as a number; a text that is no amount stays that text. */
function amountCell(amount: string): Cell {
  if (amount.trim() === "") return null;
  if (toMinorUnits(amount) === null) return text(amount);
  return number(Number(amount), AMOUNT_FORMAT);
}

function chequeRow(row: HistoryEntry, labels: WorkbookLabels): Cell[] {
  const { values } = row;
  const instalment = values.instalment ? `${values.instalment.n}/${values.instalment.total}` : "";
  return [
    number(excelSerialDate(values.date), DATE_FORMAT),
    text(values.payee),
    amountCell(values.amount),
    text(row.templateName),
    text(row.batchId !== null && labels.batchLabel ? labels.batchLabel(row) : ""),
    text(labels.statusLabel(row.status)),
    number(excelSerialDateTime(row.printedAt), DATE_TIME_FORMAT),
    text(row.printerName ? (labels.printerLabel?.(row.printerName) ?? row.printerName) : ""),
    text(instalment),
    text(row.language ? (labels.languageLabel?.(row.language) ?? row.language) : ""),
    text(row.outputPath ?? ""),
  ];
}

/**
 * The XLSX bytes of the rows, whose `printedAt` already holds when each was printed or exported.
 * The workbook writer is loaded only when a workbook is first made.
 */
export async function buildHistoryWorkbook(rows: readonly HistoryEntry[], labels: WorkbookLabels): Promise<Uint8Array> {
  const XLSX = await import("@e965/xlsx");
  const table: Cell[][] = [labels.headers.map(text), ...rows.map((row) => chequeRow(row, labels))];
  const sheet: WorkSheet = {};
  table.forEach((cells, r) =>
    cells.forEach((cell, c) => {
      if (cell) sheet[XLSX.utils.encode_cell({ r, c })] = cell;
    }),
  );
  sheet["!ref"] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: table.length - 1, c: WORKBOOK_COLUMNS.length - 1 } });
  sheet["!cols"] = WORKBOOK_COLUMNS.map((column) => ({ wch: column.width }));
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, excelSheetName(labels.sheetName ?? DEFAULT_SHEET_NAME));
  if (labels.rightToLeft) book.Workbook = { ...book.Workbook, Views: [{ RTL: true }] };
  const written: ArrayBuffer = XLSX.write(book, { type: "array", bookType: "xlsx", compression: true });
  return new Uint8Array(written);
}
