import { describe, expect, it } from "vitest";
import { newField } from "../../app/model/fields";
import { neutralAdjustment, signedOffset } from "../../app/print";
import { candidateAdjustment, candidateIsValid, stepOffset, testPageDate, testPageFieldName, visibleSteps } from "./alignmentModel";

describe("the candidate correction from the rulers", () => {
  // Rulers are measured on a sheet printed with the working correction: each axis corrects its own
  // working scale (working × nominal / measured, to two decimals).
  it.each([
    ["nothing measured", 100, 100, null, null, 100, 100, true],
    ["99 across on a neutral sheet: down follows across", 100, 100, 99, null, 101.01, 101.01, true],
    ["99 across, 49.5 down on a neutral sheet", 100, 100, 99, 49.5, 101.01, 101.01, true],
    ["90 across is out of range", 100, 100, 90, null, 111.11, 111.11, false],
    ["a stored 101.01 % and 100.5 measured: about 100.51 %, not 99.50", 101.01, 101.01, 100.5, null, 100.51, 100.51, true],
    ["nothing measured keeps the stored scales", 100.5, 99.5, null, null, 100.5, 99.5, true],
    ["99 across: each axis corrects its own scale", 100.5, 99.5, 99, null, 101.52, 100.51, true],
    ["down only", 100.5, 99.5, null, 49.5, 100.5, 100.51, true],
    ["101 across, 50 down", 100.5, 99.5, 101, 50, 99.5, 99.5, true],
    ["a ruler that measures right keeps the scale it was printed with", 103, 97, 100, 50, 103, 97, true],
    ["a corrected sheet that still prints long pushes past the limit", 104.5, 104.5, 99, null, 105.56, 105.56, false],
    ["a length of 0 keeps the working scales", 100.5, 99.5, 0, 0, 100.5, 99.5, true],
  ])("%s", (_, workingX, workingY, across, down, scaleX, scaleY, valid) => {
    const working = { offsetXMm: 1.5, offsetYMm: -0.5, scaleX: workingX, scaleY: workingY };
    const candidate = candidateAdjustment(working, { across, down });
    expect(candidate).toEqual({ offsetXMm: 1.5, offsetYMm: -0.5, scaleX, scaleY });
    expect(candidateIsValid(candidate)).toBe(valid);
  });

  it.each([
    ["prints 1.5 % short across and 0.8 % long down", 0.985, 1.008],
    ["prints 2.7 % long on both axes", 1.027, 1.027],
  ])("converges on a printer's true scale in three rounds of measuring: %s", (_, factorX, factorY) => {
    // A printer that draws every length `factor` times too long, measured to a tenth of a millimetre.
    const measure = (nominal: number, scale: number, factor: number) => Math.round(nominal * (scale / 100) * factor * 10) / 10;
    const errors: number[] = [];
    let working = { ...neutralAdjustment };
    for (let round = 0; round < 3; round += 1) {
      const rulers = { across: measure(100, working.scaleX, factorX), down: measure(50, working.scaleY, factorY) };
      errors.push(Math.max(Math.abs(rulers.across - 100), Math.abs(rulers.down - 50) * 2));
      // Print again: the next sheet is printed with the candidate, and measured in turn.
      working = candidateAdjustment(working, rulers);
    }
    expect(errors[0]).toBeGreaterThan(0.5);
    expect(errors.at(-1)).toBeLessThanOrEqual(0.1);
    expect(Math.abs(working.scaleX - 100 / factorX)).toBeLessThan(0.11);
    expect(Math.abs(working.scaleY - 100 / factorY)).toBeLessThan(0.21);
    // Once right, measuring again changes nothing.
    expect(candidateAdjustment(working, { across: measure(100, working.scaleX, factorX), down: measure(50, working.scaleY, factorY) })).toEqual(working);
  });

  it("refuses offsets beyond 20 mm", () => {
    expect(candidateIsValid({ ...neutralAdjustment, offsetXMm: 20 })).toBe(true);
    expect(candidateIsValid({ ...neutralAdjustment, offsetYMm: -20.5 })).toBe(false);
  });
});

describe("offsets", () => {
  it("steps by 0.5 mm without drifting and writes the sign", () => {
    expect(signedOffset(stepOffset(stepOffset(0, 1), 1), "column")).toBe("+1.0");
    let value = 0;
    for (let i = 0; i < 7; i += 1) value = stepOffset(value, -1);
    expect([value, signedOffset(value, "column")]).toEqual([-3.5, "-3.5"]);
    expect([0, -0, 0.04, 2.25].map((mm) => signedOffset(mm, "column"))).toEqual(["+0.0", "+0.0", "+0.0", "+2.3"]);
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
