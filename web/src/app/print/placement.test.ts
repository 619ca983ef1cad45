import { describe, expect, it } from "vitest";
import { printRotations, registrationCorners, type PrinterProfile } from "../data/repos/printerProfiles";
import { groupPagesBySize, printPageLayout } from "./pageLayout";
import {
  adjustmentTransform,
  fitsOnA4,
  mapChequePoint,
  placeChequeOnPage,
  placementTransform,
  scaleFromRuler,
  type PagePlacement,
} from "./placement";
import { defaultPrinterProfile, isNeutralAdjustment, isValidAdjustment, neutralAdjustment } from "./profiles";

const profile = (changes: Partial<PrinterProfile> = {}): PrinterProfile => ({ ...defaultPrinterProfile("Office"), ...changes });

/** The page rectangle the cheque covers: the box around its four mapped corners. */
function covered(placement: PagePlacement, w: number, h: number) {
  const corners = [
    [0, 0],
    [w, 0],
    [0, h],
    [w, h],
  ].map(([x, y]) => mapChequePoint(placement, x!, y!));
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
}

describe("placeChequeOnPage", () => {
  it.each([
    ["175 × 80, default profile", 175, 80, profile(), { translateXMm: 17.5, translateYMm: 0, rotation: 0, scaleX: 1, scaleY: 1 }, { left: 17.5, right: 192.5, top: 0, bottom: 80 }],
    ["175 × 80, 102 % across from the top right", 175, 80, profile({ scaleX: 102, registration: "top_right" }), { translateXMm: 14, translateYMm: 0, scaleX: 1.02 }, { left: 14, right: 192.5, top: 0, bottom: 80 }],
    ["200 × 90 turned 90°", 200, 90, profile({ rotation: 90 }), { translateXMm: 150, translateYMm: 0, rotation: 90 }, { left: 60, right: 150, top: 0, bottom: 200 }],
    ["200 × 90 turned 180°", 200, 90, profile({ rotation: 180 }), { translateXMm: 205, translateYMm: 90 }, { left: 5, right: 205, top: 0, bottom: 90 }],
    ["200 × 90 turned 270°", 200, 90, profile({ rotation: 270 }), { translateXMm: 60, translateYMm: 200 }, { left: 60, right: 150, top: 0, bottom: 200 }],
    ["175 × 80, 98 % from the bottom left", 175, 80, profile({ scaleY: 98, registration: "bottom_left" }), { translateXMm: 17.5, translateYMm: 1.6 }, { left: 17.5, right: 192.5, top: 1.6, bottom: 80 }],
  ])("%s", (_, w, h, p, expected, rect) => {
    const placement = placeChequeOnPage(w, h, p);
    expect(placement).toMatchObject({ pageWidthMm: 210, pageHeightMm: 297 });
    for (const [key, value] of Object.entries(expected)) expect(placement[key as keyof PagePlacement]).toBeCloseTo(value as number, 9);
    const got = covered(placement, w, h);
    for (const key of ["left", "right", "top", "bottom"] as const) expect(got[key]).toBeCloseTo(rect[key], 9);
  });

  it("moves the placed cheque by the offsets in page directions at every rotation and corner", () => {
    for (const rotation of printRotations) {
      for (const registration of registrationCorners) {
        const base = { rotation, registration, scaleX: 103, scaleY: 97 };
        const still = covered(placeChequeOnPage(175, 80, profile(base)), 175, 80);
        const moved = covered(placeChequeOnPage(175, 80, profile({ ...base, offsetXMm: 1.5, offsetYMm: -2 })), 175, 80);
        expect(moved.left - still.left).toBeCloseTo(1.5, 9);
        expect(moved.top - still.top).toBeCloseTo(-2, 9);
      }
    }
  });

  it("keeps the registration corner where it lands at 100 % whatever the scale", () => {
    const cornerOf = { top_left: [0, 0], top_right: [175, 0], bottom_left: [0, 80], bottom_right: [175, 80] } as const;
    for (const rotation of printRotations) {
      for (const registration of registrationCorners) {
        const [x, y] = cornerOf[registration];
        const full = mapChequePoint(placeChequeOnPage(175, 80, profile({ rotation, registration })), x, y);
        const scaled = mapChequePoint(placeChequeOnPage(175, 80, profile({ rotation, registration, scaleX: 110, scaleY: 85 })), x, y);
        expect(scaled.x).toBeCloseTo(full.x, 9);
        expect(scaled.y).toBeCloseTo(full.y, 9);
      }
    }
  });

  it("writes the placement and a correction as CSS transforms about the top-left corner", () => {
    const placement = placeChequeOnPage(200, 90, profile({ rotation: 90, scaleX: 102 }));
    expect(placementTransform(placement)).toBe("translate(150mm, 0mm) rotate(90deg) scale(1.02, 1)");
    expect(adjustmentTransform({ offsetXMm: 0.5, offsetYMm: -1.25, scaleX: 101, scaleY: 99.5 })).toBe(
      "translate(0.5mm, -1.25mm) scale(1.01, 0.995)",
    );
  });
});

