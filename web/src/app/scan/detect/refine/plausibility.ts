/** Whether a quadrilateral has the size, proportions and corners of a cheque. */
import type { Quad } from "../types";

type Span = [number, number];

/** Sizes in millimetres, width / height, and the largest deviation of a corner angle from 90°. */
interface ScaledRange {
  widthMm: Span;
  heightMm: Span;
  ratio: Span;
  squarenessDeg: number;
}

/** The share of the picture's area, width / height, and the largest deviation from 90°. */
interface UnscaledRange {
  minShare: number;
  ratio: Span;
  squarenessDeg: number;
}

const WITH_SCALE: Record<"plausible" | "typical", ScaledRange> = {
  plausible: { widthMm: [110, 250], heightMm: [45, 125], ratio: [1.6, 3], squarenessDeg: 6 },
  typical: { widthMm: [140, 230], heightMm: [60, 110], ratio: [1.8, 2.6], squarenessDeg: 2 },
};

const WITHOUT_SCALE: Record<"plausible" | "typical", UnscaledRange> = {
  plausible: { minShare: 0.03, ratio: [1.5, 3.2], squarenessDeg: 30 },
  typical: { minShare: 0.06, ratio: [1.75, 2.75], squarenessDeg: 22 },
};

/** The largest deviation of a corner's angle from a right angle, in degrees. */
export function squarenessDeg(quad: Quad): number {
  let worst = 0;
  for (let k = 0; k < 4; k++) {
    const here = quad[k]!;
    const prev = quad[(k + 3) % 4]!;
    const next = quad[(k + 1) % 4]!;
    const ax = prev.x - here.x;
    const ay = prev.y - here.y;
    const bx = next.x - here.x;
    const by = next.y - here.y;
    const lengths = Math.hypot(ax, ay) * Math.hypot(bx, by);
    if (lengths === 0) return 90;
    const angle = (Math.acos(Math.max(-1, Math.min(1, (ax * bx + ay * by) / lengths))) * 180) / Math.PI;
    worst = Math.max(worst, Math.abs(angle - 90));
  }
  return worst;
}

/** The quad's area by the shoelace formula. */
export function quadArea(quad: Quad): number {
  let twice = 0;
  for (let k = 0; k < 4; k++) {
    const p = quad[k]!;
    const q = quad[(k + 1) % 4]!;
    twice += p.x * q.y - q.x * p.y;
  }
  return Math.abs(twice) / 2;
}

const within = (value: number, [lo, hi]: Span) => value >= lo && value <= hi;

/**
 * @param pxPerMm work pixels per millimetre, or null when the scale is unknown
 * @param quadWidth, quadHeight the quad's `quadSides`
 */
export function quadPlausibility(
  quad: Quad,
  pxPerMm: number | null,
  imageWidth: number,
  imageHeight: number,
  quadWidth: number,
  quadHeight: number,
): { plausible: boolean; typical: boolean } {
  const squareness = squarenessDeg(quad);
  const ratio = quadHeight > 0 ? quadWidth / quadHeight : Infinity;
  let passes: (kind: "plausible" | "typical") => boolean;
  if (pxPerMm !== null) {
    const widthMm = quadWidth / pxPerMm;
    const heightMm = quadHeight / pxPerMm;
    passes = (kind) => {
      const range = WITH_SCALE[kind];
      return within(widthMm, range.widthMm) && within(heightMm, range.heightMm) && within(ratio, range.ratio) && squareness <= range.squarenessDeg;
    };
  } else {
    const share = quadArea(quad) / (imageWidth * imageHeight);
    passes = (kind) => {
      const range = WITHOUT_SCALE[kind];
      return share >= range.minShare && within(ratio, range.ratio) && squareness <= range.squarenessDeg;
    };
  }
  const plausible = passes("plausible");
  return { plausible, typical: plausible && passes("typical") };
}
