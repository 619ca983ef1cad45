import { describe, expect, it } from "vitest";
import { countDataRows, extractRows, type ExtractOptions } from "./extractRows";
import { autoMapColumns, synonymTargets, targetKinds } from "./mapping";
import { EMPTY_CELL, type ImportedSheet, type SheetCell } from "./sheets/sheet";
import type { TableRange } from "./tableRange";

const t = (text: string): SheetCell => ({ kind: "text", text });
const n = (value: number, display?: string): SheetCell =>
  display === undefined ? { kind: "number", value, isDate: false } : { kind: "number", value, isDate: false, display };
const d = (value: number): SheetCell => ({ kind: "number", value, isDate: true });
const _ = EMPTY_CELL;
const noCache: SheetCell = { kind: "error", code: "formula-no-cache", message: "formula without cached value" };
const refError: SheetCell = { kind: "error", code: "excel-error", message: "#REF!" };

const options: ExtractOptions = { kinds: targetKinds(synonymTargets), dateOrder: "DMY", roundTo: "piastres" };

/** A title row, then the table in B2:E…: Payee, Amount, Date, Memo; column A holds row labels. */
function sheetWith(rows: SheetCell[][]): { sheet: ImportedSheet; range: TableRange } {
  const cells = [[t("Batch"), _, _, _, _], [_, t("Payee"), t("Amount"), t("Date"), t("Memo")], ...rows.map((row) => [t("#"), ...row])];
  return { sheet: { name: "S", cells }, range: { headerRow: 1, firstCol: 1, lastCol: 4, firstDataRow: 2, lastDataRow: cells.length - 1 } };
}

describe("extractRows", () => {
  it("reads each mapped column by its kind, with issues per row and notices in order", () => {
    const { sheet, range } = sheetWith([
      [t("أحمد علي"), t("1,500"), t("13/02/2025"), t("rent")],
      [t("Acme"), n(1234.567, "1,234.57"), d(45658), refError],
      [_, _, _, _],
      [t("Omar"), t("(250)"), t("02/13/2025"), _],
      [t("Sara"), noCache, noCache, t("x")],
      [t("Big"), t("1,000,000,000,000"), t("1/3/2025"), _],
      [t("Zero"), n(0), t("soon"), _],
    ]);
    const mapping = autoMapColumns(["Payee", "Amount", "Date", "Memo"]);
    const { rows, notices, total } = extractRows(sheet, range, mapping, options);
    // The count the mapping step shows before anything is read: the empty row is not one.
    expect(countDataRows(sheet, range)).toBe(rows.length);
    expect(rows).toEqual([
      { sourceRow: 3, values: { payee: "أحمد علي", amount: "1500.00", date: "2025-02-13", memo: "rent" }, issues: [] },
      { sourceRow: 4, values: { payee: "Acme", amount: "1234.57", date: "2025-01-01", memo: "" }, issues: ["cell-error"] },
      { sourceRow: 6, values: { payee: "Omar", amount: "-250.00", date: "2025-02-13", memo: "" }, issues: ["amount-negative", "date-order-swapped"] },
      { sourceRow: 7, values: { payee: "Sara", amount: "", date: "", memo: "x" }, issues: ["formula-no-cache", "formula-no-cache"] },
      { sourceRow: 8, values: { payee: "Big", amount: "1000000000000.00", date: "2025-03-01", memo: "" }, issues: ["amount-too-large"] },
      { sourceRow: 9, values: { payee: "Zero", amount: "0.00", date: "", memo: "" }, issues: ["amount-zero", "date-invalid"] },
    ]);
    // The date column holds both day orders, so it decides nothing and DMY stands.
    expect(notices).toEqual([
      { code: "rounded", count: 1, to: "piastres" },
      { code: "formula-no-cache", cells: ["C7", "D7"] },
      { code: "cell-error", cells: ["E4"] },
      { code: "empty-rows-skipped", count: 1 },
    ]);
    // Negative and too-large amounts never enter the total; the exact sum of the rest does.
    expect(total).toBe("2734.57");
  });

  it("reads every date of a column in the order the column itself shows, and says so", () => {
    const { sheet, range } = sheetWith([
      [t("A"), t("1"), t("13/02/2025"), _],
      [t("B"), t("2"), t("03/04/2025"), _],
    ]);
    const mdy = extractRows(sheet, range, { payee: 0, amount: 1, date: 2 }, { ...options, dateOrder: "MDY" });
    expect(mdy.rows.map((row) => [row.values.date, row.issues])).toEqual([
      ["2025-02-13", []],
      ["2025-04-03", []],
    ]);
    expect(mdy.notices).toEqual([{ code: "date-order-detected", key: "date", order: "DMY" }]);
    // Chosen already: no notice.
    expect(extractRows(sheet, range, { amount: 1, date: 2 }, options).notices).toEqual([]);
  });

  it("rounds to whole pounds when asked, and counts it", () => {
    const { sheet, range } = sheetWith([
      [t("A"), n(1234.5), _, _],
      [t("B"), t("10"), _, _],
    ]);
    const result = extractRows(sheet, range, { amount: 1 }, { ...options, roundTo: "pounds" });
    expect(result.rows.map((row) => row.values)).toEqual([{ amount: "1235.00" }, { amount: "10.00" }]);
    expect(result.notices).toEqual([{ code: "rounded", count: 1, to: "pounds" }]);
    expect(result.total).toBe("1245.00");
  });

  it("reads a text repeated down its column alike on every row, each row flagged and counted", () => {
    const { sheet, range } = sheetWith([
      [t("A"), t("1234.5"), t("02/13/2025"), _],
      [t("B"), t("1.500"), t("02/13/2025"), _],
      [t("C"), t("1234.5"), t("02/13/2025"), _],
      [t("D"), t("1.500"), t("soon"), _],
    ]);
    const result = extractRows(sheet, range, { amount: 1, date: 2 }, { ...options, roundTo: "pounds" });
    expect(result.rows.map((row) => [row.values.amount, row.values.date, row.issues])).toEqual([
      ["1235.00", "2025-02-13", []],
      ["2.00", "2025-02-13", ["amount-ambiguous-separator"]],
      ["1235.00", "2025-02-13", []],
      ["2.00", "", ["amount-ambiguous-separator", "date-invalid"]],
    ]);
    expect(result.notices).toEqual([
      { code: "date-order-detected", key: "date", order: "MDY" },
      { code: "rounded", count: 4, to: "pounds" },
    ]);
  });

  it("ignores mappings outside the table and rows past the sheet's end, and keeps column order", () => {
    const { sheet, range } = sheetWith([[t("A"), t("5"), _, t("m")]]);
    const result = extractRows(sheet, { ...range, lastDataRow: 99 }, { memo: 3, amount: 1, payee: 4, date: null, "field:x": 0 }, options);
    expect(result.rows).toEqual([{ sourceRow: 3, values: { "field:x": "A", amount: "5.00", memo: "m" }, issues: [] }]);
    expect(Object.keys(result.rows[0]!.values)).toEqual(["field:x", "amount", "memo"]);
    expect(countDataRows(sheet, { ...range, lastDataRow: 99 })).toBe(1);
  });

  it("gives an empty total and no notices for a table of empty rows", () => {
    const { sheet, range } = sheetWith([]);
    expect(extractRows(sheet, range, { amount: 1 }, options)).toEqual({ rows: [], notices: [], total: "0.00" });
    expect(countDataRows(sheet, range)).toBe(0);
  });
});
