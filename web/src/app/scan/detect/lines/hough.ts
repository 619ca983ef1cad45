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

/**
 * Math.round((((deg % 180) + 180) % 180) / BIN_DEG) % ANGLE_BINS, the gradient's bin, to the bit:
 * a remainder of doubles is a call into the runtime, and for the angles atan2 gives, short of
 * ±180°, neither remainder changes more than a subtraction does (exactly, the operands being
 * within a factor of two).
 */
function centreBin(deg: number): number {
  const folded = deg < 180 && deg > -180 ? deg : deg % 180;
  const shifted = folded + 180;
  const angle = shifted < 180 ? shifted : shifted < 360 ? shifted - 180 : shifted % 180;
  const bin = Math.round(angle / BIN_DEG);
  return bin === ANGLE_BINS ? 0 : bin;
}

/** Four flags of an edge map at a time where its bytes allow: most of a page has no edge. */
const wordsOf = (edge: Uint8Array): Uint32Array | null => (edge.byteOffset % 4 === 0 ? new Uint32Array(edge.buffer, edge.byteOffset, edge.length >> 2) : null);

/** The number of edge pixels (flags are 0 or 1: a word's four add up in its top byte). */
function countEdges(edge: Uint8Array): number {
  const words = wordsOf(edge);
  let count = 0;
  let i = 0;
  if (words) {
    for (let k = 0; k < words.length; k++) count += Math.imul(words[k] as number, 0x01010101) >>> 24;
    i = words.length * 4;
  }
  for (; i < edge.length; i++) count += edge[i] as number;
  return count;
}

/** Calls `visit` with the index of every edge pixel, in order. */
function forEachEdge(edge: Uint8Array, visit: (i: number) => void): void {
  const words = wordsOf(edge);
  let i = 0;
  if (words) {
    for (let k = 0; k < words.length; k++) {
      if (words[k] === 0) continue;
      for (let j = 4 * k; j < 4 * k + 4; j++) if (edge[j] !== 0) visit(j);
    }
    i = words.length * 4;
  }
  for (; i < edge.length; i++) if (edge[i] !== 0) visit(i);
}

export function houghAccumulator(map: EdgeMap, scratch: Scratch = FRESH): HoughAccumulator {
  const { width: w, height: h, edge, gx, gy } = map;
  const u = Math.ceil(Math.hypot(w, h)) + 1;
  const steps = 2 * u + 1;
  const votes = scratch.ints(ANGLE_BINS * steps);
  const edges = countEdges(edge);
  // On a busy picture every k-th edge pixel votes with weight k.
  const every = Math.max(1, Math.floor(edges / MAX_VOTERS));

  // The voters' gradient bins, then the voters grouped by that bin (in raster order within each):
  // the votes are then cast a bin at a time, each bin's row of cells staying in the cache while
  // all its voters add to it. Whole counts add up the same in any order.
  const capacity = Math.ceil(edges / every);
  const pixels = scratch.intsToFill(capacity);
  const centres = scratch.intsToFill(capacity);
  const starts = new Int32Array(ANGLE_BINS + 1);
  let voters = 0;
  let seen = 0;
  // Edge pixels in raster order; those within two pixels of the border (a thinned map has none) do not vote.
  forEachEdge(edge, (i) => {
    const y = Math.floor(i / w);
    const x = i - y * w;
    if (x < 2 || x >= w - 2 || y < 2 || y >= h - 2) return;
    if (seen++ % every !== 0) return;
    const centre = centreBin((Math.atan2(gy[i] as number, gx[i] as number) * 180) / Math.PI);
    pixels[voters] = i;
    centres[voters++] = centre;
    starts[centre + 1] = (starts[centre + 1] as number) + 1;
  });
  for (let bin = 0; bin < ANGLE_BINS; bin++) starts[bin + 1] = (starts[bin + 1] as number) + (starts[bin] as number);
  // Pixel centres, x + 0.5 and y + 0.5, are exact in single precision.
  const xs = scratch.floatsToFill(voters);
  const ys = scratch.floatsToFill(voters);
  const next = starts.slice(0, ANGLE_BINS);
  for (let k = 0; k < voters; k++) {
    const at = next[centres[k] as number] as number;
    next[centres[k] as number] = at + 1;
    const i = pixels[k] as number;
    const y = Math.floor(i / w);
    xs[at] = i - y * w + 0.5;
    ys[at] = y + 0.5;
  }

  // Each voter votes in the bins from 12 below to 12 above its own, wrapping round 180°.
  for (let bin = 0; bin < ANGLE_BINS; bin++) {
    if (READ_BINS[bin] === 0) continue;
    const cos = COS[bin] as number;
    const sin = SIN[bin] as number;
    const row = bin * steps + u;
    for (let k = -SPREAD_BINS; k <= SPREAD_BINS; k++) {
      let centre = bin - k;
      if (centre < 0) centre += ANGLE_BINS;
      else if (centre >= ANGLE_BINS) centre -= ANGLE_BINS;
      for (let v = starts[centre] as number, end = starts[centre + 1] as number; v < end; v++) {
        const cell = row + roundHalfUp((xs[v] as number) * cos + (ys[v] as number) * sin);
        votes[cell] = (votes[cell] as number) + every;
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
