import { addMonths as dateFnsAddMonths, endOfMonth } from "date-fns";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  DEFAULT_DATE_PATTERN,
  LEFT_TO_RIGHT_MARK as LRM,
  addMonths,
  addMonthsIso,
  compareIso,
  countDateLetters,
  dateBoxChars,
  datePatternProblem,
  datePatterns,
  dayNumberToDate,
  formatDate,
  formatDateText,
  formatIsoDate,
  formatTimeDayText,
  isDatePattern,
  isIsoDate,
  legacyDatePatterns,
  monthName,
  parseDatePattern,
  parseIsoDate,
  todayIso,
  type DateParts,
  type FormatDateOptions,
} from "./dates";

const iso = (parts: DateParts) => formatIsoDate(parts);

describe("ISO dates", () => {
  it.each<[string, boolean]>([
    ["2024-02-29", true],
    [" 2024-02-29\n", true],
    ["2000-02-29", true],
    ["0001-01-01", true],
    ["9999-12-31", true],
    ["2023-02-29", false],
    ["1900-02-29", false],
    ["2024-13-01", false],
    ["2024-00-10", false],
    ["2024-04-31", false],
    ["2024-01-00", false],
    ["0000-01-01", false],
    ["2024-2-9", false],
    ["24-02-09", false],
    ["2024/02/09", false],
    ["2024-02-29T00:00:00Z", false],
    ["٢٠٢٤-٠٢-٢٩", false],
    ["", false],
  ])("%o valid: %o", (text, valid) => {
    expect(isIsoDate(text)).toBe(valid);
  });

  it("reads parts and writes them back zero-padded", () => {
    expect(parseIsoDate(" 2024-02-29 ")).toEqual({ y: 2024, m: 2, d: 29 });
    expect(parseIsoDate(20240229)).toBeNull();
    expect(formatIsoDate({ y: 5, m: 3, d: 7 })).toBe("0005-03-07");
  });

  it("orders by text and knows today in local time", () => {
    expect([compareIso("2024-01-02", "2024-01-10"), compareIso("2024-01-10", "2024-01-10"), compareIso("2025-01-01", "2024-12-31")]).toEqual([-1, 0, 1]);
    expect(todayIso(new Date(2026, 8, 5, 23, 59))).toBe("2026-09-05");
    expect(todayIso(new Date(2026, 0, 1, 0, 0))).toBe("2026-01-01");
  });

  it.each<[number, string]>([
    [0, "1970-01-01"],
    [-1, "1969-12-31"],
    [45361 - 25569, "2024-03-10"],
    [45361 - 25569 + 0.75, "2024-03-10"],
    [2932896, "9999-12-31"],
  ])("day number %o is %s", (days, expected) => {
    expect(iso(dayNumberToDate(days))).toBe(expected);
  });
});

describe("addMonths", () => {
  it.each<[string, number, number | undefined, string]>([
    ["2024-01-31", 1, undefined, "2024-02-29"],
    ["2024-01-31", 13, undefined, "2025-02-28"],
    ["2024-02-29", 1, 31, "2024-03-31"],
    ["2024-02-29", 2, 31, "2024-04-30"],
    ["2024-03-31", -1, undefined, "2024-02-29"],
    ["2024-01-15", -13, undefined, "2022-12-15"],
    ["2024-12-15", 1, undefined, "2025-01-15"],
    ["2024-05-10", 0, undefined, "2024-05-10"],
    ["9999-12-31", 1, undefined, "10000-01-31"],
  ])("%s + %i months (day %o) is %s", (start, months, day, expected) => {
    expect(addMonthsIso(start, months, day)).toBe(expected);
  });

  it("refuses an invalid date with its text", () => {
    expect(() => addMonthsIso("2024-02-30", 1)).toThrow("invalid ISO date: 2024-02-30");
  });

  it("agrees with date-fns on random dates, month ends and leap days included", () => {
    // month ends, the days just before them and 29 February are where clamping matters
    const day = fc.oneof(fc.integer({ min: 28, max: 31 }), fc.integer({ min: 1, max: 31 }));
    const year = fc.oneof(fc.constantFrom(1900, 2000, 2023, 2024, 2100), fc.integer({ min: 1000, max: 9000 }));
    fc.assert(
      fc.property(year, fc.integer({ min: 1, max: 12 }), day, fc.integer({ min: -120, max: 120 }), (y, m, d, months) => {
        const reference = new Date(2000, 0, 1, 12);
        reference.setFullYear(y, m - 1, 1);
        const from = { y, m, d: Math.min(d, endOfMonth(reference).getDate()) };
        reference.setDate(from.d);
        const moved = dateFnsAddMonths(reference, months);
        const expected = { y: moved.getFullYear(), m: moved.getMonth() + 1, d: moved.getDate() };
        expect(addMonths(from, months), `${iso(from)} + ${months}`).toEqual(expected);
      }),
      { numRuns: 3000 },
    );
  });
});

