import { describe, expect, it } from "vitest";
import { detectDateOrder, parseDateText, readDateCell, type DateOrder } from "./dateText";
import { EMPTY_CELL, type SheetCell } from "./sheets/sheet";

describe("parseDateText", () => {
  it.each([
    ["13/02/2025", "DMY", "2025-02-13", false],
    ["02/13/2025", "DMY", "2025-02-13", true],
    ["02/13/2025", "MDY", "2025-02-13", false],
    ["03/04/2025", "MDY", "2025-03-04", false],
    ["3-4-25", "DMY", "2025-04-03", false],
    ["13 . 02 . 2025", "DMY", "2025-02-13", false],
    ["13 02 2025", "DMY", "2025-02-13", false],
    ["2025-02-13", "MDY", "2025-02-13", false],
    ["2025/2/3", "DMY", "2025-02-03", false],
    ["2025-02-13T10:30:00Z", "DMY", "2025-02-13", false],
    ["2025-02-13 10:30:15.250+02:00", "DMY", "2025-02-13", false],
    ["13/02/2025 9:05 pm", "DMY", "2025-02-13", false],
    ["١٣/٠٢/٢٠٢٥ ١٠:٣٠ م", "DMY", "2025-02-13", false],
    ["\u200F13/02/2025م", "DMY", "2025-02-13", false],
    ["20250213", "DMY", "2025-02-13", false],
    ["Thursday, 13th of February 2025", "DMY", "2025-02-13", false],
    ["Feb 13, 2025", "MDY", "2025-02-13", false],
    ["13-Sept-2025", "DMY", "2025-09-13", false],
    ["2025 February 13", "DMY", "2025-02-13", false],
    ["13 فبراير 2025", "DMY", "2025-02-13", false],
    ["الخميس ١٣ فبراير ٢٠٢٥", "DMY", "2025-02-13", false],
    ["13 إبريل 2025", "DMY", "2025-04-13", false],
    ["13 شباط 2025", "DMY", "2025-02-13", false],
    ["كانون الثاني 13، 2025", "DMY", "2025-01-13", false],
    ["1 تشرين الأول 25", "DMY", "2025-10-01", false],
    ["5 آب 2025", "DMY", "2025-08-05", false],
    ["29 Feb 2024", "DMY", "2024-02-29", false],
  ] as const)("%s (%s) is %s, swapped %s", (text, order, iso, swapped) => {
    expect(parseDateText(text, order as DateOrder)).toEqual({ iso, swapped });
  });

  it.each(["", "13/13/2025", "31/02/2025", "29 Feb 2025", "2025-13-01", "Feb 2025", "13 Feb Mar 2025", "13 Feb 2025 extra", "123 Feb 2025", "13 Feb 202", "0000-01-01", "13/02/202"])(
    "%j is no date",
    (text) => {
      expect(parseDateText(text)).toBeNull();
    },
  );
});

describe("readDateCell", () => {
  const text = (value: string): SheetCell => ({ kind: "text", text: value });
  const number = (value: number, isDate = false): SheetCell => ({ kind: "number", value, isDate });
  it.each([
    ["a date cell", number(45658, true), { value: "2025-01-01", issue: null }],
    ["a serial without date format", number(45658), { value: "2025-01-01", issue: null }],
    ["a serial written as text", text("45658"), { value: "2025-01-01", issue: null }],
    ["a serial with a time, as text", text("٤٥٦٥٨.75"), { value: "2025-01-01", issue: null }],
    ["eight digits in a number cell", number(20250213), { value: "2025-02-13", issue: null }],
    ["a small number", number(12), { value: null, issue: "date-invalid" }],
    ["a fraction", number(1.5), { value: null, issue: "date-invalid" }],
    ["the phantom 29 February 1900", number(60, true), { value: null, issue: "date-invalid" }],
    ["five digits outside the serial range", text("12345"), { value: null, issue: "date-invalid" }],
    ["a swapped text", text("02/13/2025"), { value: "2025-02-13", issue: "date-order-swapped" }],
    ["a blank", EMPTY_CELL, { value: null, issue: "date-missing" }],
    ["a boolean", { kind: "bool", value: false }, { value: null, issue: "date-invalid" }],
    ["an Excel error", { kind: "error", code: "excel-error", message: "#N/A" }, { value: null, issue: "cell-error" }],
  ] as const)("%s", (_, cell, reading) => {
    expect(readDateCell(cell as SheetCell, "DMY")).toEqual(reading);
  });
});

describe("detectDateOrder", () => {
  const column = (...values: string[]): SheetCell[] => values.map((text) => ({ kind: "text", text }));
  it.each([
    ["days above 12 first", column("01/02/2025", "13/02/2025", "25/3/25"), "DMY"],
    ["days above 12 second", column("01/02/2025", "02/13/2025 10:00"), "MDY"],
    ["Arabic digits", column("٢٥/٠٣/٢٠٢٥"), "DMY"],
    ["no evidence", column("01/02/2025", "03/04/2025"), null],
    ["both", column("13/02/2025", "02/13/2025"), null],
    ["no such texts", column("2025-02-13", "Feb 13, 2025"), null],
  ] as const)("%s → %s", (_, cells, order) => {
    expect(detectDateOrder([...cells, { kind: "number", value: 45658, isDate: true }])).toBe(order);
  });
});
