/**
 * Line fits over edge crossings: a median of pairwise slopes that outliers cannot pull, then
 * least squares over the points that agree with it.
 */
import { mulberry32, ROBUST_FIT_SEED } from "./random";
import { reusedDoubles } from "./scratch";
import type { LineFit } from "./types";

/** Moves the k-th smallest value to index k, smaller ones before it and larger ones after (Hoare's selection). */
function selectKth(a: Float64Array, k: number): number {
  let lo = 0;
  let hi = a.length - 1;
  while (hi > lo) {
    const pivot = a[(lo + hi) >> 1] as number;
    let i = lo;
    let j = hi;
    while (i <= j) {
      while ((a[i] as number) < pivot) i++;
      while ((a[j] as number) > pivot) j--;
      if (i <= j) {
        const t = a[i] as number;
        a[i++] = a[j] as number;
        a[j--] = t;
      }
    }
    if (k <= j) hi = j;
    else if (k >= i) lo = i;
    else break;
  }
  return a[k] as number;
}

/**
 * The median of the `count` largest values, as if `a` were sorted; `a` is reordered. Selection
 * finds it without sorting the whole list.
 */
export function medianOfLargest(a: Float64Array, count: number): number {
  const n = a.length;
  const start = n - count;
  const k = start + (count >> 1);
  const upper = selectKth(a, k);
  if (count % 2 === 1) return upper;
  // Everything before index k is at most the value there: the one just below it is their largest.
  let lower = -Infinity;
  for (let i = 0; i < k; i++) lower = Math.max(lower, a[i] as number);
  return (lower + upper) / 2;
}

const medianWork = reusedDoubles();

/** The median; NaN for an empty list. */
export function medianOf(values: ArrayLike<number>): number {
  if (values.length === 0) return Number.NaN;
  // A typed array copies without the iteration Float64Array.from goes through (several times the cost).
  const copy = medianWork(values.length);
  copy.set(values);
  return medianInPlace(copy);
}

/** `medianOf` of values the caller no longer needs: they are reordered instead of copied. */
export function medianInPlace(a: Float64Array): number {
  const n = a.length;
  if (n === 0) return Number.NaN;
  const mid = n >> 1;
  const upper = selectKth(a, mid);
  if (n % 2 === 1) return upper;
  // Everything before the middle is at most the upper middle value: the lower one is their largest.
  let lower = -Infinity;
  for (let i = 0; i < mid; i++) lower = Math.max(lower, a[i] as number);
  return (lower + upper) / 2;
}

/** Ordinary least squares of y over x for the points whose mask is set. */
export function leastSquaresLine(
  xs: ArrayLike<number>,
  ys: ArrayLike<number>,
  mask: ArrayLike<boolean>,
): { slope: number; intercept: number } | null {
  let n = 0;
  let sx = 0;
  let sy = 0;
  for (let i = 0; i < xs.length; i++) {
    if (!mask[i]) continue;
    n++;
    sx += xs[i] as number;
    sy += ys[i] as number;
  }
  if (n < 3) return null;
  const mx = sx / n;
  const my = sy / n;
  let sxx = 0;
  let sxy = 0;
  for (let i = 0; i < xs.length; i++) {
    if (!mask[i]) continue;
    const dx = (xs[i] as number) - mx;
    sxx += dx * dx;
    sxy += dx * ((ys[i] as number) - my);
  }
  if (sxx < 1e-9) return null;
  const slope = sxy / sxx;
  return { slope, intercept: my - slope * mx };
}

const MAX_DRAWS = 4000;
const MAX_SLOPES = 1500;
const PASSES = 4;
/** Turns a median absolute residual into a generous inlier band (3 × 1.4826). */
const RESIDUAL_SPREAD = 4.4478;

/** The generator's first draws from the fits' seed: two for each pair a fit may draw. */
const FIT_DRAWS: Float64Array = (() => {
  const random = mulberry32(ROBUST_FIT_SEED);
  return Float64Array.from({ length: 2 * MAX_DRAWS }, () => random());
})();

const slopesWork = reusedDoubles();
/** Both the offsets (reused for the ordered residuals) and the residuals of a fit, n of each. */
const pointsWork = reusedDoubles();

/** Fits y = slope × x + intercept, robust to outliers; none for too few or too close points. */
export function robustLineFit(xs: ArrayLike<number>, ys: ArrayLike<number>, tolerance = 1): LineFit | null {
  const n = xs.length;
  if (n < 8) return null;
  let minX = Infinity;
  let maxX = -Infinity;
  for (let i = 0; i < n; i++) {
    minX = Math.min(minX, xs[i] as number);
    maxX = Math.max(maxX, xs[i] as number);
  }
  const span = maxX - minX;
  if (span < 4) return null;

  // Every fit draws the same sequence from its own generator (no fit depends on how many ran
  // before it), so the draws are taken from the sequence made once.
  const slopes = slopesWork(MAX_SLOPES);
  let gathered = 0;
  for (let draw = 0; draw < MAX_DRAWS && gathered < MAX_SLOPES; draw++) {
    const i = Math.floor((FIT_DRAWS[2 * draw] as number) * n);
    const j = Math.floor((FIT_DRAWS[2 * draw + 1] as number) * n);
    const dx = (xs[j] as number) - (xs[i] as number);
    if (Math.abs(dx) >= 0.2 * span) slopes[gathered++] = ((ys[j] as number) - (ys[i] as number)) / dx;
  }
  let slope = gathered >= 5 ? medianInPlace(slopes.subarray(0, gathered)) : 0;
  const work = pointsWork(2 * n);
  const offsets = work.subarray(0, n);
  for (let i = 0; i < n; i++) offsets[i] = (ys[i] as number) - slope * (xs[i] as number);
  let intercept = medianInPlace(offsets);

  const residuals = work.subarray(n, 2 * n);
  // The residuals are read again after their median: it reorders a copy, made in the same buffer every pass.
  const ordered = offsets;
  // Every pass sets every flag: one array serves them all.
  const inliers = new Array<boolean>(n).fill(false);
  for (let pass = 0; pass < PASSES; pass++) {
    for (let i = 0; i < n; i++) residuals[i] = Math.abs((ys[i] as number) - (slope * (xs[i] as number) + intercept));
    ordered.set(residuals);
    const limit = Math.max(tolerance, RESIDUAL_SPREAD * medianInPlace(ordered));
    for (let i = 0; i < n; i++) inliers[i] = (residuals[i] as number) <= limit;
    const line = leastSquaresLine(xs, ys, inliers);
    if (!line) break;
    slope = line.slope;
    intercept = line.intercept;
  }

  let inlierCount = 0;
  let squares = 0;
  for (let i = 0; i < n; i++) {
    if (!inliers[i]) continue;
    inlierCount++;
    const r = (ys[i] as number) - (slope * (xs[i] as number) + intercept);
    squares += r * r;
  }
  if (inlierCount < 3) return null;
  return { slope, intercept, inliers, inlierCount, rms: Math.sqrt(squares / inlierCount) };
}
