import { describe, expect, it } from "vitest";
import { dateFieldText, parseDateFieldText } from "./dateText";

describe("dates in fields, day first", () => {
  it.each([
    ["2026-12-15", "15/12/2026"],
    ["0999-01-05", "05/01/0999"],
    ["", ""],
    ["not a date", "not a date"],
  ])("%j shows as %j", (iso, text) => expect(dateFieldText(iso)).toBe(text));

  it.each<[string, string | null | undefined]>([
    ["15/12/2026", "2026-12-15"],
    ["5/1/2027", "2027-01-05"],
    ["05-01-2027", "2027-01-05"],
    ["05.01.2027", "2027-01-05"],
    [" 5 / 1 / 2027 ", "2027-01-05"],
    ["05012027", "2027-01-05"],
    ["١٥/١٢/٢٠٢٦", "2026-12-15"],
    ["29/02/2024", "2024-02-29"],
    ["", null],
    ["   ", null],
    // Not a real date, or not day-month-year: nothing is reported.
    ["29/02/2023", undefined],
    ["12/31/2026", undefined],
    ["2026-12-15", undefined],
    ["15/12/26", undefined],
    ["15/12", undefined],
  ])("%j reads as %j", (text, iso) => expect(parseDateFieldText(text)).toBe(iso));
});