describe("limits and helpers", () => {
  it.each([
    [250, 100, 0, false],
    [250, 100, 90, true],
    [210, 297, 0, true],
    [210, 297, 270, false],
    [297, 210, 90, true],
    [175, 80, 180, true],
  ] as const)("fitsOnA4(%d, %d, %d) is %s", (w, h, rotation, fits) => {
    expect(fitsOnA4(w, h, rotation)).toBe(fits);
  });

  it.each([
    [0, 100, null],
    ["", 100, null],
    [null, 100, null],
    [Number.NaN, 100, null],
    [-5, 100, null],
    [Number.POSITIVE_INFINITY, 100, null],
    [99, 100, 101.01],
    [50, 50, 100],
    [101, 100, 99.01],
    [40, 0, null],
  ] as const)("scaleFromRuler(%s, %s) is %s", (measured, nominal, scale) => {
    expect(scaleFromRuler(measured, nominal)).toBe(scale);
  });

  it.each([
    [100.5, 100, 101.01, 100.51],
    [49.75, 50, 101.01, 101.52],
    [100, 100, 98.76, 98.76],
    [99, 100, 0, null],
    [99, 100, Number.NaN, null],
  ] as const)("scaleFromRuler(%s, %s) on a sheet printed at %s % is %s", (measured, nominal, printedAt, scale) => {
    expect(scaleFromRuler(measured, nominal, printedAt)).toBe(scale);
  });

  it("measures against a 100 mm ruler by default", () => {
    expect(scaleFromRuler(99)).toBe(101.01);
  });

  it.each([
    [{ offsetXMm: 20, offsetYMm: -20, scaleX: 95, scaleY: 105 }, true],
    [{ offsetXMm: 20.01, offsetYMm: 0, scaleX: 100, scaleY: 100 }, false],
    [{ offsetXMm: 0, offsetYMm: -20.01, scaleX: 100, scaleY: 100 }, false],
    [{ offsetXMm: 0, offsetYMm: 0, scaleX: 94.99, scaleY: 100 }, false],
    [{ offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 105.01 }, false],
    [{ offsetXMm: Number.NaN, offsetYMm: 0, scaleX: 100, scaleY: 100 }, false],
    [{ offsetXMm: 0, offsetYMm: 0, scaleX: Number.POSITIVE_INFINITY, scaleY: 100 }, false],
  ])("isValidAdjustment(%o) is %s", (adjustment, valid) => {
    expect(isValidAdjustment(adjustment)).toBe(valid);
  });

  it("counts only offsets 0 and scales 100 (or none) as neutral", () => {
    expect([null, undefined, { ...neutralAdjustment }].map(isNeutralAdjustment)).toEqual([true, true, true]);
    expect(isNeutralAdjustment({ ...neutralAdjustment, offsetXMm: 0.5 })).toBe(false);
    expect(isNeutralAdjustment({ ...neutralAdjustment, scaleY: 100.1 })).toBe(false);
    expect(Object.isFrozen(neutralAdjustment)).toBe(true);
  });
});

describe("print page layout", () => {
  const cheque = { widthMm: 175, heightMm: 80, fields: [] };

  it("sizes A4 pages in millimetres a little under a sheet tall, with a zero-margin page rule", () => {
    const layout = printPageLayout([cheque, cheque], profile(), "css");
    expect(layout.css).toBe("@page { size: 210mm 297mm; margin: 0; }");
    expect(layout.pages).toHaveLength(2);
    expect(layout.pages[0]).toMatchObject({ pageName: null, box: { width: "210mm", height: "calc(297mm - 2px)" } });
    expect(layout.pages[1]!.placement).toEqual(placeChequeOnPage(175, 80, profile()));
  });

  it("sizes pages in whole 3-point steps for WebKit: A4 is 594 × 840 pt, 792 × 1118 px", () => {
    const layout = printPageLayout([cheque], profile(), "webkit");
    expect(layout.css).toBe("@page { size: 210mm 297mm; }");
    expect(layout.pages[0]!.box).toEqual({ width: "792px", height: "1118px" });
  });

  it("lays out nothing, not even a page rule, without pages", () => {
    expect(printPageLayout([], profile(), "css")).toEqual({ pages: [], css: "" });
  });

  it("groups consecutive pages of one size into runs", () => {
    const a4 = placeChequeOnPage(175, 80, profile());
    const other = { ...a4, pageWidthMm: 100 };
    expect(groupPagesBySize([a4, a4, a4])).toEqual([{ start: 0, end: 3, widthMm: 210, heightMm: 297 }]);
    expect(groupPagesBySize([a4, other, other, a4])).toEqual([
      { start: 0, end: 1, widthMm: 210, heightMm: 297 },
      { start: 1, end: 3, widthMm: 100, heightMm: 297 },
      { start: 3, end: 4, widthMm: 210, heightMm: 297 },
    ]);
    expect(groupPagesBySize([])).toEqual([]);
    // A run also ends at its longest.
    expect(groupPagesBySize([a4, a4, a4, other, a4], 2).map((run) => [run.start, run.end])).toEqual([
      [0, 2],
      [2, 3],
      [3, 4],
      [4, 5],
    ]);
  });
});
