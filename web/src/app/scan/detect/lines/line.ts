/**
 * A straight line in work pixels and the questions every stage asks of it: where it lies inside
 * the picture, which of its positions edges support, and whether two lines are the same.
 */
import type { DetectedLine, EdgeMap, Point } from "../types";

export interface LineEquation {
  nx: number;
  ny: number;
  c: number;
}

/** The point at position t: c × normal + t × (−ny, nx). */
export const pointAt = (line: LineEquation, t: number): Point => ({ x: line.c * line.nx - t * line.ny, y: line.c * line.ny + t * line.nx });

/** A point's position along the line. */
export const positionOf = (line: LineEquation, p: Point): number => -p.x * line.ny + p.y * line.nx;

/** Signed distance of a point from the line, positive on the normal's side. */
export const signedDistance = (line: LineEquation, p: Point): number => line.nx * p.x + line.ny * p.y - line.c;

const insideImage = (p: Point, w: number, h: number) => p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;

/** The first and last integer positions whose points lie inside the w × h image; none when it misses. */
export function positionRange(line: LineEquation, w: number, h: number): { tMin: number; tMax: number } | null {
  let lo = -Infinity;
  let hi = Infinity;
  const clip = (start: number, slope: number, limit: number): boolean => {
    if (Math.abs(slope) < 1e-12) return start >= 0 && start <= limit;
    const a = -start / slope;
    const b = (limit - start) / slope;
    lo = Math.max(lo, Math.min(a, b));
    hi = Math.min(hi, Math.max(a, b));
    return true;
  };
  if (!clip(line.c * line.nx, -line.ny, w) || !clip(line.c * line.ny, line.nx, h) || lo > hi) return null;
  let tMin = Math.ceil(lo);
  let tMax = Math.floor(hi);
  // The clip is closed; the image's far edges are not inside it.
  while (tMin <= tMax && !insideImage(pointAt(line, tMin), w, h)) tMin++;
  while (tMax >= tMin && !insideImage(pointAt(line, tMax), w, h)) tMax--;
  return tMin <= tMax ? { tMin, tMax } : null;
}

/** Index of the pixel holding the point, or −1 outside the map. */
export function pixelIndex(map: { width: number; height: number }, x: number, y: number): number {
  const col = Math.floor(x);
  const row = Math.floor(y);
  return col < 0 || row < 0 || col >= map.width || row >= map.height ? -1 : row * map.width + col;
}

/** Running sums of per-position flags: entry k + 1 is entry k plus the flag of position k. */
export function runningSums(flags: ArrayLike<number>): Int32Array {
  const sums = new Int32Array(flags.length + 1);
  for (let k = 0; k < flags.length; k++) sums[k + 1] = (sums[k] as number) + ((flags[k] as number) ? 1 : 0);
  return sums;
}

/** The per-position flags behind running sums. */
export function flagsOf(support: Int32Array): Uint8Array {
  const flags = new Uint8Array(Math.max(0, support.length - 1));
  for (let k = 0; k < flags.length; k++) flags[k] = (support[k + 1] as number) - (support[k] as number);
  return flags;
}

const SUPPORT_OFFSETS = [-1.5, -0.75, 0, 0.75, 1.5];
const SUPPORT_COS = Math.cos((20 * Math.PI) / 180);

/**
 * Which positions inside the image an edge supports: an edge pixel within 1.5 pixels of the line
 * whose gradient lies within 20° of the normal, either way. Polarity is the mean sign of those gradients.
 */
export function measureLineSupport(map: EdgeMap, line: LineEquation): { support: Int32Array; tMin: number; polarity: number } {
  const range = positionRange(line, map.width, map.height);
  if (!range) return { support: new Int32Array(1), tMin: 0, polarity: 0 };
  const positions = range.tMax - range.tMin + 1;
  // The running sums are written as the positions are judged: `runningSums` of their flags, without the flags.
  const support = new Int32Array(positions + 1);
  let signs = 0;
  let supported = 0;
  for (let k = 0; k < positions; k++) {
    const t = range.tMin + k;
    const baseX = line.c * line.nx - t * line.ny;
    const baseY = line.c * line.ny + t * line.nx;
    for (let j = 0; j < SUPPORT_OFFSETS.length; j++) {
      const o = SUPPORT_OFFSETS[j] as number;
      // `pixelIndex`, written out: a call that is not inlined takes its coordinates boxed.
      const col = Math.floor(baseX + o * line.nx);
      const row = Math.floor(baseY + o * line.ny);
      if (col < 0 || row < 0 || col >= map.width || row >= map.height) continue;
      const i = row * map.width + col;
      if (!map.edge[i]) continue;
      const along = (map.gx[i] as number) * line.nx + (map.gy[i] as number) * line.ny;
      if (Math.abs(along) < SUPPORT_COS) continue;
      supported++;
      signs += Math.sign(along);
      break;
    }
    support[k + 1] = supported;
  }
  return { support, tMin: range.tMin, polarity: supported > 0 ? signs / supported : 0 };
}

/** The share of positions from a to b that edges support; 0 for a stretch shorter than a pixel. */
export function supportFraction(line: Pick<DetectedLine, "support" | "tMin">, a: number, b: number): number {
  const length = Math.abs(b - a);
  if (length < 1) return 0;
  const last = line.support.length - 1;
  const at = (position: number) => line.support[Math.min(last, Math.max(0, Math.round(position) - line.tMin))] as number;
  return (at(Math.max(a, b)) - at(Math.min(a, b))) / length;
}

/** The same line with its normal turned round; positions run the other way, so the sums are rebuilt. */
export function reversedLine(line: DetectedLine): DetectedLine {
  const flags = flagsOf(line.support).reverse();
  return {
    ...line,
    nx: -line.nx,
    ny: -line.ny,
    c: -line.c,
    support: runningSums(flags),
    tMin: -(line.tMin + flags.length - 1),
    polarity: -line.polarity,
  };
}

const SAME_COS = Math.cos((0.5 * Math.PI) / 180);
const SAME_DISTANCE = 1.5;

/** Parallel within 0.5° and never more than 1.5 pixels apart at the image's corners and centre. */
export function sameLine(a: LineEquation, b: LineEquation, w: number, h: number): boolean {
  const dot = a.nx * b.nx + a.ny * b.ny;
  if (Math.abs(dot) < SAME_COS) return false;
  const sense = dot < 0 ? -1 : 1;
  const probes: Point[] = [
    { x: 0, y: 0 },
    { x: w, y: 0 },
    { x: w, y: h },
    { x: 0, y: h },
    { x: w / 2, y: h / 2 },
  ];
  return probes.every((p) => Math.abs(signedDistance(a, p) - sense * signedDistance(b, p)) <= SAME_DISTANCE);
}

export function intersectLines(a: LineEquation, b: LineEquation): Point | null {
  const det = a.nx * b.ny - a.ny * b.nx;
  if (Math.abs(det) < 1e-6) return null;
  return { x: (a.c * b.ny - a.ny * b.c) / det, y: (a.nx * b.c - a.c * b.nx) / det };
}

/** The line through two points, its normal turned to the right of the direction a → b (outward on a clockwise quad). */
export function lineThrough(a: Point, b: Point): LineEquation | null {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  if (length < 1e-9) return null;
  const nx = (b.y - a.y) / length;
  const ny = -(b.x - a.x) / length;
  return { nx, ny, c: nx * a.x + ny * a.y };
}
