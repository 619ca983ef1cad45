import { describe, expect, it } from "vitest";
import { parseAmountText, readAmountCell } from "./amountText";
import { EMPTY_CELL, type SheetCell } from "./sheets/sheet";

describe("parseAmountText", () => {
  it.each([
    ["1500", "1500", false],
    ["1,500", "1500", false],
    ["1.500", "1.500", true],
    ["12,5", "12.5", true],
    ["12,50", "12.50", false],
    ["0,500", "0.500", true],
    ["01,500", "1.500", true],
    ["1.500,25", "1500.25", false],
    ["1,500.2", "1500.2", false],
    ["1.234.567", "1234567", false],
    ["1,234,567.89", "1234567.89", false],
    ["(250)", "-250", false],
    ["-1,500", "-1500", false],
    ["\u2212 75", "-75", false],
    ["+75", "75", false],
    ["EGP 1 250 000", "1250000", false],
    ["1\u00A0250\u00A0000,5", "1250000.5", false],
    ["250,000/-", "250000", false],
    ["1500 .-", "1500", false],
    ["٢٥٠٬٠٠٠٫٥٠", "250000.50", false],
    ["\u200F١٬٥٠٠ جنيه مصري", "1500", false],
    ["1500 جنيهاً فقط لا غير", "1500", false],
    ["ج.م. 750", "750", false],
    ["$1,000.00", "1000.00", false],
    ["= 1500 *", "1500", false],
    ["'0012", "12", false],
    ["1500.", "1500", false],
    [".5", "0.5", false],
  ])("%s reads as %s (ambiguous: %s)", (text, decimal, ambiguous) => {
    expect(parseAmountText(text)).toEqual({ decimal, ambiguous });
  });

  it.each(["", "abc", "1 25", "12 345 6", "1,5,0", "1.500.5", "1,500,00.5", "1.50.000", "1,2.3.4", "1-2", "12,", "--5"])(
    "%j is not an amount",
    (text) => {
      expect(parseAmountText(text)).toBeNull();
    },
  );
});

describe("readAmountCell", () => {
  const text = (value: string): SheetCell => ({ kind: "text", text: value });
  const number = (value: number, display?: string): SheetCell =>
    display === undefined ? { kind: "number", value, isDate: false } : { kind: "number", value, isDate: false, display };

  it.each([
    ["a grouped text", text("1,500"), 2, { value: "1500.00", rounded: false, issue: null }],
    ["an ambiguous point", text("1.500"), 2, { value: "1.50", rounded: false, issue: "amount-ambiguous-separator" }],
    ["a negative in parentheses", text("(250)"), 2, { value: "-250.00", rounded: false, issue: "amount-negative" }],
    ["zero", text("0.00"), 2, { value: "0.00", rounded: false, issue: "amount-zero" }],
    ["a number", number(2500.5), 2, { value: "2500.50", rounded: false, issue: null }],
    ["floating-point noise", number(0.1 + 0.2), 2, { value: "0.30", rounded: false, issue: null }],
    ["a number shown with two decimals", number(1234.567, "1,234.57"), 2, { value: "1234.57", rounded: true, issue: null }],
    ["the same shown with three", number(1234.567, "1,234.567"), 2, { value: null, rounded: false, issue: "amount-decimals" }],
    ["the same not formatted", number(1234.567), 2, { value: null, rounded: false, issue: "amount-decimals" }],
    ["a shown value that is another amount", number(1234.567, "1,234.56"), 2, { value: null, rounded: false, issue: "amount-decimals" }],
    ["a text with three decimals", text("10.125"), 2, { value: null, rounded: false, issue: "amount-decimals" }],
    ["whole pounds", number(1234.5), 0, { value: "1235.00", rounded: true, issue: null }],
    ["whole pounds of a whole amount", text("1,234"), 0, { value: "1234.00", rounded: false, issue: null }],
    ["trailing zeros are not decimals", text("12.500"), 2, { value: "12.50", rounded: false, issue: "amount-ambiguous-separator" }],
    ["13 whole digits", text("1,000,000,000,000"), 2, { value: "1000000000000.00", rounded: false, issue: "amount-too-large" }],
    ["12 whole digits", text("999,999,999,999.99"), 2, { value: "999999999999.99", rounded: false, issue: null }],
    ["empty", EMPTY_CELL, 2, { value: null, rounded: false, issue: "amount-missing" }],
    ["not an amount", text("n/a"), 2, { value: null, rounded: false, issue: "amount-invalid" }],
    ["a boolean", { kind: "bool", value: true }, 2, { value: null, rounded: false, issue: "amount-invalid" }],
    ["a formula without value", { kind: "error", code: "formula-no-cache", message: "x" }, 2, { value: null, rounded: false, issue: "formula-no-cache" }],
    ["an Excel error", { kind: "error", code: "excel-error", message: "#REF!" }, 2, { value: null, rounded: false, issue: "cell-error" }],
  ] as const)("%s", (_, cell, decimals, reading) => {
    expect(readAmountCell(cell as SheetCell, decimals)).toEqual(reading);
  });
});
