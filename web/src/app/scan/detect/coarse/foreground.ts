/** Where the picture is not background: the mask, the box around its largest body, its printed band. */
import { FRESH, type Scratch } from "../scratch";
import type { Box, WorkImage } from "../types";

export interface ForegroundMask {
  width: number;
  height: number;
  /** 1 for foreground; always 0 outside the frame. */
  data: Uint8Array;
}

export function foregroundMask(image: WorkImage, frame: Box, background: number, threshold: number, scratch: Scratch = FRESH): ForegroundMask {
  const { width: w, height: h, data } = image;
  const mask = scratch.bytes(w * h);
  for (let y = frame.y0; y < frame.y1; y++) {
    for (let x = frame.x0; x < frame.x1; x++) {
      if (Math.abs((data[y * w + x] as number) - background) > threshold) mask[y * w + x] = 1;
    }
  }
  return { width: w, height: h, data: mask };
}

const MIN_SHARE = 0.12;

/**
 * From `start`, the run of lines whose share reaches the minimum, each next one at most `gap` lines
 * beyond the last one taken; [first, last + 1), or none when the start itself falls short.
 */
export function extendRun(shares: ArrayLike<number>, from: number, to: number, start: number, gap: number, minShare = MIN_SHARE): [number, number] | null {
  if ((shares[start] as number) < minShare) return null;
  let first = start;
  let last = start;
  for (let k = start + 1; k < to && k - last <= gap; k++) if ((shares[k] as number) >= minShare) last = k;
  for (let k = start - 1; k >= from && first - k <= gap; k--) if ((shares[k] as number) >= minShare) first = k;
  return [first, last + 1];
}

/**
 * Counts of foreground in any box from one pass over the mask: entry (y, x) of the table, at
 * y × (width + 1) + x, is the count above row y and left of column x. The box's rounds of column
 * and row shares then cost a line each instead of a pass over the box.
 */
interface CountTable {
  stride: number;
  sums: Int32Array;
}

function countTable(mask: ForegroundMask, scratch: Scratch): CountTable {
  const { width: w, height: h, data } = mask;
  const stride = w + 1;
  // Every entry is written: the first row and column are zero, the rest are counts.
  const sums = scratch.intsToFill(stride * (h + 1));
  sums.fill(0, 0, stride);
  for (let y = 0; y < h; y++) {
    let run = 0;
    const above = y * stride;
    const here = above + stride;
    sums[here] = 0;
    for (let x = 0; x < w; x++) {
      run += data[y * w + x] as number;
      sums[here + x + 1] = (sums[above + x + 1] as number) + run;
    }
  }
  return { stride, sums };
}

const countIn = (t: CountTable, x0: number, y0: number, x1: number, y1: number): number =>
  (t.sums[y1 * t.stride + x1] as number) - (t.sums[y1 * t.stride + x0] as number) - (t.sums[y0 * t.stride + x1] as number) + (t.sums[y0 * t.stride + x0] as number);

function columnShares(table: CountTable, width: number, frame: Box, rows: [number, number]): Float64Array {
  const shares = new Float64Array(width);
  const n = rows[1] - rows[0];
  for (let x = frame.x0; x < frame.x1; x++) shares[x] = countIn(table, x, rows[0], x + 1, rows[1]) / n;
  return shares;
}

function rowShares(table: CountTable, height: number, frame: Box, columns: [number, number]): Float64Array {
  const shares = new Float64Array(height);
  const n = columns[1] - columns[0];
  for (let y = frame.y0; y < frame.y1; y++) shares[y] = countIn(table, columns[0], y, columns[1], y + 1) / n;
  return shares;
}

/** The first index of the highest share within [from, to). */
function densest(shares: ArrayLike<number>, from: number, to: number): number {
  let best = from;
  for (let k = from + 1; k < to; k++) if ((shares[k] as number) > (shares[best] as number)) best = k;
  return best;
}

/**
 * The box of the foreground's main body: from the fullest quarter of the frame, columns and rows
 * that are at least 12 % foreground, bridging gaps of up to `gap` lines, refined up to five times.
 */
export function foregroundBox(mask: ForegroundMask, frame: Box, gap: number, scratch: Scratch = FRESH): Box | null {
  const mx = Math.floor((frame.x0 + frame.x1) / 2);
  const my = Math.floor((frame.y0 + frame.y1) / 2);
  const quarters: Box[] = [
    { x0: frame.x0, y0: frame.y0, x1: mx, y1: my },
    { x0: mx, y0: frame.y0, x1: frame.x1, y1: my },
    { x0: frame.x0, y0: my, x1: mx, y1: frame.y1 },
    { x0: mx, y0: my, x1: frame.x1, y1: frame.y1 },
  ];
  const table = countTable(mask, scratch);
  let box: Box | null = null;
  let bestShare = -1;
  for (const q of quarters) {
    const area = (q.x1 - q.x0) * (q.y1 - q.y0);
    if (area <= 0) continue;
    const count = countIn(table, q.x0, q.y0, q.x1, q.y1);
    if (count / area > bestShare) {
      bestShare = count / area;
      box = q;
    }
  }
  if (!box || bestShare < 0.01) return null;

  for (let round = 0; round < 5; round++) {
    const cols = columnShares(table, mask.width, frame, [box.y0, box.y1]);
    const columns = extendRun(cols, frame.x0, frame.x1, densest(cols, box.x0, box.x1), gap);
    if (!columns) return null;
    const rowsShare = rowShares(table, mask.height, frame, columns);
    const rows = extendRun(rowsShare, frame.y0, frame.y1, densest(rowsShare, box.y0, box.y1), gap);
    if (!rows) return null;
    const next: Box = { x0: columns[0], y0: rows[0], x1: columns[1], y1: rows[1] };
    const same = next.x0 === box.x0 && next.y0 === box.y0 && next.x1 === box.x1 && next.y1 === box.y1;
    box = next;
    if (same) break;
  }
  return box;
}

const BAND_SHARE = 0.6;

/** The row after the dense printed band of the box (rows at least 60 % foreground), or none. */
export function denseBandEnd(mask: ForegroundMask, box: Box): number | null {
  const shares = new Float64Array(mask.height);
  for (let y = box.y0; y < box.y1; y++) {
    let count = 0;
    for (let x = box.x0; x < box.x1; x++) count += mask.data[y * mask.width + x] as number;
    shares[y] = count / (box.x1 - box.x0);
  }
  const start = densest(shares, box.y0, box.y1);
  if ((shares[start] as number) < BAND_SHARE) return null;
  let end = start + 1;
  while (end < box.y1 && (shares[end] as number) >= BAND_SHARE) end++;
  return end;
}