describe("month names", () => {
  it.each<[number, string, boolean, string]>([
    [9, "en", false, "September"],
    [9, "en", true, "Sep"],
    [5, "en", true, "May"],
    [1, "ar", false, "يناير"],
    [4, "ar", false, "أبريل"],
    [8, "ar", true, "أغسطس"],
    [12, "ar", true, "ديسمبر"],
    [0, "en", false, ""],
    [13, "ar", false, ""],
    [1.5, "en", false, ""],
  ])("%i in %s (short %o) is %o", (m, lang, short, expected) => {
    expect(monthName(m, lang, short)).toBe(expected);
  });

  it("names every month letter for letter", () => {
    const months = Array.from({ length: 12 }, (_, i) => i + 1);
    expect(months.map((m) => [monthName(m, "en"), monthName(m, "en", true), monthName(m, "ar")])).toEqual([
      ["January", "Jan", "يناير"],
      ["February", "Feb", "فبراير"],
      ["March", "Mar", "مارس"],
      ["April", "Apr", "أبريل"],
      ["May", "May", "مايو"],
      ["June", "Jun", "يونيو"],
      ["July", "Jul", "يوليو"],
      ["August", "Aug", "أغسطس"],
      ["September", "Sep", "سبتمبر"],
      ["October", "Oct", "أكتوبر"],
      ["November", "Nov", "نوفمبر"],
      ["December", "Dec", "ديسمبر"],
    ]);
  });
});

describe("date patterns", () => {
  it.each<[unknown, ReturnType<typeof datePatternProblem>]>([
    ["DD/MM/YYYY", null],
    ["D MMMM YYYY", null],
    ["YY.M.D", null],
    ["dd/mm/yyyy", { kind: "missing" }],
    ["DD MM", { kind: "missing" }],
    ["DD/MM/YYY", { kind: "unknown", run: "YYY" }],
    ["DD/MM/Y", { kind: "unknown", run: "Y" }],
    ["DDD/MM/YYYY", { kind: "unknown", run: "DDD" }],
    ["D MMMMM YYYY", { kind: "unknown", run: "MMMMM" }],
    ["YYY DDD", { kind: "unknown", run: "YYY" }],
    ["", { kind: "missing" }],
    [42, { kind: "missing" }],
  ])("%o has problem %o", (pattern, problem) => {
    expect(datePatternProblem(pattern)).toEqual(problem);
  });

  it("splits tokens from literal text, lower-case letters and symbols included", () => {
    expect(parseDatePattern("MMMM D, YYYY").pieces).toEqual([
      { kind: "part", token: "MMMM" },
      { kind: "text", text: " " },
      { kind: "part", token: "D" },
      { kind: "text", text: ", " },
      { kind: "part", token: "YYYY" },
    ]);
    expect(parseDatePattern("DD/MM/YYYY 𝒜h").pieces.at(-1)).toEqual({ kind: "text", text: " 𝒜h" });
  });

  it("accepts every preset", () => {
    expect([...datePatterns, ...legacyDatePatterns, DEFAULT_DATE_PATTERN].every(isDatePattern)).toBe(true);
    expect(legacyDatePatterns).toHaveLength(11);
    expect(isDatePattern(null)).toBe(false);
  });

  it("counts date letters", () => {
    expect(countDateLetters("DD/MM/YY")).toEqual({ day: 2, month: 2, year: 2, total: 6 });
  });
});

