import { describe, expect, it } from "vitest";
import { coarseDetect } from "../coarse/coarseDetect";
import { asPicture, makeScan, type ScanClassName, type ScanRequest } from "../testing/scanHarness";
import { SIDE_NAMES, type CoarseResult, type DetectionContext, type Point, type Quad, type SideName } from "../types";
import { toGreyWorkImage } from "../workImage";
import { quadDistance } from "../lines/candidates";
import { detectionContext } from "./context";
import { quadPlausibility } from "./plausibility";
import { refineCorners } from "./refineCorners";
import { decide } from "./refineWithLines";
import { scoreQuad, type QuadCandidate } from "./scoreQuad";
import type { SideEvidence } from "./sideEvidence";
import { snapTargets } from "./snapTargets";

const rad = (degrees: number) => (degrees * Math.PI) / 180;

/** A synthetic scan at 100 dpi with the refinement's context, as detection builds it for an ordinary scan. */
function prepared(kind: ScanClassName, request: ScanRequest = {}, withScale = true) {
  const scan = makeScan(kind, { dpi: 100, ...request });
  const work = toGreyWorkImage(asPicture(scan), 1);
  const mmPerPx = withScale ? scan.fileMmPerPx : null;
  const coarse = coarseDetect(work, scan.width, scan.height, mmPerPx);
  return { scan, ctx: detectionContext(work, coarse, mmPerPx, 0), truth: scan.corners as Quad };
}

/** The point (u, v) millimetres from a flatbed cheque's top-left corner (its print is 175 × 82 mm). */
function onCheque(truth: Quad, u: number, v: number): Point {
  const [tl, tr, , bl] = truth;
  return { x: tl.x + (u / 175) * (tr.x - tl.x) + (v / 82) * (bl.x - tl.x), y: tl.y + (u / 175) * (tr.y - tl.y) + (v / 82) * (bl.y - tl.y) };
}

const moved = (quad: Quad, by: Partial<Record<number, Point>>): Quad =>
  quad.map((p, k) => ({ x: p.x + (by[k]?.x ?? 0), y: p.y + (by[k]?.y ?? 0) })) as Quad;

describe("scoreQuad on synthetic scans", () => {
  const { ctx, truth } = prepared("white-lid", { seed: 1 });

  it("penalises each side of the printed inner border 0.2 for the outline outside it, and the outline wins", () => {
    const rule: Quad = [onCheque(truth, 3, 3), onCheque(truth, 172, 3), onCheque(truth, 172, 79), onCheque(truth, 3, 79)];
    const inner = scoreQuad(ctx, rule);
    expect(inner.sides.map((s) => s.outer)).toEqual([true, true, true, true]);
    // Between the rule and the outline lies paper like that inside: a side may be faint too (0.05 more).
    const evidence = inner.sides.reduce((sum, s) => sum + s.evidence, 0) / 4;
    const faint = inner.sides.filter((s) => s.faint).length;
    expect(inner.score).toBeCloseTo(Math.max(0, evidence * (inner.typical ? 1 : 0.8) - 0.8 - 0.05 * faint), 12);

    const outline = scoreQuad(ctx, truth);
    expect(outline.doubts).toEqual([]);
    expect(outline.doubtful).toEqual([]);
    expect(outline.score).toBeGreaterThan(0.9);
    expect(outline.score).toBeGreaterThan(inner.score + 0.5);
  });

  it("doubts a quad that runs 2 mm inside the outline on one side", () => {
    const left = scoreQuad(ctx, [onCheque(truth, 2, 0), truth[1], truth[2], onCheque(truth, 2, 82)]);
    expect(left.doubts).toContain("outer-left");
    expect(left.doubtful).toEqual([0, 3]);
  });

  it("marks the corner 2 pixels outside the picture", () => {
    const corner = prepared("glass-corner");
    const [tl, tr, br, bl] = corner.truth;
    const result = scoreQuad(corner.ctx, [tl, tr, br, { x: -2, y: bl.y }]);
    expect(result.inside).toBe(false);
    expect(result.doubts[0]).toBe("corner-outside");
    expect(result.doubtful).toEqual([3]);
  });

  it.each([
    [true, [], ["bottom", "left"]],
    [false, ["cut-by-border"], ["bottom", "left"]],
  ] as [boolean, string[], SideName[]][])("takes the sides along the picture's border as page sides (scale %s)", (withScale, doubts, pages) => {
    const corner = prepared("glass-corner", {}, withScale);
    const result = scoreQuad(corner.ctx, corner.truth);
    expect(result.doubts).toEqual(doubts);
    expect(result.sides.filter((s) => s.page).map((s) => s.side)).toEqual(pages);
  });
});

