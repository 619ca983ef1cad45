/** A Hough peak turned into a line fitted to the edge pixels along it. */
import { medianOfLargest, robustLineFit } from "../lineFit";
import { reusedDoubles } from "../scratch";
import type { DetectedLine, EdgeMap, LineFamily } from "../types";
import { measureLineSupport, positionRange, type LineEquation } from "./line";

export interface LineSamples {
  xs: Float64Array;
  ys: Float64Array;
  mags: Float64Array;
}

const STRONG_SHARE = 0.3;
/** The copy of the magnitudes that the median of the strongest reorders. */
const magsWork = reusedDoubles();

/**
 * At every position of the line inside the image, the edge pixel nearest the line within the half
 * width whose gradient lies within the angle of the normal; with 10 or more, only those at least
 * 0.3 × the median of the strongest tenth stay, so faint texture cannot pull the fit.
 */
export function lineSamples(map: EdgeMap, line: LineEquation, halfWidth = 3, angleDeg = 15, into?: LineSamples): LineSamples {
  const range = positionRange(line, map.width, map.height);
  const capacity = range ? range.tMax - range.tMin + 1 : 0;
  const fits = into !== undefined && into.xs.length >= capacity;
  const xs = fits ? into.xs : new Float64Array(capacity);
  const ys = fits ? into.ys : new Float64Array(capacity);
  const mags = fits ? into.mags : new Float64Array(capacity);
  if (!range) return { xs: xs.subarray(0, 0), ys: ys.subarray(0, 0), mags: mags.subarray(0, 0) };
  const { width: w, height: h, edge, gx, gy, mag } = map;
  const minCos = Math.cos((angleDeg * Math.PI) / 180);
  const { nx, ny, c } = line;
  let n = 0;
  for (let t = range.tMin; t <= range.tMax; t++) {
    const baseX = c * nx - t * ny;
    const baseY = c * ny + t * nx;
    let best = -1;
    let bestX = 0;
    let bestY = 0;
    let bestDistance = Infinity;
    for (let o = -halfWidth; o <= halfWidth; o++) {
      const col = Math.floor(baseX + o * nx);
      const row = Math.floor(baseY + o * ny);
      if (col < 0 || row < 0 || col >= w || row >= h) continue;
      const i = row * w + col;
      if (edge[i] === 0) continue;
      if (Math.abs((gx[i] as number) * nx + (gy[i] as number) * ny) < minCos) continue;
      const cx = col + 0.5;
      const cy = row + 0.5;
      const distance = Math.abs(nx * cx + ny * cy - c);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
        bestX = cx;
        bestY = cy;
      }
    }
    if (best < 0) continue;
    xs[n] = bestX;
    ys[n] = bestY;
    mags[n] = mag[best] as number;
    n++;
  }
  if (n < 10) return { xs: xs.subarray(0, n), ys: ys.subarray(0, n), mags: mags.subarray(0, n) };
  // The strongest tenth: the last of the magnitudes in ascending order.
  const strongest = magsWork(n);
  strongest.set(mags.subarray(0, n));
  const floor = STRONG_SHARE * medianOfLargest(strongest, Math.max(1, Math.floor(n / 10)));
  let kept = 0;
  for (let k = 0; k < n; k++) {
    const m = mags[k] as number;
    if (m < floor) continue;
    xs[kept] = xs[k] as number;
    ys[kept] = ys[k] as number;
    mags[kept] = m;
    kept++;
  }
  return { xs: xs.subarray(0, kept), ys: ys.subarray(0, kept), mags: mags.subarray(0, kept) };
}

const PASSES = 4;
const MIN_SAMPLES = 12;
const MAX_LEAN_DEG = 3;
const SETTLED = 0.05;
/** The samples of every pass of every line: each pass writes them afresh. */
const xsWork = reusedDoubles();
const ysWork = reusedDoubles();
const magsOfPass = reusedDoubles();

/** The fit's line as a unit normal and distance: y over x for "h" lines, x over y for "v" lines. */
function fittedLine(family: LineFamily, slope: number, intercept: number): LineEquation {
  const k = Math.hypot(1, slope);
  return family === "h" ? { nx: -slope / k, ny: 1 / k, c: intercept / k } : { nx: 1 / k, ny: -slope / k, c: intercept / k };
}

/**
 * Up to four passes of sampling and a robust fit from the peak's line; none when the first pass
 * finds fewer than 12 samples. A fit that leans 3° or more from the Hough normal is not taken.
 */
export function refineLine(map: EdgeMap, hough: LineEquation, family: LineFamily, votes: number): DetectedLine | null {
  let line: LineEquation = { ...hough };
  // One set of sample arrays for every pass: no line inside the picture is longer than its diagonal.
  const longest = Math.ceil(Math.hypot(map.width, map.height)) + 2;
  const buffers: LineSamples = { xs: xsWork(longest), ys: ysWork(longest), mags: magsOfPass(longest) };
  for (let pass = 0; pass < PASSES; pass++) {
    const samples = lineSamples(map, line, undefined, undefined, buffers);
    if (samples.xs.length < MIN_SAMPLES) {
      if (pass === 0) return null;
      break;
    }
    const fit = family === "h" ? robustLineFit(samples.xs, samples.ys, 1) : robustLineFit(samples.ys, samples.xs, 1);
    if (!fit) break;
    let next = fittedLine(family, fit.slope, fit.intercept);
    if (next.nx * hough.nx + next.ny * hough.ny < 0) next = { nx: -next.nx, ny: -next.ny, c: -next.c };
    const cos = Math.min(1, next.nx * hough.nx + next.ny * hough.ny);
    if ((Math.acos(cos) * 180) / Math.PI >= MAX_LEAN_DEG) break;
    const change = Math.abs(next.c - line.c) + 1000 * Math.abs(next.nx - line.nx);
    line = next;
    if (change < SETTLED) break;
  }
  return { ...line, family, votes, border: false, ...measureLineSupport(map, line) };
}
