import Decimal from "decimal.js";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  amountFromText,
  amountSamples,
  applyDigits,
  exactAmount,
  formatNumber,
  fromMinorUnits,
  normaliseAmount,
  parseAmount,
  resolveSeparators,
  sumAmounts,
  toArabicDigits,
  toLatinDigits,
  toLatinNumberText,
  toMinorUnits,
  type SeparatorStyle,
} from "./money";

const NBSP = "\u00A0";

/** A decimal text of the given digit counts, as typed (leading zeros included). */
function decimalText(intDigits: [number, number], fracDigits: [number, number]): fc.Arbitrary<string> {
  const digits = ([min, max]: [number, number]) =>
    fc.array(fc.integer({ min: 0, max: 9 }), { minLength: min, maxLength: max }).map((d) => d.join(""));
  return fc.tuple(digits(intDigits), digits(fracDigits)).map(([whole, fraction]) => `${whole}.${fraction}`);
}

describe("toMinorUnits", () => {
  it.each<[unknown, number, bigint | null]>([
    ["1250.50", 2, 125050n],
    ["  12.345 ", 2, 1235n],
    ["12.344999", 2, 1234n],
    ["0.0049", 2, 0n],
    ["0.005", 2, 1n],
    ["-1.005", 2, -101n],
    ["-0.004", 2, 0n],
    [".5", 2, 50n],
    ["5.", 2, 500n],
    ["007", 2, 700n],
    ["2.5", 0, 3n],
    ["1.2345", 3, 1235n],
    [12.5, 2, 1250n],
    [-0.125, 2, -13n],
    [1e-7, 2, 0n],
    [5e-3, 2, 1n],
    [1e20, 2, 10000000000000000000000n],
    [1e21, 2, null],
    [Number.NaN, 2, null],
    [Number.POSITIVE_INFINITY, 2, null],
    [10n, 2, 1000n],
    [-3n, 0, -3n],
    ["", 2, null],
    ["-", 2, null],
    [".", 2, null],
    ["-.", 2, null],
    ["+1", 2, null],
    ["1,5", 2, null],
    ["1e3", 2, null],
    ["١٢", 2, null],
    ["1 000", 2, null],
    [null, 2, null],
    [undefined, 2, null],
    [{}, 2, null],
  ])("%o at %i decimals gives %o", (value, decimals, expected) => {
    expect(toMinorUnits(value, decimals)).toBe(expected);
  });

  it("rounds half up on the first cut digit, like decimal.js ROUND_HALF_UP", () => {
    fc.assert(
      fc.property(fc.boolean(), decimalText([1, 16], [0, 9]), fc.integer({ min: 0, max: 3 }), (negative, digits, decimals) => {
        const text = `${negative ? "-" : ""}${digits}`;
        const expected = new Decimal(text).toDecimalPlaces(decimals, Decimal.ROUND_HALF_UP).times(new Decimal(10).pow(decimals));
        expect(toMinorUnits(text, decimals)?.toString(), text).toBe(expected.isZero() ? "0" : expected.toFixed(0));
      }),
      { numRuns: 2000 },
    );
  });

  it("refuses a negative number of decimals", () => {
    expect(() => toMinorUnits("1", -1)).toThrow(RangeError);
  });
});

describe("fromMinorUnits and normaliseAmount", () => {
  it.each<[bigint | number, number, string]>([
    [125050n, 2, "1250.50"],
    [-5n, 2, "-0.05"],
    [0n, 2, "0.00"],
    [7n, 0, "7"],
    [-1234n, 3, "-1.234"],
    [1234, 2, "12.34"],
    [123456789012345678901234567890n, 2, "1234567890123456789012345678.90"],
  ])("%o at %i decimals is %s", (minor, decimals, expected) => {
    expect(fromMinorUnits(minor, decimals)).toBe(expected);
  });

  it("shows a negative amount that rounds to zero without a minus", () => {
    expect(normaliseAmount("-0.004")).toBe("0.00");
  });

  it.each<[unknown, string | null]>([
    ["7", "7.00"],
    [" 1250.5 ", "1250.50"],
    [0.1 + 0.2, "0.30"],
    ["abc", null],
    // Texts already of two decimals, and ones that only look it.
    ["1500.25", "1500.25"],
    ["-0.01", "-0.01"],
    ["-0.00", "0.00"],
    ["007.50", "7.50"],
    ["12345678901234567.89", "12345678901234567.89"],
  ])("normaliseAmount(%o) is %o", (value, expected) => {
    expect(normaliseAmount(value)).toBe(expected);
  });
});

