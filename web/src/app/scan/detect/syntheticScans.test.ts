// The whole detector on each class of synthetic scan, against the scans' true corners.
import { describe, expect, it } from "vitest";
import { detectCheque } from "./detectCheque";
import { asPicture, cornerErrorMm, makeScan, scanOptions, type ScanClassName, type SyntheticScan } from "./testing/scanHarness";
import type { DetectionResult, Quad } from "./types";

const ALL_CORNERS = [0, 1, 2, 3];
const SEEDS = [1, 2, 3];

interface Run {
  scan: SyntheticScan;
  result: DetectionResult;
  errorMm: number;
}

const runs = new Map<string, Run>();

/** Detection of one synthetic scan at 100 dpi (photos 1000 × 750), made once for all the tests that look at it. */
function detect(kind: ScanClassName, seed: number): Run {
  const key = `${kind} ${seed}`;
  let run = runs.get(key);
  if (!run) {
    const scan = makeScan(kind, { seed, dpi: 100, photoSize: { width: 1000, height: 750 } });
    const result = detectCheque(asPicture(scan), scanOptions(scan)) as DetectionResult;
    run = { scan, result, errorMm: cornerErrorMm(scan, result.quad) };
    runs.set(key, run);
  }
  return run;
}

/** The true tilt of the cheque's top side, in degrees. */
function trueTilt(scan: SyntheticScan): number {
  const [tl, tr] = scan.corners as Quad;
  return (Math.atan2(tr.y - tl.y, tr.x - tl.x) * 180) / Math.PI;
}

/** Flatbed classes with a scale, and whether their results are sure. */
const FLATBED: [ScanClassName, boolean | "either"][] = [
  ["white-lid", true],
  ["dark-lid", true],
  ["glass-corner", true],
  ["low-contrast", true],
  ["salt-pepper", true],
  // The scanner's frame lies within the outline test's reach outside the cheque.
  ["frame-shadow", "either"],
  ["noisy", "either"],
  ["one-bit-dark", "either"],
  // Three sides on the picture's border: "whole-picture".
  ["cheque-alone", false],
];

describe("detectCheque on each class of synthetic scan (seeds 1 to 3)", () => {
  it.each(FLATBED.flatMap(([kind, sure]) => SEEDS.map((seed) => [kind, seed, sure] as const)))(
    "finds a %s scan (seed %d) with its scale within 1.5 mm at every corner and its tilt (sure: %s)",
    (kind, seed, sure) => {
      const { scan, result, errorMm } = detect(kind, seed);
      expect(errorMm).toBeLessThanOrEqual(1.5);
      if (sure !== "either") expect(!result.unsure).toBe(sure);
      if (result.method !== "full-image") expect(Math.abs(result.angleDeg - trueTilt(scan))).toBeLessThan(0.1);
      expect(result.reasons).not.toContain("one-bit");
    },
  );

  it.each(SEEDS)("finds a photo in perspective (seed %d) within 2 mm, or asks for the corners to be checked", (seed) => {
    const { result, errorMm } = detect("photo", seed);
    if (!result.unsure) expect(errorMm).toBeLessThanOrEqual(2);
  });

  it.each(SEEDS.map((seed) => ["blank", seed] as [ScanClassName, number]))("is never sure of a %s scan (seed %d)", (kind, seed) => {
    expect(detect(kind, seed).result.unsure).toBe(true);
  });
});

/** A scan of one of the kinds that real users made, at a resolution of its own. */
function detectAt(kind: ScanClassName, seed: number, dpi: number): Run {
  const key = `${kind} ${seed} ${dpi}`;
  let run = runs.get(key);
  if (!run) {
    const scan = makeScan(kind, { seed, dpi });
    const result = detectCheque(asPicture(scan), scanOptions(scan)) as DetectionResult;
    run = { scan, result, errorMm: cornerErrorMm(scan, result.quad) };
    runs.set(key, run);
  }
  return run;
}

const USER_KINDS: [ScanClassName, number, number][] = (["shadow-band", "dark-lid-near", "one-bit-white", "cheque-margin", "faint-paper"] as const).flatMap((kind) =>
  [1, 2, 3, 4].map((seed) => [kind, seed, seed % 2 === 0 ? 150 : 100] as [ScanClassName, number, number]),
);

