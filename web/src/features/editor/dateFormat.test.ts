import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { legacyDatePatterns } from "@/app/model/dates";
import { fieldSchema, type Field } from "@/app/model/template";
import {
  boxSlots,
  datePatternOf,
  datePresets,
  dateTextChanges,
  dateTextProblem,
  digitBoxCount,
  insertIntoPattern,
  isLegacyDate,
  presetLabels,
  switchDateKind,
  switchDateKindChanges,
  toBoxesPattern,
} from "./dateFormat";

const dateField = (pattern = "DD/MM/YYYY", extra: Partial<Field> = {}): Field =>
  newField("date", { id: "d1", patch: { date: { pattern }, ...extra } });
const boxesField = (format = "DDMMYYYY"): Field =>
  newField("date_boxes", { id: "b1", patch: { boxes: { boxW: 5, gap: 1, count: format.length, format } } });

describe("toBoxesPattern", () => {
  it.each([
    ["D MMMM YYYY", "DD MM YYYY"],
    ["MMMM D, YYYY", "MM DD, YYYY"],
    ["DD-MMM-YYYY", "DD-MM-YYYY"],
    ["D-M-YY", "DD-MM-YY"],
    ["YYYY/MM/DD", "YYYY/MM/DD"],
  ])("%s → %s", (pattern, expected) => {
    expect(toBoxesPattern(pattern)).toBe(expected);
  });
});

describe("datePatternOf and isLegacyDate", () => {
  it("reads the stored pattern of each kind, with the fallbacks", () => {
    const bare = newField("date", { id: "x" });
    const { date: _gone, ...noOptions } = bare;
    expect(datePatternOf(dateField("D MMM YYYY"))).toBe("D MMM YYYY");
    expect(datePatternOf(noOptions as Field)).toBe("DD/MM/YYYY");
    expect(datePatternOf(boxesField("DD.MM.YY"))).toBe("DD.MM.YY");
    expect(isLegacyDate(dateField("D MMM YYYY", { date: { pattern: "D MMM YYYY", legacy: true } }))).toBe(true);
    expect(isLegacyDate(dateField())).toBe(false);
  });
});

describe("switchDateKind", () => {
  it("turns a date into ten 5 mm boxes with 1 mm gaps and back", () => {
    const date = dateField("D MMMM YYYY");
    const boxes = switchDateKind(date, true);
    expect(boxes.type).toBe("date_boxes");
    expect(boxes.boxes).toEqual({ boxW: 5, gap: 1, count: 10, format: "DD MM YYYY" });
    expect(boxes.zones[0]?.w).toBe(59);
    expect(boxes.date).toBeUndefined();
    expect(boxes.label).toEqual({ en: "Date (boxes)", ar: "التاريخ (خانات)" });
    expect(fieldSchema.safeParse(boxes).success).toBe(true);

    const back = switchDateKind(boxes, false);
    expect(back.type).toBe("date");
    expect(back.date).toEqual({ pattern: "DD MM YYYY" });
    expect(back.boxes).toBeUndefined();
    expect(back.label).toEqual({ en: "Date", ar: "التاريخ" });
  });

  it("keeps an own label, does nothing to the target type, and falls back on bad patterns", () => {
    const own = dateField("DD/MM/YYYY", { label: { en: "Due", ar: "الاستحقاق" } });
    expect(switchDateKind(own, true).label).toEqual({ en: "Due", ar: "الاستحقاق" });
    expect(switchDateKind(own, false)).toBe(own);
    expect(switchDateKind(boxesField("MMYYYY"), false).date).toEqual({ pattern: "DD/MM/YYYY" });
  });

  it("names the removed options so a merging writer drops them", () => {
    const changes = switchDateKindChanges(dateField(), true);
    expect(changes).toHaveProperty("date", undefined);
    expect(switchDateKindChanges(boxesField(), true)).toBeNull();
  });
});

