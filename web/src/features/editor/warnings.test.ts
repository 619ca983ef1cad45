import { describe, expect, it } from "vitest";
import { snapshotOf } from "@/app/model/cheque";
import type { MeasureFont } from "@/app/model/fit";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Field } from "@/app/model/template";
import { defaultWordsStyles } from "@/app/model/words";
import { renderCheque } from "@/app/render/renderCheque";
import type { FieldRender, RenderContext } from "@/app/render/types";
import { applySampleMode, editorSampleValues } from "./sampleData";
import { computeEditorWarnings, fieldTextDirection, overflowWarning } from "./warnings";

/** An overflowing render of `field` whose zones hold lines of the given widths. */
function overflowing(field: Field, lineWidths: number[][], scaleX = 1, ops: FieldRender["ops"] = []): FieldRender {
  return {
    fieldId: field.id,
    rotation: 0,
    originX: 0,
    originY: 0,
    ops,
    text: "x",
    overflow: true,
    fit: {
      sizePt: 7,
      scaleX,
      zones: lineWidths.map((widths) => ({ lines: widths.map((widthMm) => ({ text: "x", fill: "", widthMm })) })),
      tactic: "overflow",
      overflow: true,
      lineHeightMm: 3,
    },
  };
}

const zone = { x: 20, y: 10, w: 50, h: 7 };

describe("overflow warnings", () => {
  it.each([
    { name: "left-aligned spills right", align: "left", dir: "ltr", spill: [{ x: 70, w: 3 }] },
    { name: "centred spills half each side", align: "center", dir: "ltr", spill: [{ x: 18.5, w: 1.5 }, { x: 70, w: 1.5 }] },
    { name: "right-aligned spills left", align: "right", dir: "ltr", spill: [{ x: 17, w: 3 }] },
    { name: "right to left aligned start spills left", align: "start", dir: "rtl", spill: [{ x: 17, w: 3 }] },
    { name: "right to left aligned end spills right", align: "end", dir: "rtl", spill: [{ x: 70, w: 3 }] },
    { name: "left to right aligned end spills left", align: "end", dir: "ltr", spill: [{ x: 17, w: 3 }] },
  ] as const)("a 53.04 mm line in a 50 mm zone is 3 mm over: $name", ({ align, dir, spill }) => {
    const field = newField("payee", { id: "p", zones: [zone], patch: { align, dir } });
    const warning = overflowWarning(field, overflowing(field, [[40, 53.04]]));
    expect(warning).toEqual({ zoneIndex: 0, mm: 3, spill: spill.map((r) => ({ ...r, y: 10, h: 7 })) });
  });

  it("picks the zone that overflows most, the later one on a tie, and counts the condensing", () => {
    const field = newField("amount_words", { id: "w", zones: [zone, { ...zone, y: 20 }, { ...zone, y: 30 }] });
    expect(overflowWarning(field, overflowing(field, [[52], [52], [51]]))?.zoneIndex).toBe(1);
    // 60 mm condensed to 0.85 is 51 mm: 1 mm over.
    expect(overflowWarning(field, overflowing(field, [[60], [], []], 0.85))).toMatchObject({ zoneIndex: 0, mm: 1 });
  });

  it("marks the last zone with 0 mm and no spill when the fit has no lines", () => {
    const field = newField("payee", { id: "p", zones: [zone, { ...zone, y: 20 }] });
    expect(overflowWarning(field, overflowing(field, [[], []]))).toEqual({ zoneIndex: 1, mm: 0, spill: [] });
    expect(overflowWarning(field, { ...overflowing(field, []), fit: undefined })).toEqual({ zoneIndex: 1, mm: 0, spill: [] });
    expect(overflowWarning(field, { ...overflowing(field, [[99]]), overflow: false })).toBeUndefined();
    expect(overflowWarning(field, undefined)).toBeUndefined();
  });

  it("takes an automatic direction from the render's first text, else from the language", () => {
    const ar = newField("payee", { lang: "ar", patch: { dir: "auto" } });
    // Only the kind and direction of the operation matter here.
    const textOp = { kind: "text", dir: "ltr" } as FieldRender["ops"][number];
    expect(fieldTextDirection(ar, undefined)).toBe("rtl");
    expect(fieldTextDirection(ar, overflowing(ar, [], 1, [textOp]))).toBe("ltr");
    expect(fieldTextDirection({ ...ar, dir: "lang" }, overflowing(ar, [], 1, [textOp]))).toBe("rtl");
    expect(fieldTextDirection({ ...ar, dir: "ltr" }, undefined)).toBe("ltr");
  });
});

describe("computeEditorWarnings", () => {
  // The sample template's keep-clear strip runs along the bottom 16 mm of a 175 × 80 cheque.
  const band = { x: 10, y: 70, w: 30, h: 5 };

  it("counts zones in the keep-clear band, a field once, and skips hidden fields there but not past the edge", () => {
    const template = sampleTemplate({
      fields: [
        newField("text", { id: "two", zones: [band, { ...band, x: 50 }] }),
        newField("text", { id: "hiddenBand", zones: [band], patch: { hidden: true } }),
        newField("text", { id: "hiddenOut", zones: [{ x: 170, y: 5, w: 20, h: 5 }], patch: { hidden: true } }),
        newField("text", { id: "turnedOut", zones: [{ x: 20, y: 2, w: 40, h: 4 }], patch: { rotation: 90 } }),
        newField("text", { id: "inside", zones: [{ x: 10, y: 10, w: 20, h: 5 }] }),
      ],
    });
    const warnings = computeEditorWarnings(template, null);
    expect(warnings.keepClearZones).toEqual(new Set(["two:0", "two:1"]));
    expect(warnings.keepClearFields).toEqual(["two"]);
    expect(warnings.outOfBounds).toEqual(new Set(["hiddenOut", "turnedOut"]));
    expect(warnings.overflow.size).toBe(0);
  });

  it("is empty without a template", () => {
    expect(computeEditorWarnings(null, null)).toEqual({
      overflow: new Map(),
      keepClearZones: new Set(),
      keepClearFields: [],
      outOfBounds: new Set(),
    });
  });

  it("shows a long payee overflowing with the longest samples through the real render", () => {
    const context: RenderContext = {
      defaultCurrency: "EGP",
      wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
      // Every character 0.2 mm per point wide.
      measure: (text: string, font: MeasureFont) => text.length * font.sizePt * 0.2,
    };
    const payee = newField("payee", { id: "payee", lang: "en", zones: [{ x: 20, y: 20, w: 60, h: 5 }] });
    const template = sampleTemplate({ fields: [payee] });
    const texts: Record<string, string> = {
      "sample.payee": "Sample Developments Company",
      "sample.payeeLong": "Sample Developments and Real Estate Investment Company (Joint Stock Company)",
    };
    const warningsIn = (mode: "typical" | "longest") => {
      const values = editorSampleValues(template, mode, () => (key) => texts[key] ?? key);
      const render = renderCheque(snapshotOf(applySampleMode(template, mode, "en")), values, context);
      return computeEditorWarnings(template, render);
    };
    expect(warningsIn("typical").overflow.size).toBe(0);
    const warning = warningsIn("longest").overflow.get("payee");
    expect(warning?.zoneIndex).toBe(0);
    expect(warning?.mm).toBeGreaterThan(0);
    expect(warning?.spill).toEqual([{ x: 80, y: 20, w: warning?.mm, h: 5 }]);
  });
});
