import { afterEach, describe, expect, it } from "vitest";
import { excelSerialDate, excelSerialDateTime, excelSheetName } from "./excelValues";

const zoneBefore = process.env.TZ;
afterEach(() => {
  process.env.TZ = zoneBefore;
});

describe("Excel day numbers", () => {
  it.each<[string, number | null]>([
    ["2024-03-10", 45361],
    ["1900-03-01", 61],
    ["1899-12-31", 1],
    ["0050-01-01", -675_696],
    ["2024-02-30", null],
    ["", null],
    ["10/03/2024", null],
  ])("%s gives %s", (date, serial) => {
    expect(excelSerialDate(date)).toBe(serial);
  });

  // The time is written as the user saw it on this computer, whatever zone it is in.
  it.each(["Africa/Cairo", "America/New_York", "Asia/Kolkata"])("counts local time in %s, seconds dropped", (zone) => {
    process.env.TZ = zone;
    const local = new Date(2024, 2, 10, 18, 0, 40, 900);
    expect(excelSerialDateTime(local.toISOString())).toBe(45361.75);
    const midnight = new Date(2024, 2, 11, 0, 0, 0);
    expect(excelSerialDateTime(midnight.toISOString())).toBe(45362);
  });

  it.each([null, undefined, "", "not a time", "2024-13-45T99:00:00Z"])("has no number for %j", (time) => {
    expect(excelSerialDateTime(time)).toBeNull();
  });
});

describe("sheet names", () => {
  const emoji = "\u{1F600}";
  it.each<[string, string, string]>([
    ["reserved characters become spaces", "Pay:ments?", "Pay ments"],
    ["every reserved character", "a[b]c*d/e\\f", "a b c d e f"],
    ["History in any case", "hISTORY", "Cheques"],
    ["History once trimmed", " history? ", "Cheques"],
    ["empty", "", "Cheques"],
    ["only reserved characters", ":?*", "Cheques"],
    ["only apostrophes", "''", "Cheques"],
    ["apostrophes at both ends", "'x'", "x"],
    ["an apostrophe inside", "Ali's cheques", "Ali's cheques"],
    ["40 characters", "abcdefghij".repeat(4), "abcdefghij".repeat(3) + "a"],
    ["a space left by the cut", "a".repeat(30) + " b", "a".repeat(30)],
    ["Arabic", "دفعات: مارس", "دفعات  مارس"],
    // Characters outside the Basic Multilingual Plane count twice; the cut never splits one.
    ["20 emoji", emoji.repeat(20), emoji.repeat(15)],
    ["an emoji on the cut", "a".repeat(30) + emoji, "a".repeat(30)],
    ["an emoji that fits", "a".repeat(29) + emoji, "a".repeat(29) + emoji],
  ])("%s", (_name, text, name) => {
    const result = excelSheetName(text);
    expect(result).toBe(name);
    expect(result.length).toBeLessThanOrEqual(31);
  });
});
