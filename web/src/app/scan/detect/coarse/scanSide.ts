/**
 * Scanning one side of the foreground box from outside inward: where each scan line first leaves
 * the background, the straight line through those crossings, and how far along the side it holds.
 */
import { robustLineFit } from "../lineFit";
import type { Box, SideName, SideScan, WorkImage } from "../types";
import { sideGeometry, type SideGeometry } from "./sideGeometry";

export interface SideScanOptions {
  background: number;
  threshold: number;
  frame: Box;
  box: Box;
  /** Foreground gap: how far outside the box the scan starts, in pixels. */
  gap: number;
  touch: number;
  /** 1 mm (at least 3 px): a crossing this close to the fit covers its line. */
  coverageTolerance: number;
  /** 2 mm (at least 5 px): a run of fitting positions that counts. */
  runLength: number;
  /** 1 mm (at least 3 px) of non-fitting positions in a row end an extent. */
  missLimit: number;
  /** The image is read blurred along the side with this radius; 0 when it comes blurred already. */
  alongRadius?: number;
}

/** Within this many pixels of the frame's border a crossing is the border itself. */
const AT_BORDER = 2;
/** A crossing this far from the fit does not follow the edge. */
const EXTENT_TOLERANCE = 2.5;
/** tan 10°: steeper is no side of a cheque lying on a scanner. */
const MAX_SLOPE = 0.176;

/**
 * Sub-pixel depth where the scan line crosses half the contrast found at depth `at` and the two
 * after it (at least the threshold), interpolated from the depth before; a crossing at the
 * scan's first depth is that pixel's outer boundary. `line` holds the scan line's values from
 * depth `start` on, through min(at + 2, end) at least.
 */
function edgeCrossing(line: Float64Array, at: number, start: number, end: number, background: number, threshold: number): number {
  const sense = (line[at - start] as number) >= background ? 1 : -1;
  const last = Math.min(at + 2, end);
  let peak = -Infinity;
  for (let d = at; d <= last; d++) peak = Math.max(peak, sense * ((line[d - start] as number) - background));
  const level = Math.max(threshold, peak / 2);
  let d = at;
  while (d < last && sense * ((line[d - start] as number) - background) < level) d++;
  if (d === start) return d;
  const before = sense * ((line[d - 1 - start] as number) - background);
  const here = sense * ((line[d - start] as number) - background);
  const fraction = here > before ? (level - before) / (here - before) : 1;
  return d - 0.5 + Math.min(1, Math.max(0, fraction));
}

/** Depths of a scan line read at a time: most lines cross within a few of them. */
const CHUNK = 16;

