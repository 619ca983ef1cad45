// Choosing another sheet of a workbook on the mapping step: only then is it read, from the file's
// bytes the batch kept, and its table detected afresh.
import { describe, expect, it } from "vitest";
import { createBatchStore } from "./batchStore";
import { readSpreadsheet } from "./sheets/readSpreadsheet";
import { cellText } from "./sheets/sheet";
import { openWorkbook, readWorkbookSheet } from "./sourceRead";
import { excelParts, SHEET_START, writeZip } from "./sheets/testdata/zipFiles";
import * as XLSX from "@e965/xlsx";

function months(): Uint8Array {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["Notes"], ["May is closed"]]), "May");
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["Title"], [], ["Payee", "Amount"], ["Ali", 100], ["Omar", 200]]), "June");
  return new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

const store = () => createBatchStore({ cheques: () => ({ removeDrafts: async () => undefined }) });

describe("readWorkbookSheet", () => {
  it("reads the chosen sheet when it is chosen and detects its table", async () => {
    const bytes = months();
    const batch = store();
    openWorkbook(await readSpreadsheet(bytes, "months.xlsx"), "months.xlsx", "file", batch, { bytes, name: "months.xlsx" });
    batch.getState().set({ mapping: { payee: 0 } });
    expect(batch.getState().workbook!.sheets.map((sheet) => sheet.unread ?? false)).toEqual([false, true]);

    expect(await readWorkbookSheet(1, batch)).toBeNull();
    const state = batch.getState();
    expect(state.sheetIndex).toBe(1);
    expect(state.workbook!.sheets.map((sheet) => sheet.unread ?? false)).toEqual([true, false]);
    expect(state.workbook!.sheets[1]!.cells.slice(2).map((row) => row.map(cellText))).toEqual([
      ["Payee", "Amount"],
      ["Ali", "100"],
      ["Omar", "200"],
    ]);
    expect(state.range).toEqual({ headerRow: 2, firstCol: 0, lastCol: 1, firstDataRow: 3, lastDataRow: 4 });
    expect(state.mapping).toEqual({});
  });

  it("keeps the sheet in use and answers the reason when the chosen one cannot be read", async () => {
    // The second sheet holds a cell longer than a cell can be.
    const bytes = await writeZip([
      ...excelParts("May", "June"),
      { name: "xl/worksheets/sheet1.xml", pieces: () => [SHEET_START, '<row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>'] },
      { name: "xl/worksheets/sheet2.xml", pieces: () => [SHEET_START, `<row r="1"><c r="B1" t="inlineStr"><is><t>${"x".repeat(40_000)}</t></is></c></row></sheetData></worksheet>`] },
    ]);
    const batch = store();
    openWorkbook(await readSpreadsheet(bytes, "months.xlsx"), "months.xlsx", "file", batch, { bytes, name: "months.xlsx" });
    const failure = await readWorkbookSheet(1, batch);
    expect(failure).toMatchObject({ body: "source.readFailed.tooLarge.cell", values: { cell: "\u2068B1\u2069", sheet: "\u2068June\u2069" } });
    expect(batch.getState().sheetIndex).toBe(0);
    expect(batch.getState().workbook!.sheets.map((sheet) => sheet.unread ?? false)).toEqual([false, true]);
  });
});