describe("detectCheque on the kinds of scan that real users made (seeded tilt, noise and distance from the border)", () => {
  it.each(USER_KINDS)("is never sure and more than 1.5 mm off on a %s scan (seed %d, %d dpi)", (kind, seed, dpi) => {
    const { result, errorMm } = detectAt(kind, seed, dpi);
    if (!result.unsure) expect(errorMm).toBeLessThanOrEqual(1.5);
  });

  it.each(USER_KINDS.filter(([kind]) => kind === "shadow-band" || kind === "dark-lid-near"))(
    "finds the paper's edge inside a shadow band or a few millimetres from a dark lid's border: %s (seed %d, %d dpi)",
    (kind, seed, dpi) => {
      expect(detectAt(kind, seed, dpi).errorMm).toBeLessThanOrEqual(0.5);
    },
  );

  // Both stay unsure (nothing decisive tells the paper's edge from the rule 3 mm inside it), but the
  // corner check once started on the picture's border or the rule, 4 to 19 mm off.
  it.each([
    ...USER_KINDS.filter(([kind]) => kind === "cheque-margin"),
    ...[1, 2, 3, 4].map((seed) => ["faint-paper", seed, 150] as [ScanClassName, number, number]),
  ])("starts the corner check of a %s scan within 1 mm of the paper's edge (seed %d, %d dpi)", (kind, seed, dpi) => {
    const { result, errorMm } = detectAt(kind, seed, dpi);
    expect(result.unsure).toBe(true);
    expect(errorMm).toBeLessThanOrEqual(1);
  });

  it.each(USER_KINDS.filter(([kind]) => kind === "one-bit-white"))(
    "asks for the corners of a one-bit scan on a white lid, with the one-bit hint (seed %d, %d dpi)",
    (kind, seed, dpi) => {
      const { result } = detectAt(kind, seed, dpi);
      expect(result.unsure).toBe(true);
      expect(result.reasons.at(-1)).toBe("one-bit");
    },
  );
});

describe("detectCheque: what the result says", () => {
  it("keeps the coarse rectangle of a clean scan and offers its corners and sides to snap to", () => {
    const { result } = detect("white-lid", 1);
    expect(result).toMatchObject({ method: "floating", unsure: false, reasons: [], doubtful: [] });
    expect(result.corners.slice(0, 4)).toEqual(result.quad);
    expect(result.edges.slice(0, 4)).toEqual(result.quad.map((a, k) => ({ a, b: result.quad[(k + 1) % 4] })));
  });

  it("replaces the coarse rectangle of a photo by the quadrilateral of its straight edges", () => {
    const { scan, result, errorMm } = detect("photo", 2);
    expect(result.method).toBe("lines");
    expect(result.confidence).toBeGreaterThan(0.9);
    expect(errorMm).toBeLessThan(1);
    expect(Math.abs(result.angleDeg - trueTilt(scan))).toBeLessThan(0.1);
  });

  it("puts a cheque in the lower left corner of the glass on the picture's border", () => {
    const { scan, result, errorMm } = detect("glass-corner", 1);
    const [tl, , br, bl] = result.quad;
    expect(result.method).toBe("corner:bottom-left");
    expect(Math.min(tl.x, bl.x)).toBe(0);
    expect(Math.max(bl.y, br.y)).toBe(scan.height);
    expect(errorMm).toBeLessThan(1.5);
  });

  it("takes a picture of the cheque alone as the whole picture, and asks for a check", () => {
    const { scan, result } = detect("cheque-alone", 1);
    expect(result).toMatchObject({ method: "full-image", confidence: 0.4, angleDeg: 0, unsure: true });
    expect(result.reasons[0]).toBe("whole-picture");
    expect(result.quad).toEqual(scan.corners);
  });

  it("answers a blank page with the inset, not found", () => {
    const { result } = detect("blank", 1);
    expect(result).toMatchObject({ method: "fallback:inset", confidence: 0.05, unsure: true, doubtful: ALL_CORNERS });
    expect(result.reasons.at(-1)).toBe("not-found");
  });

  it.each(SEEDS)("says why it is unsure of a one-bit scan on a white lid (seed %d)", (seed) => {
    const { result } = detect("one-bit-white", seed);
    expect(result.unsure).toBe(true);
    expect(result.reasons.at(-1)).toBe("one-bit");
  });

  it("keeps a 245 × 100 mm cheque's rectangle and takes 0.6 off its confidence for the size alone", () => {
    // On an A4 page lying on its side the scale guessed without one is the true scale, so the only
    // difference the given scale makes is the size penalty.
    const scan = makeScan("white-lid", { seed: 2, dpi: 100, chequeMm: { width: 245, height: 100 }, pageMm: { width: 297, height: 210 } });
    const withScale = detectCheque(asPicture(scan), scanOptions(scan));
    const without = detectCheque(asPicture(scan));
    expect(withScale?.method).toBe("floating");
    expect(cornerErrorMm(scan, withScale?.quad ?? [])).toBeLessThan(1.5);
    expect(withScale?.confidence).toBe(Math.round((without?.confidence ?? 0) * 0.6 * 100) / 100);
    // Wider than a typical cheque.
    expect(withScale?.reasons).toContain("unusual-shape");
  });

  it.each(["salt-pepper", "photo", "one-bit-white"] as ScanClassName[])("gives the same result twice for a %s picture", (kind) => {
    const { scan, result } = detect(kind, 1);
    expect(detectCheque(asPicture(scan), scanOptions(scan))).toEqual(result);
  });
});
