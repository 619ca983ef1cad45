// Rows packed to cross between threads come out as they went in: every kind of cell, holes inside a
// row, rows left out, and rows that start past the first.
import { describe, expect, it } from "vitest";
import { packedBuffers, packRows, unpackRows } from "./packedRows";
import { EMPTY_CELL, FORMULA_NO_CACHE_MESSAGE, type SheetCell } from "./sheet";

const ROWS: ((SheetCell | undefined)[] | undefined)[] = [
  [
    { kind: "text", text: "أحمد علي" },
    { kind: "number", value: 1500.5, isDate: false, display: "1,500.50" },
    { kind: "number", value: -0, isDate: false },
    { kind: "number", value: 45_732, isDate: true },
  ],
  undefined,
  // A hole inside a row, and a row that ends in one.
  [{ kind: "bool", value: true }, , { kind: "bool", value: false }, EMPTY_CELL, ,],
  [],
  [
    { kind: "error", code: "formula-no-cache", message: FORMULA_NO_CACHE_MESSAGE },
    { kind: "text", text: "Rent — قسط 3" },
    { kind: "error", code: "excel-error", message: "#DIV/0!" },
    { kind: "number", value: 0.25, isDate: false, display: "" },
  ],
];

describe("rows packed for another thread", () => {
  it("unpack to the same rows at the same indexes, through a clone that moves their buffers", () => {
    const packed = packRows(7, ROWS);
    const moved = structuredClone(packed, { transfer: packedBuffers(packed) });
    expect(packed.kinds.byteLength).toBe(0);
    const rows: (SheetCell[] | undefined)[] = [];
    unpackRows(moved, rows);
    expect(rows.length).toBe(7 + ROWS.length);
    expect(rows.slice(0, 7).every((row) => row === undefined)).toBe(true);
    // A row of no cells is left out, as a row that held nothing.
    expect(rows.slice(7)).toEqual(ROWS.map((row) => (row && row.length > 0 ? row : undefined)));
    expect(Object.is(rows[7]![2]!.kind === "number" && rows[7]![2]!.value, -0)).toBe(true);
    expect(2 in rows[9]!).toBe(true);
    expect(1 in rows[9]!).toBe(false);
    expect(rows[9]![3]).toBe(EMPTY_CELL);
  });
});
