import { describe, expect, it } from "vitest";
import { readPastedText } from "./sheets/delimitedText";
import { EMPTY_CELL, trimSheet, type ImportedSheet, type SheetCell } from "./sheets/sheet";
import { detectTable, parseRangeText, rangeLabel, type TableRange } from "./tableRange";

/** A sheet from rows of texts and numbers ("" and null are empty cells). */
function sheetOf(rows: (string | number | null)[][]): ImportedSheet {
  const cells = rows.map((row) =>
    row.map((value): SheetCell => {
      if (typeof value === "number") return { kind: "number", value, isDate: false };
      return value ? { kind: "text", text: value } : EMPTY_CELL;
    }),
  );
  return { name: "Sheet1", cells: trimSheet(cells) };
}

const range = (headerRow: number, firstCol: number, lastCol: number, lastDataRow: number): TableRange => ({
  headerRow,
  firstCol,
  lastCol,
  firstDataRow: headerRow + 1,
  lastDataRow,
});

describe("detectTable", () => {
  it("finds C4:D34 under a title, without the totals row", () => {
    const rows: (string | number | null)[][] = [["Cheques for March 2025"], [], []];
    rows.push([null, null, "Payee", "Amount"]);
    for (let n = 1; n <= 30; n++) rows.push([null, null, `Payee ${n}`, n * 100]);
    rows.push([null, "Total", null, 46_500]);
    const found = detectTable(sheetOf(rows));
    expect(found).toEqual(range(3, 2, 3, 33));
    expect(rangeLabel(found!)).toBe("C4:D34");
  });

  it.each([
    ["keeps a totals-looking last row when it is the only data row", [["Payee", "Amount"], ["Total", 5]], range(0, 0, 1, 1)],
    ["drops an Arabic totals row", [["المستفيد", "المبلغ"], ["علي", 5], ["عمر", 6], ["الإجمالي", 11]], range(0, 0, 1, 2)],
    ["ends the data at the first empty row", [["Payee", "Amount"], ["Ali", 5], [], ["Omar", 6]], range(0, 0, 1, 1)],
    [
      "jumps one empty header cell over a filled column",
      [["Payee", null, "Date"], ["Ali", 5, "13/02/2025"], ["Omar", 6, "14/02/2025"]],
      range(0, 0, 2, 2),
    ],
    ["does not jump over an empty column", [["Payee", null, "Date"], ["Ali", null, "13/02/2025"]], range(0, 2, 2, 1)],
    [
      "prefers the table with more values",
      [["Notes", null, "Payee", "Amount"], ["see below", null, "Ali", 5], [null, null, "Omar", 6]],
      range(0, 2, 3, 2),
    ],
    [
      "on equal values prefers the table with more known headers",
      [["Foo", "Bar", null, "Payee", "Amount"], [1, 2, null, 3, 4]],
      range(0, 3, 4, 1),
    ],
    ["needs a header-like cell", [[1, 2], [3, 4]], null],
    ["needs a data row", [["Payee", "Amount"]], null],
    ["reads amounts and dates as values, not headers", [["1,500", "13/02/2025"], ["2,000", "14/02/2025"]], null],
  ] as const)("%s", (_, rows, expected) => {
    expect(detectTable(sheetOf(rows as unknown as (string | number | null)[][]))).toEqual(expected);
  });

  it("looks for headers only in the first 50 rows and 20 columns", () => {
    const late: (string | number | null)[][] = Array.from({ length: 50 }, () => [null]);
    late.push(["Payee", "Amount"], ["Ali", 5]);
    expect(detectTable(sheetOf(late))).toBeNull();
    const wide = [[...Array<null>(20).fill(null), "Payee", "Amount"], [...Array<null>(20).fill(null), "Ali", 5]];
    expect(detectTable(sheetOf(wide))).toBeNull();
  });

  it("finds the table of a pasted sheet with Arabic headers", () => {
    const sheet = readPastedText("اسم المستفيد\tالمبلغ\tتاريخ الاستحقاق\nأحمد\t1,500\t13/02/2025\nسارة\t2,000\t14/02/2025\n");
    expect(detectTable(sheet)).toEqual(range(0, 0, 2, 2));
  });
});

describe("parseRangeText", () => {
  it.each([
    ["C4:D34", range(3, 2, 3, 33)],
    [" c4 : d34 ", range(3, 2, 3, 33)],
    ["A1:A2", range(0, 0, 0, 1)],
    ["AA10:IV50000", range(9, 26, 255, 49_999)],
    ["C٤:D٣٤", range(3, 2, 3, 33)],
  ])("%j", (text, expected) => {
    expect(parseRangeText(text)).toEqual(expected);
    expect(parseRangeText(rangeLabel(expected))).toEqual(expected);
  });

  it.each(["", "C4", "C4:D4", "C5:D4", "D4:C34", "C0:D5", "ABCD1:D5", "C4:D12345678", "C 4:D34", "C4-D34", "4C:5D"])("refuses %j", (text) => {
    expect(parseRangeText(text)).toBeNull();
  });
});