export function scanSide(side: SideName, image: WorkImage, o: SideScanOptions): SideScan {
  const g = sideGeometry(side, image, o.frame, o.box, o.alongRadius ?? 0);
  const from = Math.max(g.frameFrom, g.boxFrom - o.gap);
  const to = Math.min(g.frameTo, g.boxTo + o.gap);
  const trim = Math.round(0.08 * (g.boxTo - g.boxFrom));
  const innerFrom = g.boxFrom + trim;
  const innerTo = g.boxTo - trim;
  const lines = Math.max(0, innerTo - innerFrom);
  const start = Math.max(g.frameOuter, g.boxOuter - o.gap);
  const end = Math.min(g.frameInner, g.boxOuter + Math.round(0.35 * g.boxDepth));
  const touching = g.boxOuter - g.frameOuter <= o.touch;
  const startsAtBorder = start === g.frameOuter;

  const ts: number[] = [];
  const vs: number[] = [];
  const brightTs: number[] = [];
  const brightVs: number[] = [];
  /** The first crossing of every position in [from, to), as a picture coordinate; NaN for none. */
  const crossings = new Float64Array(Math.max(0, to - from)).fill(Number.NaN);
  let atBorder = 0;
  const { background, threshold } = o;
  // The values of the current scan line from depth `start`, read ahead in chunks as the scan
  // needs them: a tight loop over the picture instead of a call per value.
  const line = new Float64Array(Math.max(0, end - start + 1));
  let filled = start - 1;
  const readTo = (p: number, d: number) => {
    const to = Math.min(end, Math.max(d, filled + CHUNK));
    g.fill(p, filled + 1, to, line, start);
    filled = to;
  };

  for (let p = from; p < to; p++) {
    filled = start - 1;
    let d = start;
    for (; d <= end; d++) {
      if (d > filled) readTo(p, d);
      if (Math.abs((line[d - start] as number) - background) > threshold) break;
    }
    if (d > end) continue;
    if (Math.min(d + 2, end) > filled) readTo(p, Math.min(d + 2, end));
    const depth = edgeCrossing(line, d, start, end, background, threshold);
    crossings[p - from] = g.toPicture(depth);
    if (p >= innerFrom && p < innerTo) {
      ts.push(p + 0.5);
      vs.push(g.toPicture(depth));
      if (startsAtBorder && depth - g.frameOuter <= AT_BORDER) atBorder++;
    }
    if (p < g.boxFrom || p >= g.boxTo) continue;
    // Past darker print, the first clearly brighter value: paper lighter than a shadow or line outside it.
    let k = d;
    for (; k <= end; k++) {
      if (k > filled) readTo(p, k);
      if ((line[k - start] as number) > background + threshold) break;
    }
    if (k > end) continue;
    if (Math.min(k + 2, end) > filled) readTo(p, Math.min(k + 2, end));
    brightTs.push(p + 0.5);
    brightVs.push(g.toPicture(edgeCrossing(line, k, start, end, background, threshold)));
  }

  const fit = robustLineFit(ts, vs, 1);
  let covered = 0;
  if (fit) {
    for (let i = 0; i < ts.length; i++) {
      if (Math.abs((vs[i] as number) - (fit.slope * (ts[i] as number) + fit.intercept)) <= o.coverageTolerance) covered++;
    }
  }
  const coverage = lines > 0 ? covered / lines : 0;
  const candidate = fit !== null && fit.inlierCount >= Math.max(10, 0.35 * lines) && Math.abs(fit.slope) < MAX_SLOPE;
  const good = candidate && fit.rms <= 2 && coverage >= 0.5;
  // Crossings at the picture's own border say the cheque runs on past it. At a scanner frame or a
  // shadow band they may be the cheque's edge lying just inside it: a good straight edge there is one.
  const framed = g.frameOuter > 0;
  const crossedAtBorder = atBorder >= 0.3 * lines && !(framed && good);
  const kind = touching && (lines === 0 || crossedAtBorder || !good) ? "page" : candidate ? "edge" : "coarse";

  let extent: SideScan["extent"] = null;
  if (kind === "edge" && fit) {
    const fits = (p: number) => {
      const c = crossings[p - from] as number;
      return !Number.isNaN(c) && Math.abs(c - (fit.slope * (p + 0.5) + fit.intercept)) <= EXTENT_TOLERANCE;
    };
    extent = edgeExtent(fits, { from, to, innerFrom, innerTo }, o.runLength, o.missLimit);
  }
  return { side, kind, touching, ts, vs, lines, fit, brightTs, brightVs, extent, coverage };
}

/**
 * The positions over which an edge holds: from the first to the last long run of fitting inner
 * positions, grown outward while fitting positions continue it, or complete a further long run,
 * before too many misses in a row.
 */
export function edgeExtent(
  fits: (position: number) => boolean,
  range: { from: number; to: number; innerFrom: number; innerTo: number },
  runLength: number,
  missLimit: number,
): { start: number; end: number } | null {
  let start = -1;
  let end = -1;
  let run = 0;
  for (let p = range.innerFrom; p < range.innerTo; p++) {
    run = fits(p) ? run + 1 : 0;
    if (run >= runLength) {
      if (start < 0) start = p - runLength + 1;
      end = p + 1;
    }
  }
  if (start < 0 || end <= start) return null;

  run = 0;
  let misses = 0;
  for (let p = end; p < range.to; p++) {
    if (fits(p)) {
      run++;
      misses = 0;
      if (p === end || run >= runLength) end = p + 1;
    } else {
      run = 0;
      if (++misses > missLimit) break;
    }
  }
  run = 0;
  misses = 0;
  for (let p = start - 1; p >= range.from; p--) {
    if (fits(p)) {
      run++;
      misses = 0;
      if (p === start - 1 || run >= runLength) start = p;
    } else {
      run = 0;
      if (++misses > missLimit) break;
    }
  }
  return { start, end };
}
