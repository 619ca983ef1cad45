import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as XLSX from "@e965/xlsx";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import arHistory from "./i18n/ar.json";
import arCommon from "../../app/i18n/ar.json";
import { buildHistoryWorkbook, WORKBOOK_COLUMNS, type WorkbookLabels } from "./historyWorkbook";
import { historyEntry } from "./testing/entries";

const zoneBefore = process.env.TZ;
const folder = mkdtempSync(join(tmpdir(), "history-workbook-"));
beforeAll(() => {
  // The done-at column is local time: one zone for the whole file keeps its numbers known.
  process.env.TZ = "Africa/Cairo";
});
afterAll(() => {
  process.env.TZ = zoneBefore;
  rmSync(folder, { recursive: true, force: true });
});

const rows = [
  historyEntry({
    id: "a",
    values: { payee: "شركة النور", amount: "1234.5", date: "2024-03-10" },
    printedAt: "2024-03-10T16:00:40.000Z",
    printerName: "Default",
    language: "ar",
  }),
  historyEntry({
    id: "b",
    batchId: "b1",
    batchName: "March.xlsx",
    values: { payee: "00123", amount: "", date: "", instalment: { n: 3, total: 12 } },
    status: "draft",
    language: "en",
  }),
  historyEntry({
    id: "c",
    values: { payee: "=1+1", amount: "99", date: "2024-02-30" },
    status: "exported_pdf",
    printedAt: "2024-03-11T07:30:00.000Z",
    outputPath: "/home/user/صكوك/cheque.pdf",
    language: "mixed",
  }),
];

const status = arHistory.status as Record<string, string>;
const languages = arCommon.languages as Record<string, string>;
const arabicLabels: WorkbookLabels = {
  headers: WORKBOOK_COLUMNS.map((column) => (arHistory.columns as Record<string, string>)[column.key] ?? ""),
  statusLabel: (value) => status[value] ?? value,
  sheetName: arHistory.sheetName,
  printerLabel: (name) => (name === "Default" ? "الافتراضية" : name),
  languageLabel: (language) => languages[language] ?? language,
  batchLabel: (row) => `${row.batchName} title`,
  rightToLeft: true,
};

