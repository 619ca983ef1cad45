/**
 * Straight lines by voting in angle and distance, restricted to nearly horizontal and nearly
 * vertical lines: each edge pixel votes along its own gradient's angle ± 6°.
 */
import type { DetectedLine, EdgeMap, LineFamily } from "../types";
import { sameLine } from "./line";
import { refineLine } from "./refineLine";
import { FRESH, type Scratch } from "../scratch";

/** 0.5° bins over 180°. */
export const ANGLE_BINS = 360;
const BIN_DEG = 180 / ANGLE_BINS;
/** ± 6° of the gradient's angle. */
const SPREAD_BINS = 12;
const MAX_VOTERS = 400_000;
/** A peak beats every other cell within ± 4 bins (2°) and ± 3 distance steps. */
const PEAK_BINS = 4;
const PEAK_STEPS = 3;
const MAX_LINES_PER_FAMILY = 20;

const COS = Float64Array.from({ length: ANGLE_BINS }, (_, b) => Math.cos((b * BIN_DEG * Math.PI) / 180));
const SIN = Float64Array.from({ length: ANGLE_BINS }, (_, b) => Math.sin((b * BIN_DEG * Math.PI) / 180));

export interface HoughAccumulator {
  /** Votes at bin × (2u + 1) + step; step u is distance 0. Whole counts: integers add faster than floats. */
  votes: Int32Array;
  u: number;
}

/** The family a normal angle bin belongs to: "h" for 55° to 125°, "v" for at most 35° or at least 145°. */
export function binFamily(bin: number): LineFamily | null {
  const deg = bin * BIN_DEG;
  if (deg >= 55 && deg <= 125) return "h";
  if (deg <= 35 || deg >= 145) return "v";
  return null;
}

/**
 * Math.round(v), for the distances a vote is cast at: floor(v + 0.5) is the same for every v but
 * the one just below a half (where the sum rounds up to 1), and costs a fraction of it.
 */
const roundHalfUp = (v: number): number => (v === 0.49999999999999994 ? 0 : Math.floor(v + 0.5));

/**
 * Bins whose votes are read: the families' bins and the neighbours a peak is compared with. The
 * diagonal bins between them are never read, so no vote is cast there.
 */
const READ_BINS = Uint8Array.from({ length: ANGLE_BINS }, (_, bin) => {
  for (let d = -PEAK_BINS; d <= PEAK_BINS; d++) if (binFamily((bin + d + ANGLE_BINS) % ANGLE_BINS)) return 1;
  return 0;
});

export function houghAccumulator(map: EdgeMap, scratch: Scratch = FRESH): HoughAccumulator {
  const { width: w, height: h, edge, gx, gy } = map;
  const u = Math.ceil(Math.hypot(w, h)) + 1;
  const steps = 2 * u + 1;
  const votes = scratch.ints(ANGLE_BINS * steps);
  let edges = 0;
  for (let i = 0; i < edge.length; i++) edges += edge[i] as number;
  // On a busy picture every k-th edge pixel votes with weight k.
  const every = Math.max(1, Math.floor(edges / MAX_VOTERS));
  let seen = 0;
  for (let y = 2; y < h - 2; y++) {
    const cy = y + 0.5;
    for (let x = 2, i = y * w + 2; x < w - 2; x++, i++) {
      if (edge[i] === 0) continue;
      if (seen++ % every !== 0) continue;
      const cx = x + 0.5;
      const deg = (Math.atan2(gy[i] as number, gx[i] as number) * 180) / Math.PI;
      const centre = Math.round((((deg % 180) + 180) % 180) / BIN_DEG) % ANGLE_BINS;
      // The bins from 12 below to 12 above the gradient's, wrapping round 180°.
      let bin = centre - SPREAD_BINS;
      if (bin < 0) bin += ANGLE_BINS;
      for (let k = -SPREAD_BINS; k <= SPREAD_BINS; k++) {
        if (READ_BINS[bin] === 0) {
          if (++bin === ANGLE_BINS) bin = 0;
          continue;
        }
        const cell = bin * steps + u + roundHalfUp(cx * (COS[bin] as number) + cy * (SIN[bin] as number));
        votes[cell] = (votes[cell] as number) + every;
        if (++bin === ANGLE_BINS) bin = 0;
      }
    }
  }
  return { votes, u };
}

export interface HoughPeak {
  bin: number;
  step: number;
  votes: number;
}

/**
 * Cells of the two families with at least `minVotes` that no neighbour beats (more votes, or as
 * many at a smaller bin, or at the same bin and a smaller step), most votes first. A neighbour
 * bin past 0° or 180° is the same line with its distance negated: it is compared at the mirrored step.
 */
export function houghPeaks(acc: HoughAccumulator, minVotes: number): HoughPeak[] {
  const { votes, u } = acc;
  const steps = 2 * u + 1;
  const peaks: HoughPeak[] = [];
  for (let bin = 0; bin < ANGLE_BINS; bin++) {
    if (!binFamily(bin)) continue;
    for (let step = 3; step <= 2 * u - 3; step++) {
      const v = votes[bin * steps + step] as number;
      if (v < minVotes || !beatsNeighbours(votes, u, bin, step, v)) continue;
      peaks.push({ bin, step, votes: v });
    }
  }
  return peaks.sort((a, b) => b.votes - a.votes || a.bin - b.bin || a.step - b.step);
}

/** Neighbour bins nearest first: a cell that is no peak is nearly always beaten close by, so the test ends early. */
const NEIGHBOUR_BINS = Array.from({ length: 2 * PEAK_BINS + 1 }, (_, k) => (k % 2 === 1 ? -(k + 1) / 2 : k / 2));

function beatsNeighbours(votes: Int32Array, u: number, bin: number, step: number, v: number): boolean {
  const steps = 2 * u + 1;
  for (const db of NEIGHBOUR_BINS) {
    let nb = bin + db;
    let centre = step;
    if (nb < 0 || nb >= ANGLE_BINS) {
      nb = (nb + ANGLE_BINS) % ANGLE_BINS;
      centre = 2 * u - step;
    }
    for (let ds = -PEAK_STEPS; ds <= PEAK_STEPS; ds++) {
      if (db === 0 && ds === 0) continue;
      const ns = centre + ds;
      if (ns < 0 || ns >= steps) continue;
      const nv = votes[nb * steps + ns] as number;
      if (nv > v || (nv === v && (nb < bin || (nb === bin && ns < step)))) return false;
    }
  }
  return true;
}

/** The refined lines of the strongest peaks, at most 20 a family, without repeats. */
export function houghLines(map: EdgeMap, minVotes: number, scratch: Scratch = FRESH): DetectedLine[] {
  const acc = houghAccumulator(map, scratch);
  const lines: DetectedLine[] = [];
  const count: Record<LineFamily, number> = { h: 0, v: 0 };
  for (const peak of houghPeaks(acc, minVotes)) {
    if (count.h >= MAX_LINES_PER_FAMILY && count.v >= MAX_LINES_PER_FAMILY) break;
    const family = binFamily(peak.bin) as LineFamily;
    if (count[family] >= MAX_LINES_PER_FAMILY) continue;
    const hough = { nx: COS[peak.bin] as number, ny: SIN[peak.bin] as number, c: peak.step - acc.u };
    const line = refineLine(map, hough, family, peak.votes);
    if (!line || lines.some((taken) => sameLine(taken, line, map.width, map.height))) continue;
    lines.push(line);
    count[family]++;
  }
  return lines;
}
