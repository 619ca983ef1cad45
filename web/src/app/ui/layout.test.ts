import { describe, expect, it } from "vitest";
import { avatarColours, avatarName, initialsOfBankName, initialsType } from "./bankAvatar";
import { gridColumns } from "./gridColumns";
import { clampIndex, nextWarningIndex, pagerKeyMove } from "./pager";
import { hypotrochoidPath, penScribbleCurves } from "./penScribble";
import { progressPercent } from "./ProgressBar";
import { rulerMarks } from "./ruler";
import { schematicDrawing } from "./schematic";
import { zoomStep } from "./zoom";

describe("initialsOfBankName", () => {
  it.each([
    ["National Bank of Egypt", "NE"],
    ["CIB", "CIB"],
    ["Arab African International Bank", "AAI"],
    ["Bank", "BA"],
    ["The Bank of the Nile", "NI"],
    ["BdC", "BD"],
    ["  qnb  ", "QN"],
    ["Housing & Development Bank", "HD"],
    ["Al-Ahly (Egypt) Bank", "AE"],
    ["بنك مصر", "بم"],
    ["𝐀lpha Beta", "𝐀B"],
    ["𝐀𝐁", "𝐀𝐁"],
    ["&& --", ""],
  ])("%s → %s", (name, initials) => {
    expect(initialsOfBankName(name)).toBe(initials);
  });
});

describe("bank avatar", () => {
  it.each([
    ["rgb(36,71,200), the light accent", "#2447c8", "white"],
    ["mid grey", "#777777", "black"],
    ["light grey", "#eeeeee", "black"],
    ["without # and in three digits", "fff", "black"],
    ["black", "#000", "white"],
  ])("initials on %s are %s", (_what, colour, text) => {
    expect(avatarColours(colour)?.text).toBe(text);
  });

  it.each(["", "#12345", "red", "#ggg", null])("%j is no colour: the sunken surface instead", (colour) => {
    expect(avatarColours(colour)).toBeNull();
  });

  it.each([
    [36, "A", 18, 0.03],
    [36, "AB", 14.4, 0.03],
    [24, "CIB", 7.2, 0],
    [72, "ALEX", 16.92, -0.02],
    [48, "ABCDE", 9.12, -0.02],
    [48, "𝐀𝐁", 19.2, 0.03],
  ])("a %i px tile with %s uses %f px and %f em", (size, initials, fontPx, spacing) => {
    expect(initialsType(size, initials)).toEqual({ fontPx, letterSpacingEm: spacing });
  });

  it("is named in both languages", () => {
    expect(avatarName("Banque Misr", "بنك مصر")).toBe("Banque Misr · بنك مصر");
    expect(avatarName("Acme", null)).toBe("Acme");
  });
});

describe("card grid columns", () => {
  it.each([
    [1000, 240, 320, { count: 4, width: 241 }],
    [1300, 240, 320, { count: 5, width: 250.4 }],
    [2000, 240, 320, { count: 7, width: 275.42 }],
    [200, 240, 320, { count: 1, width: 200 }],
    [700, 200, 280, { count: 3, width: 225.33 }],
    [400, 100, 120, { count: 3, width: 120 }],
  ])("%i px with cards of %i to %i px", (width, min, max, expected) => {
    expect(gridColumns(width, min, max)).toEqual(expected);
  });

  it.each([0, -5, Number.NaN])("waits for a measured width (%f)", (width) => {
    expect(gridColumns(width, 240, 320)).toBeNull();
  });
});

describe("ruler", () => {
  const labelled = (zoom: number) => rulerMarks(200, zoom, 96 / 25.4, 20).labels.map((label) => label.mm);
  const tickLengths = (zoom: number) => new Set(rulerMarks(200, zoom, 96 / 25.4, 20).ticks.map((tick) => tick.length));

  it("at zoom 1 labels every 10 mm and draws 1 mm ticks", () => {
    expect(rulerMarks(200, 1, 96 / 25.4, 20).intervalMm).toBe(10);
    expect(labelled(1).slice(0, 4)).toEqual([0, 10, 20, 30]);
    expect(tickLengths(1)).toEqual(new Set([20, 10, 6]));
  });

  it("at zoom 0.25 labels every 50 mm and leaves out the 1 mm ticks", () => {
    expect(labelled(0.25)).toEqual([0, 50, 100, 150, 200]);
    expect(tickLengths(0.25)).toEqual(new Set([20, 10]));
  });

  it.each([
    [4, 10],
    [0.5, 20],
    [0.1, 100],
    [0.01, 1000],
  ])("at zoom %f the interval is %i mm", (zoom, interval) => {
    expect(rulerMarks(200, zoom, 96 / 25.4, 20).intervalMm).toBe(interval);
  });

  it("puts ticks on half pixels and draws nothing for a negative length", () => {
    const marks = rulerMarks(10, 1, 96 / 25.4, 20);
    expect(marks.ticks.map((tick) => tick.at)).toEqual([0.5, 4.5, 8.5, 11.5, 15.5, 19.5, 23.5, 26.5, 30.5, 34.5, 38.5]);
    expect(rulerMarks(-5, 1, 96 / 25.4, 20).ticks).toEqual([{ mm: 0, at: 0.5, length: 20 }]);
  });
});

