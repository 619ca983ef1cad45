/** The edge map the straight-line search votes from: Sobel gradient, thinned edges, a threshold from the noise. */
import { medianInPlace } from "../lineFit";
import { FRESH, type Scratch } from "../scratch";
import type { EdgeMap, WorkImage } from "../types";

const NOISE_SAMPLES = 120_000;
/** Turns a median absolute deviation into a standard deviation. */
const MAD_TO_SIGMA = 1.4826;
/** A pixel minus the mean of its four neighbours has 1.25 times the variance of the pixel's noise. */
const LAPLACE_SPREAD = Math.sqrt(1.25);
/** tan 67.5°: beyond it a gradient counts as horizontal or vertical for the thinning. */
const AXIS_RATIO = 2.414;
/** The Sobel magnitude of pure noise is about 0.43 × √2 × its sigma; edges stand 2.2 times above it. */
const NOISE_TO_THRESHOLD = 2.2 * 0.43 * Math.SQRT2;

/** The grey-level noise of the image, from each sampled pixel's difference to its four neighbours. */
export function pixelNoise(image: WorkImage, scratch: Scratch = FRESH): number {
  const { width: w, height: h, data } = image;
  const every = Math.max(1, Math.floor((w * h) / NOISE_SAMPLES));
  const diffs = scratch.doubles(Math.ceil((w * h) / every));
  let n = 0;
  // The sample's column and row follow it along: a division per sample cost more than the rest.
  let x = 0;
  let y = 0;
  for (let i = 0; i < w * h; i += every, x += every) {
    while (x >= w) {
      x -= w;
      y++;
    }
    if (x === 0 || y === 0 || x === w - 1 || y === h - 1) continue;
    const around = (data[i - 1] as number) + (data[i + 1] as number) + (data[i - w] as number) + (data[i + w] as number);
    diffs[n++] = Math.abs((data[i] as number) - around / 4);
  }
  return n === 0 ? 0 : (MAD_TO_SIGMA * medianInPlace(diffs.subarray(0, n))) / LAPLACE_SPREAD;
}

export function edgeMap(image: WorkImage, minThreshold = 1.5, scratch: Scratch = FRESH): EdgeMap {
  const { width: w, height: h, data } = image;
  const noise = pixelNoise(image, scratch);
  const threshold = Math.max(minThreshold, NOISE_TO_THRESHOLD * noise);
  // Below this square of the gradient no magnitude reaches the threshold even after rounding to single precision.
  const below = (threshold * (1 - 1e-6)) ** 2;
  const mag = scratch.floats(w * h);
  // Directions are read only at edge pixels, and every edge pixel's is written below.
  const gx = scratch.floatsToFill(w * h);
  const gy = scratch.floatsToFill(w * h);
  const edge = scratch.bytes(w * h);
  for (let y = 1; y < h - 1; y++) {
    // The 3 × 3 window slides along the row: each step reads only its new right column.
    let i = y * w + 1;
    let tl = data[i - w - 1] as number;
    let t = data[i - w] as number;
    let l = data[i - 1] as number;
    let c = data[i] as number;
    let bl = data[i + w - 1] as number;
    let b = data[i + w] as number;
    for (let x = 1; x < w - 1; x++, i++) {
      const tr = data[i - w + 1] as number;
      const r = data[i + 1] as number;
      const br = data[i + w + 1] as number;
      const dx = (tr + 2 * r + br - (tl + 2 * l + bl)) * 0.125;
      const dy = (bl + 2 * b + br - (tl + 2 * t + tr)) * 0.125;
      const squared = dx * dx + dy * dy;
      // Most of a page is flat: its pixels stay 0, which no thinning comparison can tell from their
      // magnitude, since a pixel at the threshold beats either.
      if (squared >= below) {
        const m = Math.sqrt(squared);
        mag[i] = m;
        // Only pixels at the threshold (as stored) can become edges, and only edges' directions are read.
        if (Math.fround(m) >= threshold) {
          gx[i] = dx / m;
          gy[i] = dy / m;
        }
      }
      tl = t;
      t = tr;
      l = c;
      c = r;
      bl = b;
      b = br;
    }
    // The row above now has both its neighbours' magnitudes: it is thinned while they are still in the cache.
    if (y - 1 >= 2 && y - 1 < h - 2) thinRow(y - 1, w, mag, gx, gy, edge, threshold);
  }
  return { width: w, height: h, mag, gx, gy, edge, threshold, noise };
}

/**
 * Non-maximum suppression of row y: a pixel at the threshold is an edge when it is at least its
 * neighbour behind and above its neighbour ahead along its gradient.
 */
function thinRow(y: number, w: number, mag: Float32Array, gx: Float32Array, gy: Float32Array, edge: Uint8Array, threshold: number): void {
  for (let x = 2; x < w - 2; x++) {
    const i = y * w + x;
    const m = mag[i] as number;
    if (m < threshold) continue;
    const ux = gx[i] as number;
    const uy = gy[i] as number;
    // The neighbour ahead along the gradient; the one behind lies opposite.
    let step: number;
    if (Math.abs(ux) > AXIS_RATIO * Math.abs(uy)) step = Math.sign(ux);
    else if (Math.abs(uy) > AXIS_RATIO * Math.abs(ux)) step = Math.sign(uy) * w;
    else step = Math.sign(uy) * w + Math.sign(ux);
    if (m >= (mag[i - step] as number) && m > (mag[i + step] as number)) edge[i] = 1;
  }
}
