import { describe, expect, it } from "vitest";
import fixture from "./testdata/visual-text-fribidi.json";
import { legacyDateToPattern, upgradeLegacyDateField, visualText, type LegacyDateSettings } from "./legacyDate";
import type { TextDirection } from "./bidi";

describe("visualText", () => {
  it.each(fixture as { text: string; direction: TextDirection; visual: string }[])(
    "draws %j as GNU FriBidi does",
    ({ text, direction, visual }) => {
      expect(visualText(text, direction)).toBe(visual);
    },
  );
});

const settings = (over: Partial<LegacyDateSettings> = {}): LegacyDateSettings => ({
  format: "DD/MM/YYYY",
  digits: "latin",
  dir: "ltr",
  prefix: "",
  suffix: "",
  fillChar: "",
  ...over,
});

/** An old "date" field as schema version 5 stored it, after the earlier steps. */
const oldDateField = (over: Record<string, unknown> = {}, date: Record<string, unknown> = { format: "DD/MM/YYYY" }) => ({
  id: "date_1",
  type: "date",
  lang: "en",
  digits: "latin",
  dir: "ltr",
  prefix: "",
  suffix: "",
  fillChar: "",
  source: { kind: "input" },
  date,
  ...over,
});

describe("legacy date fields", () => {
  it("a Latin DD/MM/YYYY field without prefix or suffix converts to the same pattern, not legacy", () => {
    const field = upgradeLegacyDateField(oldDateField({}, { format: "DD/MM/YYYY", digits: "latin" }), "arabic");
    expect(field.date).toEqual({ pattern: "DD/MM/YYYY", digits: "latin" });
    for (const lang of ["en", "ar"] as const) {
      expect(legacyDateToPattern(settings(), lang, "arabic", "keep")).toEqual({
        pattern: "DD/MM/YYYY",
        prefix: "",
        suffix: "",
        sameText: true,
      });
    }
  });

  it("a field with a formula source keeps the old printing whatever its format", () => {
    const field = upgradeLegacyDateField(oldDateField({ source: { kind: "formula", expr: "{date}" } }), "arabic");
    expect(field.date).toEqual({ pattern: "DD/MM/YYYY", legacy: true });
  });

  it("a field whose English and Arabic conversions give different patterns keeps the old printing", () => {
    const old = settings({ format: "D MMMM YYYY", dir: "auto" });
    expect(legacyDateToPattern(old, "en", "arabic", "keep")?.pattern).toBe("D MMMM YYYY");
    expect(legacyDateToPattern(old, "ar", "arabic", "keep")?.pattern).toBe("YYYY MMMM D");
    const field = upgradeLegacyDateField(oldDateField({ dir: "auto" }, { format: "D MMMM YYYY" }), "arabic");
    expect(field.date).toEqual({ pattern: "D MMMM YYYY", legacy: true });
  });

  it("in fold mode a prefix holding the capital D fails (it would read as a day)", () => {
    const old = settings({ prefix: "Date: " });
    expect(legacyDateToPattern(old, "en", "arabic", "fold")).toBeNull();
    // Kept as a prefix it is harmless.
    expect(legacyDateToPattern(old, "en", "arabic", "keep")).toMatchObject({ pattern: "DD/MM/YYYY", prefix: "Date: " });
    expect(upgradeLegacyDateField(oldDateField({ prefix: "Date: " }), "arabic")).toMatchObject({
      prefix: "Date: ",
      date: { pattern: "DD/MM/YYYY" },
    });
  });

  it("an old format outside the presets becomes DD/MM/YYYY before any attempt", () => {
    expect(upgradeLegacyDateField(oldDateField({}, { format: "MM/DD/YY" }), "arabic").date).toEqual({ pattern: "DD/MM/YYYY" });
    expect(
      upgradeLegacyDateField(oldDateField({ source: { kind: "formula", expr: "{date}" } }, { format: "dd.mm" }), "arabic").date,
    ).toEqual({ pattern: "DD/MM/YYYY", legacy: true });
  });

  it("moves an Arabic prefix into the pattern only where the date then reads the same", () => {
    // In a left-to-right English field the Latin date after an Arabic word joins its run.
    const old = settings({ prefix: "التاريخ ", dir: "lang" });
    expect(legacyDateToPattern(old, "en", "arabic", "fold")).toEqual({
      pattern: "DD/MM/YYYY التاريخ",
      prefix: "",
      suffix: "",
      sameText: false,
    });
  });
});
