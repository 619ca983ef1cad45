import { describe, expect, it } from "vitest";
import {
  BIDI_MARKS,
  MARK_PLACEHOLDERS,
  balanceIsolates,
  hasMarkPlaceholders,
  isolateDateParts,
  realiseMarkPlaceholders,
  showsInOrder,
  stripMarkPlaceholders,
  visualOrder,
  type TextDirection,
} from "./bidi";
import { formatDate, type FormattedDate } from "./dates";
import { textDirection } from "./language";
import fribidiCases from "./testdata/bidi-fribidi.json";

const { lrm: LRM, lri: LRI, pdi: PDI } = BIDI_MARKS;

function date(pattern: string, lang: "ar" | "en", digits: "arabic" | "latin"): FormattedDate {
  const formatted = formatDate("2026-09-05", { format: pattern, lang, digits });
  if (!formatted) throw new Error("bad fixture date");
  return formatted;
}

const arabicLong = date("D MMMM YYYY", "ar", "arabic"); // ٥ سبتمبر ٢٠٢٦ joined with LRM
const arabicLongText = ["٥", " ", "سبتمبر", " ", "٢٠٢٦"].join(LRM);
const latinShort = date("DD/MM/YYYY", "ar", "latin"); // 05/09/2026, no marks
const englishLong = date("D MMMM YYYY", "en", "latin");

describe("visual order", () => {
  // Generated once from GNU FriBidi by testdata/make_bidi_fixture.py.
  it.each(fribidiCases as { text: string; direction: TextDirection; order: number[] }[])(
    "matches FriBidi for %j",
    ({ text, direction, order }) => {
      expect(visualOrder(text, direction)).toEqual(order);
    },
  );
});

describe("showsInOrder", () => {
  it.each([
    ["an Arabic long date alone, right to left", "", arabicLong, "", "rtl", false],
    ["an Arabic long date alone, left to right", "", arabicLong, "", "ltr", true],
    ["Latin digits after an Arabic label", "التاريخ: ", latinShort, "", "rtl", true],
    ["an English long date in an Arabic line", "تاريخ ", englishLong, "", "rtl", false],
    ["an English long date after an English label in an Arabic line", "Date ", englishLong, "", "rtl", true],
    ["an English long date followed by Arabic in a left-to-right line", "", englishLong, " م", "ltr", true],
  ] as const)("%s", (_, before, part, after, direction, expected) => {
    expect(showsInOrder(before, part, after, direction)).toBe(expected);
  });
});

describe("isolateDateParts", () => {
  const rtl = () => "rtl" as const;

  it.each([
    ["an Arabic long date after an Arabic label", ["التاريخ: ", arabicLong, ""], rtl, "التاريخ: " + LRI + arabicLongText + PDI],
    ["a Latin numeric date after an Arabic label stays bare", ["التاريخ: ", latinShort, ""], rtl, "التاريخ: 05/09/2026"],
    ["an English date in an English line stays bare", ["Date ", englishLong, ""], textDirection, "Date 5 September 2026"],
    [
      "two dates in one Arabic line are each isolated",
      ["تاريخ ", englishLong, " و ", arabicLong, ""],
      rtl,
      "تاريخ " + LRI + "5 September 2026" + PDI + " و " + LRI + arabicLongText + PDI,
    ],
    ["plain texts only", ["a", "ب", "c"], rtl, "aبc"],
  ] as const)("%s", (_, parts, detect, expected) => {
    expect(isolateDateParts(parts, detect)).toBe(expected);
  });

  it("writes the fitter's placeholders in place of every mark, and they turn back into the same text", () => {
    const withPlaceholders = isolateDateParts(["التاريخ: ", arabicLong, ""], rtl, MARK_PLACEHOLDERS);
    expect(withPlaceholders).toBe("التاريخ: \uFDD1" + ["٥", " ", "سبتمبر", " ", "٢٠٢٦"].join("\uFDD0") + "\uFDD2");
    expect(hasMarkPlaceholders(withPlaceholders)).toBe(true);
    expect(realiseMarkPlaceholders(withPlaceholders)).toBe(isolateDateParts(["التاريخ: ", arabicLong, ""], rtl));
    expect(stripMarkPlaceholders(withPlaceholders)).toBe("التاريخ: ٥ سبتمبر ٢٠٢٦");
    expect(hasMarkPlaceholders("التاريخ " + LRI)).toBe(false);
  });
});

describe("balanceIsolates", () => {
  it.each([
    ["a line inside an isolate opened earlier is reopened and closed", ["a" + LRI + "b", "c", "d" + PDI + "e"], ["a" + LRI + "b" + PDI, LRI + "c" + PDI, LRI + "d" + PDI + "e"]],
    ["empty lines stay empty", [LRI + "x", "", "y" + PDI], [LRI + "x" + PDI, "", LRI + "y" + PDI]],
    ["nested openers are kept in order", ["\u2067a" + LRI, "b", PDI + PDI], ["\u2067a" + LRI + PDI + PDI, "\u2067" + LRI + "b" + PDI + PDI, "\u2067" + LRI + PDI + PDI]],
    ["a closer with nothing open is ignored", ["x" + PDI + "y", "z"], ["x" + PDI + "y", "z"]],
    ["balanced lines are unchanged", ["a" + LRI + "b" + PDI, "c"], ["a" + LRI + "b" + PDI, "c"]],
  ])("%s", (_, lines, expected) => {
    expect(balanceIsolates(lines)).toEqual(expected);
  });
});
