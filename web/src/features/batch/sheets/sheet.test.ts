import { describe, expect, it } from "vitest";
import { excelSerialToIso, numberToDecimalText } from "./excelValues";
import { cellRef, cellText, columnIndex, EMPTY_CELL, trimSheet, type SheetCell } from "./sheet";
import { cellFromWorkbook, type NumberFormats } from "./workbookCells";

describe("excelSerialToIso", () => {
  it.each([
    [1, "1900-01-01"],
    [59, "1900-02-28"],
    [60, null],
    [61, "1900-03-01"],
    [45658, "2025-01-01"],
    [45658.99999999, "2025-01-02"],
    [45658.9999, "2025-01-01"],
    [0, null],
    [0.9, null],
    [-3, null],
    [2_958_465, "9999-12-31"],
    [2_958_466, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
  ])("%s → %s", (serial, iso) => {
    expect(excelSerialToIso(serial)).toBe(iso);
  });
});

describe("numberToDecimalText", () => {
  it.each([
    [0.1 + 0.2, "0.3"],
    [1234.5, "1234.5"],
    [1500, "1500"],
    [-0, "0"],
    [-12.5, "-12.5"],
    [2.0999999999999996, "2.1"],
    [1e21, "1000000000000000000000"],
    [1.5e-7, "0.00000015"],
    [-1.25e-10, "-0.000000000125"],
    [123456789012345.67, "123456789012346"],
    [Number.NaN, null],
    [Number.NEGATIVE_INFINITY, null],
  ])("%s → %s", (value, text) => {
    expect(numberToDecimalText(value)).toBe(text);
  });
});

describe("cells", () => {
  it.each([
    [0, 0, "A1"],
    [9, 25, "Z10"],
    [0, 26, "AA1"],
    [33, 255, "IV34"],
    [0, 701, "ZZ1"],
    [0, 702, "AAA1"],
  ])("row %s column %s is %s", (row, col, ref) => {
    expect(cellRef(row, col)).toBe(ref);
    expect(columnIndex(ref.replace(/\d+$/, "").toLowerCase())).toBe(col);
  });

  it.each([
    [{ kind: "text", text: "Ali" }, "Ali"],
    [{ kind: "number", value: 45658, isDate: true }, "2025-01-01"],
    [{ kind: "number", value: 60, isDate: true }, ""],
    [{ kind: "number", value: 1500.5, isDate: false, display: "1,500.50" }, "1500.5"],
    [{ kind: "bool", value: true }, "TRUE"],
    [{ kind: "bool", value: false }, "FALSE"],
    [{ kind: "error", code: "excel-error", message: "#REF!" }, ""],
    [EMPTY_CELL, ""],
  ] as const)("cellText(%j) is %j", (cell, text) => {
    expect(cellText(cell as SheetCell)).toBe(text);
  });

  it("trims trailing empty rows and columns and pads the rest with the shared empty cell", () => {
    const a: SheetCell = { kind: "text", text: "a" };
    const b: SheetCell = { kind: "number", value: 1, isDate: false };
    const blank = { kind: "text", text: "  " } as SheetCell;
    const rows = trimSheet([[a, EMPTY_CELL, EMPTY_CELL], undefined, [, , b, blank], [EMPTY_CELL, blank], []]);
    expect(rows).toEqual([
      [a, EMPTY_CELL, EMPTY_CELL],
      [EMPTY_CELL, EMPTY_CELL, EMPTY_CELL],
      [EMPTY_CELL, EMPTY_CELL, b],
    ]);
    expect(rows[1]![0]).toBe(EMPTY_CELL);
    expect(trimSheet([[EMPTY_CELL], [blank]])).toEqual([]);
  });
});

describe("cellFromWorkbook", () => {
  const formats: NumberFormats = {
    is_date: (format) => /y|d/.test(format),
    format: (format, value) => {
      if (format === "broken") throw new Error("bad format");
      return format === "blank" ? "  " : `<${value}>`;
    },
  };
  it.each([
    ["a formula without value", { t: "e", f: "SUM(A1:A2)" }, false, { kind: "error", code: "formula-no-cache", message: "formula without cached value — open and save the file in Excel" }],
    ["a formula over a stub", { t: "z", f: "A1" }, false, { kind: "error", code: "formula-no-cache", message: "formula without cached value — open and save the file in Excel" }],
    ["a formula with its value", { t: "n", v: 3, f: "1+2" }, false, { kind: "number", value: 3, isDate: false }],
    ["a stub", { t: "z" }, false, EMPTY_CELL],
    ["NaN", { t: "n", v: Number.NaN }, false, EMPTY_CELL],
    ["a date", { t: "n", v: 100, z: "yyyy-mm-dd" }, false, { kind: "number", value: 100, isDate: true }],
    ["a 1904 date", { t: "n", v: 100, z: "yyyy-mm-dd" }, true, { kind: "number", value: 1562, isDate: true }],
    ["a 1904 plain number", { t: "n", v: 100 }, true, { kind: "number", value: 100, isDate: false }],
    ["shown text first", { t: "n", v: 5, w: " 5.00 ", z: "0.00" }, false, { kind: "number", value: 5, isDate: false, display: "5.00" }],
    ["formatted when not shown", { t: "n", v: 5, z: "0.00" }, false, { kind: "number", value: 5, isDate: false, display: "<5>" }],
    ["General is never formatted", { t: "n", v: 5, z: "General" }, false, { kind: "number", value: 5, isDate: false }],
    ["a failing format", { t: "n", v: 5, z: "broken" }, false, { kind: "number", value: 5, isDate: false }],
    ["a blank formatted text", { t: "n", v: 5, z: "blank" }, false, { kind: "number", value: 5, isDate: false }],
    ["a text", { t: "s", v: "  Ali  " }, false, { kind: "text", text: "Ali" }],
    ["a blank text", { t: "s", v: " \t" }, false, EMPTY_CELL],
    ["a boolean", { t: "b", v: true }, false, { kind: "bool", value: true }],
    ["an error with its text", { t: "e", v: 7, w: "#DIV/0!" }, false, { kind: "error", code: "excel-error", message: "#DIV/0!" }],
    ["an error by its code", { t: "e", v: 42 }, false, { kind: "error", code: "excel-error", message: "#N/A" }],
    ["an unknown error", { t: "e", v: 99 }, false, { kind: "error", code: "excel-error", message: "#ERROR" }],
    ["a date-time after noon, as its own day", { t: "d", v: new Date(Date.UTC(2025, 0, 1, 13)) }, false, { kind: "number", value: 45658, isDate: true }],
    ["an invalid date", { t: "d", v: new Date(Number.NaN) }, false, EMPTY_CELL],
  ] as const)("%s", (_, cell, date1904, expected) => {
    expect(cellFromWorkbook(cell as never, date1904, formats)).toEqual(expected);
  });
});