describe("refineCorners", () => {
  const { ctx, truth } = prepared("dark-lid", { seed: 2 });

  it("moves corners that are a pixel or two off onto the outline", () => {
    const off = moved(truth, { 0: { x: 1.5, y: -1 }, 1: { x: -1, y: 1.5 }, 2: { x: 1.2, y: 1 }, 3: { x: -0.8, y: -1.4 } });
    expect(quadDistance(refineCorners(ctx, off), truth)).toBeLessThan(0.25);
  });

  it("leaves a quad whose sides run over blank lid as it was", () => {
    // This scan's cheque lies in the upper third of the page: 500 pixels lower there is only lid.
    expect(truth[3].y).toBeLessThan(450);
    const away = moved(truth, Object.fromEntries([0, 1, 2, 3].map((k) => [k, { x: 0, y: 500 }])));
    expect(quadDistance(refineCorners(ctx, away), away)).toBeLessThan(1e-9);
  });
});

describe("quadPlausibility", () => {
  const px = 4;
  const rect = (w: number, h: number): Quad => [
    { x: 10, y: 10 },
    { x: 10 + w, y: 10 },
    { x: 10 + w, y: 10 + h },
    { x: 10, y: 10 + h },
  ];
  /** A parallelogram w wide whose slanted sides are h long, its top-left corner at the angle. */
  const slant = (w: number, h: number, angleDeg: number): Quad => {
    const d = { x: h * Math.cos(rad(angleDeg)), y: h * Math.sin(rad(angleDeg)) };
    return [
      { x: 10, y: 10 },
      { x: 10 + w, y: 10 },
      { x: 10 + w + d.x, y: 10 + d.y },
      { x: 10 + d.x, y: 10 + d.y },
    ];
  };
  const mm = (w: number, h: number) => rect(w * px, h * px);
  const mmSlant = (w: number, h: number, angleDeg: number) => slant(w * px, h * px, angleDeg);

  it.each([
    ["175 × 82 mm", mm(175, 82), true, true],
    ["110 mm wide", mm(110, 55), true, false],
    ["109.9 mm wide", mm(109.9, 55), false, false],
    ["250 mm wide", mm(250, 100), true, false],
    ["250.1 mm wide", mm(250.1, 100), false, false],
    ["45 mm high", mm(110, 45), true, false],
    ["44.9 mm high", mm(110, 44.9), false, false],
    ["125 mm high", mm(250, 125), true, false],
    ["125.1 mm high", mm(250, 125.1), false, false],
    ["width / height 1.6", mm(160, 100), true, false],
    ["width / height 1.59", mm(159, 100), false, false],
    ["width / height 3", mm(240, 80), true, false],
    ["width / height 3.01", mm(240.8, 80), false, false],
    ["a corner 6° off square", mmSlant(175, 82, 84.001), true, false],
    ["a corner 6.1° off square", mmSlant(175, 82, 83.9), false, false],
    ["140 × 70 mm", mm(140, 70), true, true],
    ["139.9 mm wide", mm(139.9, 70), true, false],
    ["230 × 110 mm", mm(230, 110), true, true],
    ["230.1 mm wide", mm(230.1, 110), true, false],
    ["60 mm high", mm(140, 60), true, true],
    ["59.9 mm high", mm(140, 59.9), true, false],
    ["width / height 1.8", mm(180, 100), true, true],
    ["width / height 1.79", mm(179, 100), true, false],
    ["width / height 2.599", mm(181.93, 70), true, true],
    ["width / height 2.61", mm(182.7, 70), true, false],
    ["a corner 2° off square", mmSlant(175, 82, 88.001), true, true],
    ["a corner 2.1° off square", mmSlant(175, 82, 87.9), true, false],
  ])("with a scale: %s", (_, quad, plausible, typical) => {
    const [a, b, , d] = quad;
    const w = Math.hypot(b.x - a.x, b.y - a.y);
    const h = Math.hypot(d.x - a.x, d.y - a.y);
    expect(quadPlausibility(quad, px, 2000, 2000, w, h)).toEqual({ plausible, typical });
  });

  // A 1000 × 1000 picture: a 2:1 rectangle of 3 % is 244.95 × 122.47 pixels.
  const share = (s: number, ratio = 2) => {
    const h = Math.sqrt((s * 1e6) / ratio);
    return rect(ratio * h, h);
  };
  it.each([
    ["2 % of the picture", share(0.02), false, false],
    ["3 % of the picture", share(0.0301), true, false],
    ["2.99 % of the picture", share(0.0299), false, false],
    ["6 % of the picture", share(0.0601), true, true],
    ["5.99 % of the picture", share(0.0599), true, false],
    ["width / height 1.5", share(0.1, 1.5), true, false],
    ["width / height 1.49", share(0.1, 1.49), false, false],
    ["width / height 3.2", share(0.1, 3.2), true, false],
    ["width / height 3.21", share(0.1, 3.21), false, false],
    ["width / height 1.75", share(0.1, 1.75), true, true],
    ["width / height 1.74", share(0.1, 1.74), true, false],
    ["width / height 2.75", share(0.1, 2.75), true, true],
    ["width / height 2.76", share(0.1, 2.76), true, false],
    ["a corner 22° off square", slant(500, 250, 68.001), true, true],
    ["a corner 22.1° off square", slant(500, 250, 67.9), true, false],
    ["a corner 30° off square", slant(500, 250, 60.001), true, false],
    ["a corner 30.1° off square", slant(500, 250, 59.9), false, false],
  ])("without a scale: %s", (_, quad, plausible, typical) => {
    const [a, b, , d] = quad;
    const w = Math.hypot(b.x - a.x, b.y - a.y);
    const h = Math.hypot(d.x - a.x, d.y - a.y);
    expect(quadPlausibility(quad, null, 1000, 1000, w, h)).toEqual({ plausible, typical });
  });
});

