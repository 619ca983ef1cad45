import { describe, expect, it } from "vitest";
import { fromRotated, rectangleCorners, rotation } from "../geometry";
import { SIDE_NAMES, type Box, type SideKind, type SideName, type SideScan, type WorkImage } from "../types";
import { toGreyWorkImage } from "../workImage";
import { asPicture, makeScan } from "../testing/scanHarness";
import { coarseDetect } from "./coarseDetect";
import { coarseConfidence, coarseMethodName } from "./confidence";
import { angleFromSides, placePageSides } from "./placeSides";
import { mulberry32 } from "../random";
import { scanSide, type SideScanOptions } from "./scanSide";
import { sideGeometry } from "./sideGeometry";

const LID = 240;
const PAPER = 100;

/** A rectangle of paper on the lid, turned by the angle about its centre, 4 × 4 supersampled. */
function turnedRectangle(width: number, height: number, rect: Box, angleDeg: number): WorkImage {
  const data = new Float32Array(width * height);
  const r = rotation(-angleDeg);
  const cx = (rect.x0 + rect.x1) / 2;
  const cy = (rect.y0 + rect.y1) / 2;
  const inside = (x: number, y: number) => {
    const p = fromRotated(r, x - cx, y - cy);
    return p.x + cx >= rect.x0 && p.x + cx < rect.x1 && p.y + cy >= rect.y0 && p.y + cy < rect.y1;
  };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let paper = 0;
      for (let j = 0; j < 4; j++) for (let i = 0; i < 4; i++) if (inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4)) paper++;
      data[y * width + x] = LID + ((PAPER - LID) * paper) / 16;
    }
  }
  return { width, height, data };
}

const options = (box: Box, frame: Box): SideScanOptions => ({
  background: LID,
  threshold: 4,
  frame,
  box,
  gap: 6,
  touch: 3,
  coverageTolerance: 3,
  runLength: 5,
  missLimit: 3,
});

describe("scanSide", () => {
  const frame = { x0: 0, y0: 0, x1: 160, y1: 100 };
  const box = { x0: 30, y0: 20, x1: 130, y1: 70 };
  const image = turnedRectangle(160, 100, box, 0);

  it.each([
    ["top", 20],
    ["bottom", 70],
    ["left", 30],
    ["right", 130],
  ] as const)("puts the %s edge's crossings at its picture coordinate", (side, edge) => {
    const scan = scanSide(side, image, options(box, frame));
    expect(scan.kind).toBe("edge");
    expect(scan.touching).toBe(false);
    expect(scan.lines).toBe(side === "top" || side === "bottom" ? 84 : 42);
    for (const v of scan.vs) expect(v).toBeCloseTo(edge, 6);
    expect(scan.fit?.slope).toBeCloseTo(0, 9);
    expect(scan.coverage).toBe(1);
    // The edge holds from corner to corner.
    const [from, to] = side === "top" || side === "bottom" ? [30, 130] : [20, 70];
    expect(scan.extent).toEqual({ start: from, end: to });
  });

  it("calls a side that runs to the frame's border a page side", () => {
    const atTop = { x0: 30, y0: 0, x1: 130, y1: 70 };
    const scan = scanSide("top", turnedRectangle(160, 100, atTop, 0), options(atTop, frame));
    expect(scan.touching).toBe(true);
    expect(scan.kind).toBe("page");
  });

  it.each(SIDE_NAMES.flatMap((side) => [2, -2].map((angle) => [side, angle] as const)))(
    "reads the %s side alone as a tilt of %f°",
    (side, angle) => {
      const turned = turnedRectangle(220, 160, { x0: 40, y0: 40, x1: 180, y1: 120 }, angle);
      const bounds = { x0: 36, y0: 36, x1: 184, y1: 124 };
      const scan = scanSide(side, turned, options(bounds, { x0: 0, y0: 0, x1: 220, y1: 160 }));
      expect(scan.kind).toBe("edge");
      expect(Math.abs((angleFromSides([scan]) ?? 99) - angle)).toBeLessThan(0.05);
    },
  );
});

describe("sideGeometry", () => {
  // Noise, so that a value read from the wrong pixel or averaged over the wrong ones shows.
  const random = mulberry32(7);
  const image: WorkImage = { width: 13, height: 9, data: Float32Array.from({ length: 13 * 9 }, () => 255 * random()) };
  const frame = { x0: 0, y0: 0, x1: 13, y1: 9 };

  it.each(SIDE_NAMES.flatMap((side) => [0, 2].map((radius) => [side, radius] as const)))(
    "reads a whole %s scan line (radius %i) as it reads it value by value, at the picture's ends too",
    (side, radius) => {
      const g = sideGeometry(side, image, frame, frame, radius);
      const positions = side === "top" || side === "bottom" ? 13 : 9;
      const depths = side === "top" || side === "bottom" ? 9 : 13;
      const line = new Float64Array(depths + 3);
      for (let p = 0; p < positions; p++) {
        line.fill(-1);
        g.fill(p, 1, depths - 1, line, -2);
        for (let d = 1; d < depths; d++) expect(line[d + 2]).toBe(g.value(p, d));
        expect([line[0], line[1], line[2]]).toEqual([-1, -1, -1]);
      }
    },
  );
});

