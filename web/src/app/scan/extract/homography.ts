/**
 * The perspective map between two quadrilaterals: a 3 × 3 matrix, row-major, whose last element
 * is 1, solved from the four corner pairs.
 */
import type { Point } from "../detect";

export type Matrix3 = readonly [number, number, number, number, number, number, number, number, number];

export const DEGENERATE_QUAD = "homography: degenerate quad";

/** A pivot smaller than this means the corners do not determine a map. */
const MIN_PIVOT = 1e-12;

/** Solves the 8 × 8 system a h = b in place; none when it has no single solution. */
function solve(a: Float64Array[], b: Float64Array): Float64Array | null {
  const n = b.length;
  for (let col = 0; col < n; col++) {
    let pivot = col;
    for (let row = col + 1; row < n; row++) {
      if (Math.abs(a[row]![col]!) > Math.abs(a[pivot]![col]!)) pivot = row;
    }
    if (!(Math.abs(a[pivot]![col]!) >= MIN_PIVOT)) return null;
    if (pivot !== col) {
      [a[col], a[pivot]] = [a[pivot]!, a[col]!];
      [b[col], b[pivot]] = [b[pivot]!, b[col]!];
    }
    const top = a[col]!;
    for (let row = col + 1; row < n; row++) {
      const current = a[row]!;
      const factor = current[col]! / top[col]!;
      if (factor === 0) continue;
      for (let k = col; k < n; k++) current[k] = current[k]! - factor * top[k]!;
      b[row] = b[row]! - factor * b[col]!;
    }
  }
  const h = new Float64Array(n);
  for (let row = n - 1; row >= 0; row--) {
    const current = a[row]!;
    let sum = b[row]!;
    for (let k = row + 1; k < n; k++) sum -= current[k]! * h[k]!;
    h[row] = sum / current[row]!;
  }
  return h;
}

/** The matrix that maps each corner of `from` onto the corner of `to` with the same index. */
export function homography(from: readonly Point[], to: readonly Point[]): Matrix3 {
  const a: Float64Array[] = [];
  const b = new Float64Array(8);
  for (let k = 0; k < 4; k++) {
    const { x, y } = from[k] ?? { x: Number.NaN, y: Number.NaN };
    const { x: X, y: Y } = to[k] ?? { x: Number.NaN, y: Number.NaN };
    a.push(Float64Array.of(x, y, 1, 0, 0, 0, -x * X, -y * X));
    b[2 * k] = X;
    a.push(Float64Array.of(0, 0, 0, x, y, 1, -x * Y, -y * Y));
    b[2 * k + 1] = Y;
  }
  const h = solve(a, b);
  if (!h || !h.every(Number.isFinite)) throw new Error(DEGENERATE_QUAD);
  return [h[0]!, h[1]!, h[2]!, h[3]!, h[4]!, h[5]!, h[6]!, h[7]!, 1];
}

/** Where the matrix takes a point. */
export function applyHomography(m: Matrix3, x: number, y: number): Point {
  const w = m[6] * x + m[7] * y + m[8];
  return { x: (m[0] * x + m[1] * y + m[2]) / w, y: (m[3] * x + m[4] * y + m[5]) / w };
}