describe("the refinement's choice", () => {
  const px = 4;
  const m = 0.8 * px;
  const ctx = { pxPerMm: px } as DetectionContext;
  const Q: Quad = [
    { x: 100, y: 100 },
    { x: 800, y: 100 },
    { x: 800, y: 428 },
    { x: 100, y: 428 },
  ];
  const side = (name: SideName, over: Partial<SideEvidence> = {}): SideEvidence => ({
    side: name,
    page: false,
    evidence: 1,
    outer: false,
    faint: false,
    near: false,
    ...over,
  });
  const scored = (quad: Quad, score: number, over: Partial<QuadCandidate> = {}): QuadCandidate => ({
    quad,
    sides: SIDE_NAMES.map((name) => side(name)),
    score,
    plausible: true,
    typical: true,
    inside: true,
    doubts: [],
    doubtful: [],
    ...over,
  });
  const coarse = (method: string): CoarseResult => ({ quad: Q, confidence: 0.9, method, angleDeg: 0, bg: 240, frame: { x0: 0, y0: 0, x1: 2000, y1: 2000 } });
  /** The coarse quad scored with a weak bottom: a clearly better candidate may replace it. */
  const weakBottom = scored(Q, 0.6, {
    sides: SIDE_NAMES.map((name) => side(name, name === "bottom" ? { evidence: 0.3 } : {})),
    doubts: ["weak-bottom"],
    doubtful: [2, 3],
  });

  it.each([
    ["0.7 mm", 0.7 * px, true],
    ["1 mm", 1 * px, false],
  ])("keeps a found coarse quad when the best candidate lies %s from it: %s", (_, shift, stays) => {
    const best = scored(moved(Q, { 2: { x: 0, y: shift }, 3: { x: 0, y: shift } }), 0.95);
    const decision = decide(coarse("floating"), weakBottom, [best], m, ctx);
    expect(decision.coarseStays).toBe(stays);
    expect(decision.chosen).toBe(stays ? weakBottom : best);
  });

  it.each([
    [0.77, true],
    [0.72, false],
  ])("calls a clean rival scoring %d against 0.81 ambiguous: %s", (rivalScore, ambiguous) => {
    const chosen = scored(Q, 0.81);
    const rival = scored(moved(Q, { 1: { x: 10, y: 0 }, 2: { x: 10, y: 0 } }), rivalScore);
    const decision = decide(coarse("floating"), chosen, [rival], m, ctx);
    expect(decision.coarseStays).toBe(true);
    expect(decision.reasons).toEqual(ambiguous ? ["ambiguous"] : []);
    expect(decision.doubtful).toEqual(ambiguous ? [1, 2] : []);
  });

  it("is not ambiguous when the rival differs only where the picture ends", () => {
    const atBorder = scored(Q, 0.81, { sides: SIDE_NAMES.map((name) => side(name, { page: name === "left" })) });
    const rival = scored(moved(Q, { 0: { x: 30, y: 0 }, 3: { x: 30, y: 0 } }), 0.8);
    expect(decide(coarse("edges:left"), atBorder, [rival], m, ctx).reasons).toEqual([]);
  });

  it("says why it keeps a fallback or an extended rectangle", () => {
    const weak = scored(Q, 0.2, { plausible: true, doubts: ["weak-top"], doubtful: [0, 1] });
    expect(decide(coarse("fallback:inset"), weak, [], m, ctx)).toMatchObject({ coarseStays: true, reasons: ["weak-top", "not-found"], doubtful: [0, 1] });
    expect(decide(coarse("floating+extended"), scored(Q, 0.9), [], m, ctx)).toMatchObject({ reasons: ["extended"], doubtful: [0, 1, 2, 3] });
  });

  it("takes a plausible candidate above 0.3 in place of a fallback, a clean one before a better scoring doubtful one", () => {
    const doubtful = scored(moved(Q, { 0: { x: 40, y: 40 } }), 0.9, { doubts: ["weak-left"], doubtful: [0] });
    const clean = scored(moved(Q, { 2: { x: 40, y: 40 } }), 0.5);
    const decision = decide(coarse("fallback:inset"), scored(Q, 0), [doubtful, clean], m, ctx);
    expect(decision.chosen).toBe(clean);
    expect(decision.reasons).toEqual([]);
    expect(decide(coarse("fallback:inset"), scored(Q, 0), [scored(Q, 0.3)], m, ctx).coarseStays).toBe(true);
  });

  it("snaps to the chosen quad first, then to plausible rivals scoring at least 0.35, six quads at most", () => {
    const rivals = [0.9, 0.34, 0.8, 0.7, 0.6, 0.5, 0.4, 0.36].map((score, i) => scored(moved(Q, { 0: { x: 10 * (i + 1), y: 0 } }), score, { doubts: ["weak-top"] }));
    const decision = decide(coarse("floating"), scored(Q, 0.95), rivals, m, ctx);
    expect(decision.snapQuads).toEqual([Q, rivals[0]!.quad, rivals[2]!.quad, rivals[3]!.quad, rivals[4]!.quad, rivals[5]!.quad]);
  });
});

describe("snapTargets", () => {
  const Q: Quad = [
    { x: 10, y: 10 },
    { x: 110, y: 10 },
    { x: 110, y: 60 },
    { x: 10, y: 60 },
  ];

  it("drops edges and corners within 2 pixels of ones already taken, and corners outside the picture", () => {
    const near = moved(Q, { 0: { x: 1.5, y: 0 }, 1: { x: 0, y: 1.9 } });
    const far = moved(Q, { 1: { x: 2.5, y: 0 } });
    const outside: Quad = [{ x: -5, y: 10 }, Q[1], Q[2], { x: -5, y: 60 }];
    const { edges, corners } = snapTargets([Q, near, far, outside], 200, 100);
    // far adds its top and right sides and its top-right corner; outside its top, bottom and left sides.
    expect(edges).toHaveLength(4 + 2 + 3);
    expect(corners).toEqual([...Q, far[1]]);
  });

  it("takes a side running the other way as the same edge", () => {
    const turned: Quad = [Q[2], Q[3], Q[0], Q[1]];
    expect(snapTargets([Q, turned], 200, 100).edges).toHaveLength(4);
  });
});