/** A side scan of the given kind; an edge fits `inliers` of `lines` lines with the rms. */
function side(kind: SideKind, fit: { inliers: number; lines: number; rms: number } = { inliers: 100, lines: 100, rms: 0 }): SideScan {
  return {
    side: "top",
    kind,
    touching: false,
    ts: [],
    vs: [],
    lines: fit.lines,
    fit: { slope: 0, intercept: 0, inliers: [], inlierCount: fit.inliers, rms: fit.rms },
    brightTs: [],
    brightVs: [],
    extent: null,
    coverage: 1,
  };
}

describe("coarseConfidence", () => {
  const edges = [side("edge"), side("edge"), side("edge"), side("edge")];
  // A pixel is 1 mm here, so sizes read in millimetres.
  const at = (width: number, height: number, more: Partial<Parameters<typeof coarseConfidence>[0]> = {}) =>
    coarseConfidence({ sides: edges, width, height, mmPerPx: 1, extended: false, angleDeg: 0, skewDeg: null, ...more });

  it.each([
    ["175 × 82 mm with a scale", at(175, 82), 0.99],
    ["245 × 100 mm with a scale: too wide", at(245, 100), 0.6],
    ["245 × 100 mm without a scale", at(245, 100, { mmPerPx: null }), 0.99],
    ["300 × 100 mm with a scale: aspect 3 and too wide", at(300, 100), 0.36],
    ["300 × 100 mm without a scale: aspect 3", at(300, 100, { mmPerPx: null }), 0.6],
    ["a height of 0", at(175, 0, { mmPerPx: null }), 0.6],
    ["extended", at(175, 82, { extended: true }), 0.7],
    ["print skewed 0.5° off the tilt", at(175, 82, { angleDeg: 1.2, skewDeg: 0.7 }), 0.85],
    ["print skewed 0.3° off the tilt", at(175, 82, { angleDeg: 1.2, skewDeg: 0.9 }), 0.99],
  ])("%s", (_, confidence, expected) => {
    expect(confidence).toBe(expected);
  });

  it("weighs each kind of side", () => {
    const sides = [side("page"), side("coarse"), side("extent"), side("edge", { inliers: 50, lines: 100, rms: 2 })];
    // (0.85 + 0.3 + 0.55 + 0.75 / 1.5) / 4
    expect(coarseConfidence({ sides, width: 175, height: 82, mmPerPx: null, extended: false, angleDeg: 0, skewDeg: null })).toBe(0.55);
  });

  it("never goes below 0.05", () => {
    const poor = side("edge", { inliers: 0, lines: 100, rms: 100 });
    expect(coarseConfidence({ sides: [poor, poor, poor, poor], width: 175, height: 82, mmPerPx: null, extended: false, angleDeg: 0, skewDeg: null })).toBe(0.05);
  });
});

describe("coarseMethodName", () => {
  const sides = (...names: SideName[]) => ({ top: names.includes("top"), right: names.includes("right"), bottom: names.includes("bottom"), left: names.includes("left") });
  it.each([
    [sides(), false, false, "floating"],
    [sides("bottom", "left"), false, false, "corner:bottom-left"],
    [sides("top", "right"), true, false, "corner:top-right+extended"],
    [sides("top", "bottom"), false, false, "edges:top+bottom"],
    [sides("left"), true, true, "edges:left+extended+rules"],
    [sides(), false, true, "floating+rules"],
  ])("%j extended %s rules %s gives %s", (atBorder, extended, rules, method) => {
    expect(coarseMethodName(atBorder, extended, rules)).toBe(method);
  });
});

describe("placePageSides", () => {
  it("puts the nearer corner of each page side on the picture's border", () => {
    const r = rotation(2);
    const offsets = { top: 100, right: 700, bottom: 400, left: 60 };
    placePageSides(r, offsets, { top: true, right: false, bottom: true, left: true }, 800, 600);
    const [tl, tr, br, bl] = rectangleCorners(r, offsets, Infinity, Infinity);
    expect(Math.min(tl.y, tr.y)).toBeCloseTo(0, 9);
    expect(Math.max(bl.y, br.y)).toBeCloseTo(600, 9);
    expect(Math.min(tl.x, bl.x)).toBeCloseTo(0, 9);
    expect(offsets.right).toBe(700);
  });
});

describe("coarseDetect", () => {
  it("keeps a 30-pixel dark scanner frame along the top out of the picture", () => {
    const scan = makeScan("white-lid", { seed: 4, dpi: 100 });
    const image = toGreyWorkImage(asPicture(scan), 1);
    image.data.fill(60, 0, 30 * image.width);
    const coarse = coarseDetect(image, image.width, image.height, scan.mmPerPx);
    expect(coarse.frame.y0).toBeGreaterThanOrEqual(30);
    expect(coarse.frame.x0).toBe(0);
    expect(coarse.method).toBe("floating");
  });

  it("gives the fallback below 16 work pixels a side", () => {
    const coarse = coarseDetect({ width: 15, height: 40, data: new Float32Array(600) }, 15, 40, null);
    expect(coarse).toMatchObject({ method: "fallback:inset", confidence: 0.05, bg: 255, frame: { x0: 0, y0: 0, x1: 0, y1: 0 } });
    expect(coarse.quad).toEqual([
      { x: 1.5, y: 4 },
      { x: 13.5, y: 4 },
      { x: 13.5, y: 36 },
      { x: 1.5, y: 36 },
    ]);
  });
});