describe("sumAmounts", () => {
  it("adds exactly and counts unreadable entries as 0", () => {
    expect(sumAmounts(["1.10", "x", "2.205"])).toBe("3.31");
    expect(sumAmounts([0.1, 0.2, "-0.30"])).toBe("0.00");
    expect(sumAmounts(["999999999999999999.99", "0.01"])).toBe("1000000000000000000.00");
    expect(sumAmounts([])).toBe("0.00");
  });

  it("stays exact where the running sum passes what a double holds", () => {
    // Each amount is 15 digits; twenty of them pass 2^53 minor units, one piastre short each time.
    const near = Array.from({ length: 20 }, () => "9999999999999.99");
    expect(sumAmounts(near)).toBe("199999999999999.80");
    expect(sumAmounts([...near, "-9999999999999.99", "0.01"])).toBe("189999999999999.82");
    expect(sumAmounts(["-9999999999999.99", ...near.slice(0, 10), "99999999999999999.99"])).toBe("100089999999999999.90");
    expect(sumAmounts([{ a: "1.25" }, { a: "" }, { a: "2" }], (row) => row.a)).toBe("3.25");
    // Amounts repeated, unreadable ones among them, past the number of texts kept read.
    const many = Array.from({ length: 30_000 }, (_, i) => (i % 3 === 0 ? "x" : i % 3 === 1 ? `${i % 9000}.05` : "-0.05"));
    expect(sumAmounts(many)).toBe("41995000.00");
  });
});

describe("exactAmount", () => {
  it.each<[unknown, string | null]>([
    ["10.50", "10.50"],
    ["10.505", null],
    ["10.500000001", null],
    [10.5000000000001, "10.50"],
    // floating-point noise from spreadsheet arithmetic, on either side of the value
    [0.1 + 0.2, "0.30"],
    [0.7 * 3, "2.10"],
    [-4, "-4.00"],
    ["abc", null],
  ])("%o gives %o", (value, expected) => {
    expect(exactAmount(value)).toBe(expected);
  });

  it("honours other decimal counts", () => {
    expect(exactAmount("12.5", 0)).toBeNull();
    expect(exactAmount("12.000", 0)).toBe("12");
  });
});

describe("parseAmount", () => {
  it.each<[string, string | null, "invalid" | "decimals" | null]>([
    ["1250.5", "1250.50", null],
    ["١٬٢٥٠٫٥", "1250.50", null],
    ["۱۲۵۰٫۷۵", "1250.75", null],
    ["١٢٥٠", "1250.00", null],
    ["1 250,75", "1250.75", null],
    [`1${NBSP}250${NBSP}000`, "1250000.00", null],
    ["1'250.5", "1250.50", null],
    ["1،250", "1250.00", null],
    ["1,234,567.89", "1234567.89", null],
    [".5", "0.50", null],
    ["12.", "12.00", null],
    ["  42  ", "42.00", null],
    ["12,345", "12345.00", null],
    ["12,34", "12.34", null],
    ["12,5", "12.50", null],
    ["١٢,٥", "12.50", null],
    ["", null, "invalid"],
    ["   ", null, "invalid"],
    ["abc", null, "invalid"],
    [".", null, "invalid"],
    ["1,234,5", null, "invalid"],
    ["-5", null, "invalid"],
    ["$5", null, "invalid"],
    ["5 SAR", null, "invalid"],
    ["1,25,000", null, "invalid"],
    ["1234,567", null, "invalid"],
    ["1.2.3", null, "invalid"],
    ["1,2", "1.20", null],
    ["12.345", null, "decimals"],
    ["١٢٫٣٤٥", null, "decimals"],
    ["1,234.567", null, "decimals"],
  ])("%o gives %o / %o", (text, amount, problem) => {
    expect(parseAmount(text)).toEqual({ amount, problem });
  });

  it("reads anything that is not text as invalid", () => {
    expect(parseAmount(12 as unknown as string)).toEqual({ amount: null, problem: "invalid" });
    expect(amountFromText("1,500")).toBe("1500.00");
    expect(amountFromText("x")).toBeNull();
  });

  it("reads back every amount formatNumber writes, in every style and digit set", () => {
    const styles: SeparatorStyle[] = ["auto", "western", "arabic", "space"];
    fc.assert(
      fc.property(
        decimalText([1, 13], [0, 2]),
        fc.constantFrom(...styles),
        fc.constantFrom("latin" as const, "arabic" as const),
        fc.boolean(),
        (typed, separators, digits, grouping) => {
          const amount = normaliseAmount(typed) as string;
          const text = formatNumber(amount, { decimals: 2, grouping, separators, digits });
          expect(parseAmount(text).amount, text).toBe(amount);
          if (digits === "arabic") {
            const persian = text.replace(/[\u0660-\u0669]/g, (ch) => String.fromCharCode(ch.charCodeAt(0) + 0x90));
            expect(parseAmount(persian).amount, persian).toBe(amount);
          }
        },
      ),
      { numRuns: 4000 },
    );
  });
});

