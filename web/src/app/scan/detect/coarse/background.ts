/** The background's grey level and how far its noise reaches. */
import { medianInPlace } from "../lineFit";
import { FRESH, type Scratch } from "../scratch";
import type { WorkImage } from "../types";

/** The integer level of a grey value (values lie within 0 to 255, where rounding half up is Math.round). */
const level = (value: number) => Math.min(255, Math.max(0, Math.floor(value + 0.5)));

/** The most common level, counting its neighbours half: a lid or paper around the cheque dominates. */
export function backgroundLevel(image: WorkImage): number {
  // Two histograms, of the even and the odd pixels: neighbours nearly always share a level, and a
  // count waits for its last increment to land before it takes the next.
  const even = new Int32Array(256);
  const odd = new Int32Array(256);
  const { data } = image;
  const pairs = data.length - (data.length % 2);
  for (let i = 0; i < pairs; i += 2) {
    const a = level(data[i] as number);
    even[a] = (even[a] as number) + 1;
    const b = level(data[i + 1] as number);
    odd[b] = (odd[b] as number) + 1;
  }
  if (pairs < data.length) {
    const e = level(data[pairs] as number);
    even[e] = (even[e] as number) + 1;
  }
  const counts = new Float64Array(256);
  for (let e = 0; e < 256; e++) counts[e] = (even[e] as number) + (odd[e] as number);
  let best = 0;
  let bestScore = -1;
  for (let e = 0; e < 256; e++) {
    const score = 2 * (counts[e] as number) + (e > 0 ? (counts[e - 1] as number) : 0) + (e < 255 ? (counts[e + 1] as number) : 0);
    if (score > bestScore) {
      bestScore = score;
      best = e;
    }
  }
  return best;
}

/** The robust spread of the background: 1.4826 × the median small deviation from its level. */
export function backgroundNoise(image: WorkImage, background: number, scratch: Scratch = FRESH): number {
  const { data } = image;
  const every = Math.max(1, Math.floor(data.length / 200_000));
  const deviations = scratch.doubles(Math.ceil(data.length / every));
  let n = 0;
  for (let i = 0; i < data.length; i += every) {
    const d = Math.abs((data[i] as number) - background);
    if (d <= 12) deviations[n++] = d;
  }
  return n === 0 ? 0 : 1.4826 * medianInPlace(deviations.subarray(0, n));
}

/** Levels further than this from the background are foreground. */
export function foregroundThreshold(noise: number): number {
  return Math.min(12, Math.max(3, 3.5 * noise + 1.5));
}
