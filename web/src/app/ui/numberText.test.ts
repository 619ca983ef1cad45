import { describe, expect, it } from "vitest";
import { decimalsOf, formatNumberText, normalizeDigits, parseNumberText, roundDecimal } from "./numberText";

describe("parseNumberText", () => {
  it.each([
    ["٥٫٢", 5.2],
    ["١٬٢٥٠", 1250],
    ["۱۲۳", 123],
    ["−3", -3],
    ["-0", 0],
    ["1,5", 1.5],
    ["12,75", 12.75],
    ["1,250", 1250],
    ["12,345,678.5", 12345678.5],
    ["1 250", 1250],
    ["1\u00A0250.5", 1250.5],
    ["1\u202F250", 1250],
    ["١٬٢٥٠،٥", 1250.5],
    ["5.", 5],
    [".5", 0.5],
    [" 7 ", 7],
  ])("reads %j as %d", (text, value) => {
    expect(parseNumberText(text)).toBe(value);
  });

  it.each(["1,25,0", "1e3", "-", ".", "1,2,3", "1,5.2", "12,3456", "1,", "abc", "12ab", "+5", "--1", "1.2.3"])(
    "does not read %j as a number",
    (text) => {
      expect(parseNumberText(text)).toBeUndefined();
    },
  );

  it.each(["", "   ", "\u00A0"])("reads %j as no number at all (null)", (text) => {
    expect(parseNumberText(text)).toBeNull();
  });

  it("keeps a comma it cannot place, so the text stays not-a-number", () => {
    expect(normalizeDigits("1,25,0")).toBe("1,25,0");
    expect(normalizeDigits("١٫٥")).toBe("1.5");
  });
});

describe("decimal rounding", () => {
  it.each([
    [1.005, 2, 1.01],
    [1.004, 2, 1],
    [-1.005, 2, -1],
    [-1.006, 2, -1.01],
    [2.5, 0, 3],
    [-2.5, 0, -2],
    [-0.04, 1, 0],
    [49.95, 1, 50],
    [0.0000001, 2, 0],
    [123.456, 20, 123.456],
  ])("rounds %d to %d places as %d", (value, places, expected) => {
    expect(Object.is(roundDecimal(value, places), expected)).toBe(true);
  });

  it.each([
    [null, 1, ""],
    [5, 1, "5.0"],
    [-0, undefined, "0"],
    [1.25, undefined, "1.25"],
    [0.1 + 0.2, 2, "0.30"],
    [1e-7, undefined, "0.0000001"],
  ])("shows %j with precision %j as %j", (value, precision, text) => {
    expect(formatNumberText(value, precision)).toBe(text);
  });

  it("counts decimals on the plain text", () => {
    expect([decimalsOf(0.1), decimalsOf(1.25), decimalsOf(3), decimalsOf(1e-7)]).toEqual([1, 2, 0, 7]);
  });
});
