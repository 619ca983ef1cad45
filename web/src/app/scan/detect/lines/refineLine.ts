/** A Hough peak turned into a line fitted to the edge pixels along it. */
import { medianOf, robustLineFit } from "../lineFit";
import type { DetectedLine, EdgeMap, LineFamily } from "../types";
import { measureLineSupport, pixelIndex, positionRange, type LineEquation } from "./line";

export interface LineSamples {
  xs: number[];
  ys: number[];
  mags: number[];
}

const STRONG_SHARE = 0.3;

/**
 * At every position of the line inside the image, the edge pixel nearest the line within the half
 * width whose gradient lies within the angle of the normal; with 10 or more, only those at least
 * 0.3 × the median of the strongest tenth stay, so faint texture cannot pull the fit.
 */
export function lineSamples(map: EdgeMap, line: LineEquation, halfWidth = 3, angleDeg = 15): LineSamples {
  const out: LineSamples = { xs: [], ys: [], mags: [] };
  const range = positionRange(line, map.width, map.height);
  if (!range) return out;
  const minCos = Math.cos((angleDeg * Math.PI) / 180);
  const { nx, ny, c } = line;
  for (let t = range.tMin; t <= range.tMax; t++) {
    const baseX = c * nx - t * ny;
    const baseY = c * ny + t * nx;
    let best = -1;
    let bestDistance = Infinity;
    for (let o = -halfWidth; o <= halfWidth; o++) {
      const i = pixelIndex(map, baseX + o * nx, baseY + o * ny);
      if (i < 0 || !map.edge[i]) continue;
      if (Math.abs((map.gx[i] as number) * nx + (map.gy[i] as number) * ny) < minCos) continue;
      const cx = (i % map.width) + 0.5;
      const cy = Math.floor(i / map.width) + 0.5;
      const distance = Math.abs(nx * cx + ny * cy - c);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    if (best < 0) continue;
    out.xs.push((best % map.width) + 0.5);
    out.ys.push(Math.floor(best / map.width) + 0.5);
    out.mags.push(map.mag[best] as number);
  }
  const n = out.mags.length;
  if (n < 10) return out;
  // The strongest tenth: the last of the magnitudes sorted in ascending order.
  const sorted = Float64Array.from(out.mags).sort();
  const floor = STRONG_SHARE * medianOf(sorted.subarray(n - Math.max(1, Math.floor(n / 10))));
  const kept: LineSamples = { xs: [], ys: [], mags: [] };
  for (let k = 0; k < n; k++) {
    const m = out.mags[k] as number;
    if (m < floor) continue;
    kept.xs.push(out.xs[k] as number);
    kept.ys.push(out.ys[k] as number);
    kept.mags.push(m);
  }
  return kept;
}

const PASSES = 4;
const MIN_SAMPLES = 12;
const MAX_LEAN_DEG = 3;
const SETTLED = 0.05;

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
  for (let pass = 0; pass < PASSES; pass++) {
    const samples = lineSamples(map, line);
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