/** What openpyxl, a second reader, finds in the file. */
function readWithOpenpyxl(path: string) {
  const script = `
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = [[{"value": c.value.isoformat() if hasattr(c.value, "isoformat") else c.value, "type": c.data_type, "format": c.number_format}
          for c in row] for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=11)]
widths = [sheet.column_dimensions[chr(65 + i)].width for i in range(11)]
print(json.dumps({"names": book.sheetnames, "cells": cells, "widths": widths, "rightToLeft": bool(sheet.sheet_view.rightToLeft)}))
`;
  const run = spawnSync("/usr/bin/python3", ["-c", script, path], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(run.stderr);
  return JSON.parse(run.stdout) as {
    names: string[];
    cells: { value: unknown; type: string; format: string }[][];
    widths: number[];
    rightToLeft: boolean;
  };
}

describe("the history workbook", () => {
  let bytes: Uint8Array;
  beforeAll(async () => {
    bytes = await buildHistoryWorkbook(rows, arabicLabels);
  });

  it("is read back by SheetJS with typed cells, formats and widths", () => {
    const book = XLSX.read(bytes, { cellNF: true, cellStyles: true });
    expect(book.SheetNames).toEqual(["الشيكات"]);
    const sheet = book.Sheets["الشيكات"]!;
    const cell = (ref: string) => sheet[ref] as XLSX.CellObject | undefined;
    expect(["A1", "B1", "F1", "K1"].map((ref) => cell(ref)?.v)).toEqual(["التاريخ", "المستفيد", "الحالة", "الملف"]);
    expect(cell("A2")).toMatchObject({ t: "n", v: 45361, z: "dd/mm/yyyy" });
    expect(cell("B2")).toMatchObject({ t: "s", v: "شركة النور" });
    expect(cell("C2")).toMatchObject({ t: "n", v: 1234.5, z: "#,##0.00", w: "1,234.50" });
    expect(cell("E2")).toMatchObject({ t: "s", v: "" });
    expect(cell("F2")?.v).toBe("مطبوع");
    expect(cell("G2")).toMatchObject({ t: "n", v: 45361.75, z: "dd/mm/yyyy hh:mm" });
    expect([cell("H2")?.v, cell("J2")?.v]).toEqual(["الافتراضية", "العربية"]);
    // A cheque without a date or amount: no cell; a payee of digits stays text.
    expect([cell("A3"), cell("C3"), cell("G3")]).toEqual([undefined, undefined, undefined]);
    expect(cell("B3")).toMatchObject({ t: "s", v: "00123" });
    expect([cell("E3")?.v, cell("F3")?.v, cell("I3")?.v]).toEqual(["March.xlsx title", "غير مطبوع", "3/12"]);
    // A payee that looks like a formula is no formula; an impossible date leaves the cell empty.
    expect(cell("B4")).toMatchObject({ t: "s", v: "=1+1" });
    expect(cell("B4")?.f).toBeUndefined();
    expect(cell("A4")).toBeUndefined();
    expect(cell("K4")?.v).toBe("/home/user/صكوك/cheque.pdf");
    expect((sheet["!cols"] ?? []).map((column) => column.wch)).toEqual(WORKBOOK_COLUMNS.map((column) => column.width));
  });

  it("is read back by openpyxl: dates as dates, numbers as numbers, texts as texts", () => {
    const path = join(folder, "history.xlsx");
    writeFileSync(path, bytes);
    const { names, cells, widths, rightToLeft } = readWithOpenpyxl(path);
    expect(names).toEqual(["الشيكات"]);
    expect(rightToLeft).toBe(true);
    expect(cells[0]!.map((c) => c.value)).toEqual(WORKBOOK_COLUMNS.map((column) => (arHistory.columns as Record<string, string>)[column.key]));
    const [a, b, c, , , f, g] = cells[1]!;
    expect(a).toEqual({ value: "2024-03-10T00:00:00", type: "d", format: "dd/mm/yyyy" });
    expect(b).toMatchObject({ value: "شركة النور", type: "s" });
    expect(c).toEqual({ value: 1234.5, type: "n", format: "#,##0.00" });
    expect(f!.value).toBe("مطبوع");
    expect(g).toEqual({ value: "2024-03-10T18:00:00", type: "d", format: "dd/mm/yyyy hh:mm" });
    expect(cells[2]![1]).toMatchObject({ value: "00123", type: "s" });
    expect(cells[2]![8]).toMatchObject({ value: "3/12", type: "s" });
    expect(cells[2]![0]!.value).toBeNull();
    expect(cells[3]![1]).toMatchObject({ value: "=1+1", type: "s" });
    expect(cells[3]![10]!.value).toBe("/home/user/صكوك/cheque.pdf");
    // Widths travel in Excel's own unit, a little over the count of characters.
    expect(widths.map(Math.floor)).toEqual(WORKBOOK_COLUMNS.map((column) => column.width));
  });

  it("leaves printer, language and batch as they are without label functions, and the sheet left to right", async () => {
    const english = await buildHistoryWorkbook(rows, { headers: [], statusLabel: (value) => value });
    const book = XLSX.read(english);
    expect(book.SheetNames).toEqual(["Cheques"]);
    const sheet = book.Sheets.Cheques!;
    expect([sheet.H2?.v, sheet.J2?.v, sheet.E3?.v, sheet.F3?.v]).toEqual(["Default", "ar", "", "draft"]);
    const path = join(folder, "english.xlsx");
    writeFileSync(path, english);
    expect(readWithOpenpyxl(path).rightToLeft).toBe(false);
  });

  it("writes a batch title outside the Basic Multilingual Plane as a sheet name Excel accepts", async () => {
    const book = XLSX.read(await buildHistoryWorkbook(rows, { ...arabicLabels, sheetName: "\u{1F4B8}".repeat(20) }));
    expect(book.SheetNames).toEqual(["\u{1F4B8}".repeat(15)]);
  });
});
