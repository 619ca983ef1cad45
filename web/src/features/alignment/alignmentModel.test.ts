import { describe, expect, it } from "vitest";
import { newField } from "../../app/model/fields";
import { neutralAdjustment } from "../../app/print";
import { candidateAdjustment, candidateIsValid, signedOffset, stepOffset, testPageDate, testPageFieldName, visibleSteps } from "./alignmentModel";

describe("the candidate correction from the rulers", () => {
  const working = { offsetXMm: 1.5, offsetYMm: -0.5, scaleX: 100.5, scaleY: 99.5 };
  it.each([
    ["nothing measured", null, null, 100.5, 99.5, true],
    ["99 across: down follows across", 99, null, 101.01, 101.01, true],
    ["99 across, 49.5 down", 99, 49.5, 101.01, 101.01, true],
    ["down only", null, 49.5, 100.5, 101.01, true],
    ["90 across is out of range", 90, null, 111.11, 111.11, false],
    ["a length of 0 keeps the working scales", 0, 0, 100.5, 99.5, true],
    ["101 across, 50 down", 101, 50, 99.01, 100, true],
  ])("%s", (_, across, down, scaleX, scaleY, valid) => {
    const candidate = candidateAdjustment(working, { across, down });
    expect(candidate).toEqual({ offsetXMm: 1.5, offsetYMm: -0.5, scaleX, scaleY });
    expect(candidateIsValid(candidate)).toBe(valid);
  });

  it("refuses offsets beyond 20 mm", () => {
    expect(candidateIsValid({ ...neutralAdjustment, offsetXMm: 20 })).toBe(true);
    expect(candidateIsValid({ ...neutralAdjustment, offsetYMm: -20.5 })).toBe(false);
  });
});

describe("offsets", () => {
  it("steps by 0.5 mm without drifting and writes the sign", () => {
    expect(signedOffset(stepOffset(stepOffset(0, 1), 1))).toBe("+1.0");
    let value = 0;
    for (let i = 0; i < 7; i += 1) value = stepOffset(value, -1);
    expect([value, signedOffset(value)]).toEqual([-3.5, "-3.5"]);
    expect([signedOffset(0), signedOffset(-0), signedOffset(0.04), signedOffset(2.25)]).toEqual(["+0.0", "+0.0", "+0.0", "+2.3"]);
    expect(stepOffset(0.5, -1)).toBe(0);
    expect(Object.is(stepOffset(0.5, -1), -0)).toBe(false);
  });
});

describe("steps and texts", () => {
  it("shows the face step only while it is asked", () => {
    expect(visibleSteps(true)).toEqual(["print", "face", "hold", "adjust", "save"]);
    expect(visibleSteps(false)).toEqual(["print", "hold", "adjust", "save"]);
  });

  it.each([
    ["one zone, English", 1, 0, "en", "Payee"],
    ["second zone, English letters", 2, 1, "en", "Payee (B)"],
    ["second zone, Arabic letters", 2, 1, "ar", "المستفيد (ب)"],
    ["past the letters, a number", 2, 1, "", "Payee (2)"],
  ] as const)("names a field's zone: %s", (_, zones, zoneIndex, letters, expected) => {
    const field = newField("payee", { zones: Array.from({ length: zones }, (_, i) => ({ x: 10, y: 10 + 8 * i, w: 50, h: 6 })) });
    const lang = letters === "ar" ? "ar" : "en";
    expect(testPageFieldName(field, zoneIndex, lang, letters === "ar" ? "أبجدهوزح" : letters === "en" ? "ABCDEFGH" : "")).toBe(expected);
  });

  it("falls back to the English label when the Arabic one is empty", () => {
    expect(testPageFieldName(newField("text", { label: { en: "Memo", ar: "" } }), 0, "ar", "أب")).toBe("Memo");
  });

  it("dates the page DD/MM/YYYY in Latin digits", () => {
    expect(testPageDate(new Date(2026, 2, 7, 23, 59))).toBe("07/03/2026");
  });
});