describe("dateTextProblem and dateTextChanges", () => {
  it.each<[string, Field, string, unknown]>([
    ["an unknown run", dateField(), "DD/MM/YYYX", { kind: "unknown", run: "YYY" }],
    ["a missing year", dateField(), "DD/MM", { kind: "missing" }],
    ["a token boxes cannot hold", boxesField(), "D/MM/YYYY", { kind: "boxes", run: "D" }],
    ["a month name in boxes", boxesField(), "DD MMM YYYY", { kind: "boxes", run: "MMM" }],
    ["the stored boxes format, even an old one", boxesField("D/MM/YYYY"), "D/MM/YYYY", null],
    ["a good date pattern", dateField(), "D MMM YYYY", null],
  ])("%s", (_, field, text, expected) => {
    expect(dateTextProblem(field, text)).toEqual(expected);
  });

  it("writes a new pattern, the count and zone of boxes, and the stored pattern only for a legacy date", () => {
    expect(dateTextChanges(dateField(), "YYYY-MM-DD")).toEqual({ date: { pattern: "YYYY-MM-DD" } });
    expect(dateTextChanges(dateField(), "DD/MM/YYYY")).toBeNull();
    expect(dateTextChanges(dateField(), "DD/MM/YYYX")).toBeNull();
    const legacy = dateField("D MMM YYYY", { date: { pattern: "D MMM YYYY", legacy: true } });
    expect(dateTextChanges(legacy, "D MMM YYYY")).toEqual({ date: { pattern: "D MMM YYYY" } });
    const boxes = dateTextChanges(boxesField(), "DD/MM/YYYY");
    expect(boxes?.boxes).toEqual({ boxW: 5, gap: 1, count: 10, format: "DD/MM/YYYY" });
    expect(boxes?.zones?.[0]?.w).toBe(59);
  });
});

describe("datePresets", () => {
  it("offers eleven to an English date, ten to an Arabic one and the boxes list in order", () => {
    expect(datePresets(dateField(), "DD/MM/YYYY")).toEqual(legacyDatePatterns);
    const arabic = datePresets({ type: "date", lang: "ar" }, "DD/MM/YYYY");
    expect(arabic).toHaveLength(10);
    expect(arabic).toContain("D MMMM YYYY");
    expect(arabic).not.toContain("D MMM YYYY");
    expect(datePresets({ type: "date", lang: "ar" }, "D MMM YYYY")).toContain("D MMM YYYY");
    expect(datePresets(boxesField(), "DDMMYYYY")).toEqual([
      "DDMMYYYY",
      "DD/MM/YYYY",
      "YYYY/MM/DD",
      "DD-MM-YYYY",
      "YYYY-MM-DD",
      "DD MM YYYY",
      "MM DD, YYYY",
      "DD.MM.YY",
    ]);
  });

  it("adds the pattern to samples that read alike", () => {
    const labels = presetLabels(["D MMMM YYYY", "D MMM YYYY", "DD/MM/YYYY"], (p) => (p === "DD/MM/YYYY" ? "14/12/2026" : "14 ديسمبر 2026"));
    expect(labels.map((entry) => entry.label)).toEqual(["14 ديسمبر 2026 D MMMM YYYY", "14 ديسمبر 2026 D MMM YYYY", "14/12/2026"]);
  });
});

describe("inserting and boxes", () => {
  it("inserts at the selection, or at the end when the input never had the focus", () => {
    expect(insertIntoPattern("DD/MM", "YYYY", null)).toEqual({ text: "DD/MMYYYY", caret: 9 });
    expect(insertIntoPattern("DD/MM/YY", "YYYY", { start: 6, end: 8 })).toEqual({ text: "DD/MM/YYYY", caret: 10 });
    expect(insertIntoPattern("DDMM", "/", { start: 2, end: 2 })).toEqual({ text: "DD/MM", caret: 3 });
  });

  it("counts digit boxes and lays out every character at the printed box positions", () => {
    expect(digitBoxCount("DD/MM/YYYY")).toBe(8);
    const slots = boxSlots("DD/MM/YYYY", "2026-12-04", "latin", { boxW: 5, gap: 1 });
    expect(slots.map((slot) => slot.xMm)).toEqual([0, 6, 12, 18, 24, 30, 36, 42, 48, 54]);
    expect(slots.map((slot) => slot.framed)).toEqual([true, true, false, true, true, false, true, true, true, true]);
    expect(slots.map((slot) => slot.char).join("")).toBe("04122026");
    expect(boxSlots("DDMM", "2026-12-04", "arabic", { boxW: 5, gap: 1 }).map((slot) => slot.char)).toEqual(["٠", "٤", "١", "٢"]);
  });
});
