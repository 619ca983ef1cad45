/**
 * Grey-level profiles across a quad's side: the sampling and the measures that `sideEvidence` and
 * `refineCorners` share, all in work pixels with r pixels per millimetre.
 */
import { reusedDoubles } from "../scratch";
import { sampleInside } from "../workImage";
import type { DetectionContext, Point, SideName, WorkImage } from "../types";

/** The grey level at a point, interpolated between pixel centres; points outside take the nearest border pixel. */
export function bilinear(image: WorkImage, x: number, y: number): number {
  const { width: w, height: h, data } = image;
  const fx = x - 0.5;
  const fy = y - 0.5;
  // Inside, the usual case: four neighbours without clamping.
  if (fx >= 0 && fy >= 0 && fx < w - 1 && fy < h - 1) return sampleInside(data, w, fx, fy);
  const cx = Math.min(w - 1, Math.max(0, fx));
  const cy = Math.min(h - 1, Math.max(0, fy));
  const x0 = Math.floor(cx);
  const y0 = Math.floor(cy);
  const x1 = Math.min(w - 1, x0 + 1);
  const y1 = Math.min(h - 1, y0 + 1);
  const ax = cx - x0;
  const ay = cy - y0;
  const top = (data[y0 * w + x0] as number) * (1 - ax) + (data[y0 * w + x1] as number) * ax;
  const bottom = (data[y1 * w + x0] as number) * (1 - ax) + (data[y1 * w + x1] as number) * ax;
  return top * (1 - ay) + bottom * ay;
}

/** A side from corner a to corner b: its length, unit direction and outward unit normal (d.y, −d.x). */
export interface SideAxes {
  a: Point;
  length: number;
  d: Point;
  n: Point;
}

export function sideAxes(a: Point, b: Point): SideAxes {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  const d = length > 0 ? { x: (b.x - a.x) / length, y: (b.y - a.y) / length } : { x: 0, y: 0 };
  return { a, length, d, n: { x: d.y, y: -d.x } };
}

export const alongSide = (side: SideAxes, t: number, offset = 0): Point => ({
  x: side.a.x + t * side.d.x + offset * side.n.x,
  y: side.a.y + t * side.d.y + offset * side.n.y,
});

/**
 * How far a point lies inside the scanner frame along the outward normal: the distance to where
 * it leaves the work image, less the frame's width on that border. Negative beyond the frame.
 */
export function borderDistance(ctx: DetectionContext, p: Point, n: Point): number {
  const { width: w, height: h } = ctx.gray;
  let best = Infinity;
  let border: SideName = "top";
  if (n.x > 0 && (w - p.x) / n.x < best) {
    best = (w - p.x) / n.x;
    border = "right";
  }
  if (n.x < 0 && -p.x / n.x < best) {
    best = -p.x / n.x;
    border = "left";
  }
  if (n.y > 0 && (h - p.y) / n.y < best) {
    best = (h - p.y) / n.y;
    border = "bottom";
  }
  if (n.y < 0 && -p.y / n.y < best) {
    best = -p.y / n.y;
    border = "top";
  }
  return Number.isFinite(best) ? best - ctx.frame[border] : 0;
}

/** The sizes of a side's probes for r pixels per millimetre and the picture's noise. */
export interface SideConstants {
  /** Half window of a step. */
  f: number;
  /** Search half range of the step's centre. */
  s: number;
  /** Profile half length. */
  q: number;
  /** Step threshold. */
  g: number;
  /** Inner probe depths of a border point. */
  depthFrom: number;
  depthTo: number;
  pixelLimit: number;
  meanLimit: number;
  spacing: number;
}

export function sideConstants(r: number, noise: number): SideConstants {
  const f = Math.max(2, Math.round(0.6 * r));
  const s = Math.max(2, Math.ceil(0.45 * r));
  const depthFrom = Math.max(1, 0.3 * r);
  const depthTo = Math.max(3, 1.3 * r);
  return {
    f,
    s,
    q: s + f + 3,
    g: Math.max(2.5, (3.5 * Math.SQRT2 * noise) / Math.sqrt(3 * f)),
    depthFrom,
    depthTo,
    pixelLimit: Math.max(4, 3 * noise),
    meanLimit: Math.max(4, (4 * noise) / Math.sqrt(Math.max(1, depthTo - depthFrom))),
    spacing: Math.max(1, Math.round(0.8 * r)),
  };
}

/** The positions along a side from 6 % to 94 % of its length at the spacing. */
export function probePositions(length: number, spacing: number): number[] {
  const positions: number[] = [];
  for (let k = 0; 0.06 * length + k * spacing <= 0.94 * length; k++) positions.push(0.06 * length + k * spacing);
  return positions;
}

/**
 * Reusable buffers for the profiles of one side: the profile across the side at offsets −q to q
 * (index offset + q) and its running sums.
 */