describe("formatNumber", () => {
  const value = "1234567.5";
  it.each<[string, Parameters<typeof formatNumber>[1], string]>([
    ["auto, Latin", { decimals: 2, grouping: true, separators: "auto", digits: "latin" }, "1,234,567.50"],
    ["auto, Arabic-Indic", { decimals: 2, grouping: true, separators: "auto", digits: "arabic" }, "١٬٢٣٤٬٥٦٧٫٥٠"],
    ["empty style counts as auto", { decimals: 2, grouping: true, separators: "", digits: "arabic" }, "١٬٢٣٤٬٥٦٧٫٥٠"],
    ["space, Latin", { decimals: 2, grouping: true, separators: "space", digits: "latin" }, `1${NBSP}234${NBSP}567.50`],
    ["space, Arabic-Indic", { decimals: 2, grouping: true, separators: "space", digits: "arabic" }, `١${NBSP}٢٣٤${NBSP}٥٦٧٫٥٠`],
    ["western, Arabic-Indic", { decimals: 2, grouping: true, separators: "western", digits: "arabic" }, "١,٢٣٤,٥٦٧.٥٠"],
    ["arabic, Latin", { decimals: 2, grouping: true, separators: "arabic", digits: "latin" }, "1٬234٬567٫50"],
    ["0 decimals rounds", { decimals: 0, grouping: true, separators: "auto", digits: "latin" }, "1,234,568"],
    ["3 decimals", { decimals: 3, grouping: true, separators: "auto", digits: "latin" }, "1,234,567.500"],
    ["no grouping", { decimals: 2, grouping: false, separators: "western", digits: "latin" }, "1234567.50"],
  ])("%s", (_name, options, expected) => {
    expect(formatNumber(value, options)).toBe(expected);
  });

  it.each<[unknown, string]>([
    ["", ""],
    ["abc", ""],
    [null, ""],
    ["-1234.5", "-١٬٢٣٤٫٥٠"],
    ["100", "١٠٠٫٠٠"],
    ["123456", "١٢٣٬٤٥٦٫٠٠"],
    ["0.005", "٠٫٠١"],
  ])("%o with grouping in Arabic-Indic digits is %o", (amount, expected) => {
    expect(formatNumber(amount, { decimals: 2, grouping: true, separators: "auto", digits: "arabic" })).toBe(expected);
  });

  it("gives the settings samples", () => {
    expect(amountSamples()).toEqual({ latin: "250,000.00", arabicIndic: "٢٥٠٬٠٠٠٫٠٠" });
  });

  it("resolves the separator characters of each style", () => {
    expect(resolveSeparators("auto", "latin")).toEqual({ style: "western", group: ",", point: "." });
    expect(resolveSeparators(undefined, "arabic")).toEqual({ style: "arabic", group: "\u066C", point: "\u066B" });
    expect(resolveSeparators("space", "latin")).toEqual({ style: "space", group: NBSP, point: "." });
  });
});

describe("digit conversions", () => {
  it.each<[string, string]>([
    [toLatinDigits("١٢٣ ۴۵۶ abc ٫"), "123 456 abc ٫"],
    [toArabicDigits("Tel 1.50"), "Tel ١.٥٠"],
    [toArabicDigits("1.50", true), "١٫٥٠"],
    [toLatinNumberText("۱٫٥"), "1.5"],
    [applyDigits("No. 12.5", "arabic"), "No. ١٢.٥"],
    [applyDigits("١٢ and ۳", "latin"), "12 and 3"],
    [applyDigits("١٢", "auto"), "12"],
    [applyDigits("", "arabic"), ""],
  ])("%o is %o", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