describe("zoom steps", () => {
  it.each([
    [3.95, 0.1, 4],
    [1, 0.1, 1.1],
    [0.3, -0.1, 0.25],
    [0.7, 0.1, 0.8],
    [0.25, -0.1, 0.25],
  ])("%f by %f gives %f", (value, delta, expected) => {
    expect(zoomStep(value, delta, 0.25, 4)).toBe(expected);
  });
});

describe("pager", () => {
  it("keeps the index within the cheques", () => {
    expect([clampIndex(-1, 5), clampIndex(9, 5), clampIndex(2.7, 5), clampIndex(3, 0), clampIndex(Number.NaN, 5)]).toEqual([0, 4, 2, 0, 0]);
  });

  it("jumps to the next warning after the current cheque, wrapping to the lowest", () => {
    expect(nextWarningIndex(1, [7, 3, 5], 10)).toBe(3);
    expect(nextWarningIndex(7, [7, 3, 5], 10)).toBe(3);
    expect(nextWarningIndex(0, [12], 10)).toBeNull();
    expect(nextWarningIndex(0, [], 10)).toBeNull();
  });

  it("swaps the arrows in right-to-left", () => {
    expect([pagerKeyMove("ArrowRight", false), pagerKeyMove("ArrowLeft", false)]).toEqual([1, -1]);
    expect([pagerKeyMove("ArrowRight", true), pagerKeyMove("ArrowLeft", true)]).toEqual([-1, 1]);
    expect([pagerKeyMove("Home", true), pagerKeyMove("End", false), pagerKeyMove("a", false)]).toEqual(["first", "last", null]);
  });
});

describe("progress", () => {
  it.each([
    [0.256, 26],
    [1.7, 100],
    [-1, 0],
    [null, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
  ])("%f shows %j", (value, percent) => {
    expect(progressPercent(value)).toBe(percent);
  });
});

describe("template schematic", () => {
  it("measures everything in units of the longer side / 200 and keeps tiny zones visible", () => {
    const drawing = schematicDrawing({
      widthMm: 200,
      heightMm: 90,
      keepClearMm: 15,
      fields: [
        { xMm: 10, yMm: 10, wMm: 0.2, hMm: 5, rotation: 0, kind: "text" },
        { xMm: 50, yMm: 20, wMm: 40, hMm: 8, rotation: 90, kind: "amount" },
      ],
    });
    expect(drawing.unit).toBe(1);
    expect(drawing.keepClear).toEqual({ y: 75, h: 15 });
    expect(drawing.fields[0]).toMatchObject({ x: 9.1, w: 2, h: 5, fillOpacity: 0.25, strokeOpacity: 0.7 });
    expect(drawing.fields[1]).toMatchObject({ rotation: 90, fillOpacity: 0.4, strokeOpacity: 1 });
  });

  it("fills stronger over a scan, and never draws on a degenerate paper", () => {
    const withScan = schematicDrawing({ widthMm: 100, heightMm: 300, scanUrl: "blob:x", fields: [{ xMm: 0, yMm: 0, wMm: 5, hMm: 5, rotation: 0, kind: "line" }] });
    expect(withScan.unit).toBe(1.5);
    expect(withScan.fields[0]).toMatchObject({ fillOpacity: 1, strokeOpacity: 0 });
    const empty = schematicDrawing({ widthMm: 0, heightMm: Number.NaN, fields: [] });
    expect([empty.w, empty.h, empty.keepClear]).toEqual([1, 1, null]);
  });
});

describe("pen scribble", () => {
  it("draws six closed curves inside its 240 × 150 box", () => {
    const curves = penScribbleCurves();
    expect(curves.map((curve) => [curve.colour, curve.opacity])).toEqual([
      ["accent", 0.5],
      ["accent", 0.42],
      ["accent", 0.34],
      ["accent", 0.26],
      ["guide", 0.45],
      ["guide", 0.33],
    ]);
    for (const curve of curves) {
      const numbers = curve.d.slice(1).split(/[L ]/).map(Number);
      const xs = numbers.filter((_, i) => i % 2 === 0);
      const ys = numbers.filter((_, i) => i % 2 === 1);
      expect(Math.min(...xs)).toBeGreaterThanOrEqual(0);
      expect(Math.max(...xs)).toBeLessThanOrEqual(240);
      expect(Math.min(...ys)).toBeGreaterThanOrEqual(0);
      expect(Math.max(...ys)).toBeLessThanOrEqual(150);
    }
    // R = 96, r = 36: the pen comes back to its start after 3 turns (2π·36 / 12).
    const points = hypotrochoidPath(96, 36, 52, 0).slice(1).split("L");
    expect(points.length).toBe(Math.floor((6 * Math.PI) / 0.02) + 1);
    expect(points[0]).toBe("226.40 75.00");
  });
});