export interface ProfileBuffers {
  q: number;
  profile: Float64Array;
  sums: Float64Array;
}

/** Profile buffers for one caller, kept between its calls as `reusedDoubles` keeps them. */
export function reusedProfileBuffers(): (q: number) => ProfileBuffers {
  const profiles = reusedDoubles();
  const sums = reusedDoubles();
  return (q) => {
    const buffers = { q, profile: profiles(2 * q + 1), sums: sums(2 * q + 2) };
    // The profile's running sums start from it; every other element is written before it is read.
    buffers.sums[0] = 0;
    return buffers;
  };
}

/**
 * Fills the buffers with the profile across the side at position t, each value the mean of three
 * samples one pixel apart along the side, and its running sums.
 */
export function crossProfile(image: WorkImage, side: SideAxes, t: number, buffers: ProfileBuffers): void {
  const { q, profile, sums } = buffers;
  const { a, d, n } = side;
  if (profileInside(image, side, t, q)) {
    // Every sample interpolates between four pixels: no bounds to test at each of them.
    const { width: w, data } = image;
    for (let o = -q; o <= q; o++) {
      const x = a.x + t * d.x + o * n.x;
      const y = a.y + t * d.y + o * n.y;
      const v =
        (sampleInside(data, w, x - d.x - 0.5, y - d.y - 0.5) + sampleInside(data, w, x - 0.5, y - 0.5) + sampleInside(data, w, x + d.x - 0.5, y + d.y - 0.5)) / 3;
      profile[o + q] = v;
      sums[o + q + 1] = (sums[o + q] as number) + v;
    }
    return;
  }
  for (let o = -q; o <= q; o++) {
    const x = a.x + t * d.x + o * n.x;
    const y = a.y + t * d.y + o * n.y;
    const v = (sample(image, x - d.x, y - d.y) + sample(image, x, y) + sample(image, x + d.x, y + d.y)) / 3;
    profile[o + q] = v;
    sums[o + q + 1] = (sums[o + q] as number) + v;
  }
}

/** Whether the profile's every sample point is one where `sample` interpolates between four pixels. */
function profileInside(image: WorkImage, side: SideAxes, t: number, q: number): boolean {
  const { a, d, n } = side;
  const w = image.width;
  const h = image.height;
  // A sample's coordinates only grow, or only shrink, with the offset, rounding included: the
  // profile's ends hold the extremes of each of its three rows of samples.
  for (let o = -q; o <= q; o += 2 * q) {
    const x = a.x + t * d.x + o * n.x;
    const y = a.y + t * d.y + o * n.y;
    for (let k = -1; k <= 1; k++) {
      const fx = (k === 0 ? x : k < 0 ? x - d.x : x + d.x) - 0.5;
      const fy = (k === 0 ? y : k < 0 ? y - d.y : y + d.y) - 0.5;
      if (!(fx >= 0 && fy >= 0 && fx < w - 1 && fy < h - 1)) return false;
    }
    if (q === 0) break;
  }
  return true;
}

/**
 * `bilinear` with its usual case small enough to be inlined where it is called in the hot loops (a
 * call that is not inlined hands its number back boxed, one allocation a sample).
 */
export function sample(image: WorkImage, x: number, y: number): number {
  const fx = x - 0.5;
  const fy = y - 0.5;
  const w = image.width;
  if (fx >= 0 && fy >= 0 && fx < w - 1 && fy < image.height - 1) return sampleInside(image.data, w, fx, fy);
  return bilinear(image, x, y);
}

/** The mean of the profile from offset `from` to offset `to`. */
const windowMean = (b: ProfileBuffers, from: number, to: number) => ((b.sums[to + b.q + 1] as number) - (b.sums[from + b.q] as number)) / (to - from + 1);

/** The step strength at centre offset c: the difference between the f values before and the f after. */
export const stepStrength = (b: ProfileBuffers, c: number, f: number): number => Math.abs(windowMean(b, c - f, c - 1) - windowMean(b, c + 1, c + f));

/** The strongest step, or thin dark line, across the side near its middle. */
export function crossStrength(b: ProfileBuffers, s: number, f: number): number {
  let strongest = 0;
  for (let c = -s; c <= s; c++) strongest = Math.max(strongest, stepStrength(b, c, f));
  const at = (o: number) => b.profile[o + b.q] as number;
  for (let c = -s; c <= s + 1; c++) {
    // A thin dark line: the paper two pixels beyond either side, less the darkest of the three at the centre.
    const beside = Math.min(windowMean(b, c - 1 - f, c - 2), windowMean(b, c + 2, c + 1 + f));
    strongest = Math.max(strongest, beside - Math.min(at(c - 1), at(c), at(c + 1)));
  }
  return strongest;
}