describe("formatDate", () => {
  const en = (format: string): FormatDateOptions => ({ format, lang: "en", digits: "latin" });
  const ar = (format: string, digits: "latin" | "arabic" = "arabic"): FormatDateOptions => ({ format, lang: "ar", digits });

  it("prints English month names without marks", () => {
    expect(formatDate("2026-09-05", en("D MMMM YYYY"))).toEqual({
      text: "5 September 2026",
      pieces: ["5", " ", "September", " ", "2026"],
    });
  });

  it("joins an Arabic month name with left-to-right marks", () => {
    const pieces = ["٥", " ", "سبتمبر", " ", "٢٠٢٦"];
    expect(formatDate("2026-09-05", ar("D MMMM YYYY"))).toEqual({ text: pieces.join(LRM), pieces });
  });

  it("turns the comma into the Arabic comma in Arabic only", () => {
    expect(formatDate("2026-09-05", ar("MMMM D, YYYY", "latin"))?.pieces).toEqual(["سبتمبر", " ", "5", "، ", "2026"]);
    expect(formatDateText("2026-09-05", en("MMMM D, YYYY"))).toBe("September 5, 2026");
  });

  it.each<[string, FormatDateOptions, string]>([
    ["2026-09-29", ar("DD/MM/YYYY"), "٢٩/٠٩/٢٠٢٦"],
    ["2026-09-29", ar("DD.MM.YY"), "٢٩.٠٩.٢٦"],
    ["2026-09-29", ar("YYYY/MM/DD"), "٢٠٢٦/٠٩/٢٩"],
    ["2026-09-29", ar("DD-MM-YYYY"), ["٢٩", "-", "٠٩", "-", "٢٠٢٦"].join(LRM)],
    ["2026-09-29", ar("DD - MM - YYYY"), ["٢٩", " - ", "٠٩", " - ", "٢٠٢٦"].join(LRM)],
    ["2026-09-29", ar("DD  MM YYYY"), ["٢٩", "  ", "٠٩", " ", "٢٠٢٦"].join(LRM)],
    ["2026-09-29", ar("DD - MM - YYYY", "latin"), "29 - 09 - 2026"],
    ["2026-09-05", en("  DD/MM/YYYY  "), "05/09/2026"],
    ["2026-09-05", en("DD-MMM-YYYY"), "05-Sep-2026"],
    ["2005-01-02", en("D.M.YY"), "2.1.05"],
    ["0007-01-02", en("D/M/YYYY YY"), "2/1/0007 07"],
    ["2026-09-05", en("DD/MM/YYYY h"), "05/09/2026 h"],
    ["2026-09-05", en("DD/MM/YYYY ٣"), "05/09/2026 ٣"],
  ])("%s with %o is %o", (date, options, expected) => {
    expect(formatDateText(date, options)).toBe(expected);
  });

  it("drops blank pieces at both ends and trims the outer pieces", () => {
    expect(formatDate("2026-09-05", en(" on DD/MM/YYYY "))).toEqual({
      text: "on 05/09/2026",
      pieces: ["on ", "05", "/", "09", "/", "2026"],
    });
  });

  it("gives nothing for an invalid date or pattern", () => {
    expect(formatDate("2026-02-30", en("DD/MM/YYYY"))).toBeNull();
    expect(formatDate("", en("DD/MM/YYYY"))).toBeNull();
    expect(formatDate("2026-09-05", en("DD/MM/YYY"))).toBeNull();
    expect(formatDateText("2026-09-05", en("dd/mm/yyyy"))).toBe("");
  });
});

describe("formatTimeDayText", () => {
  // Noon UTC is the same calendar day in every time zone the program runs in.
  it.each([
    ["2026-12-17T12:00:00.000Z", "17/12/2026"],
    ["2026-01-05T12:00:00Z", "05/01/2026"],
    ["", ""],
    [null, ""],
    ["not a time", ""],
  ])("%o reads %o", (time, text) => {
    expect(formatTimeDayText(time)).toBe(text);
  });

  it("takes the day from the computer's clock, as the time was seen here", () => {
    const late = new Date(2026, 11, 17, 23, 59);
    expect(formatTimeDayText(late.toISOString())).toBe("17/12/2026");
  });
});

describe("dateBoxChars", () => {
  it.each<[string, string, "latin" | "arabic", string[]]>([
    ["2026-09-29", "DDMMYYYY", "latin", ["2", "9", "0", "9", "2", "0", "2", "6"]],
    ["2026-09-29", "DD/MM/YY", "latin", ["2", "9", "", "0", "9", "", "2", "6"]],
    ["2026-09-29", "YYYYMMDD", "latin", ["2", "0", "2", "6", "0", "9", "2", "9"]],
    ["2026-09-29", "DMYYYY", "latin", ["29", "9", "2", "0", "2", "6"]],
    ["2026-12-05", "D-M-Y", "latin", ["5", "", "12", "", "6"]],
    ["2026-09-05", "DDMMYYYYY", "latin", ["0", "5", "0", "9", "0", "2", "0", "2", "6"]],
    ["2026-09-29", "DDMMYYYY", "arabic", ["٢", "٩", "٠", "٩", "٢", "٠", "٢", "٦"]],
    ["", "DDMMYYYY", "latin", ["", "", "", "", "", "", "", ""]],
    ["2026-02-30", "DD/MM", "latin", ["", "", "", "", ""]],
  ])("%o in %s (%s)", (date, format, digits, expected) => {
    expect(dateBoxChars(date, format, digits)).toEqual(expected);
  });
});
