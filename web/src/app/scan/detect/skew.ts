/**
 * The tilt of printed lines and text: the angle whose projection profile of dark pixels is the
 * most peaked (rows of print line up in few cells).
 */
import { FRESH, type Scratch } from "./scratch";
import type { Box, WorkImage } from "./types";

const MAX_POINTS = 60_000;
const RANGE_DEG = 3;

export interface Skew {
  angleDeg: number;
  /** Best energy over the median energy: how clearly one angle stands out. */
  sharpness: number;
}

export function estimateSkew(image: WorkImage, box: Box, darkThreshold: number, rangeDeg = RANGE_DEG, scratch: Scratch = FRESH): Skew | null {
  const { width: w, height: h, data } = image;
  const xStart = Math.max(box.x0, 1);
  const xEnd = Math.min(box.x1, w - 1);
  const yStart = Math.max(box.y0, 0);
  const yEnd = Math.min(box.y1, h);
  // One pass finds the points, in raster order, by the index of their pixel: reading the box
  // again to take every k-th of them cost as much as the first.
  const found = scratch.intsToFill(Math.max(0, yEnd - yStart) * Math.max(0, xEnd - xStart));
  let count = 0;
  for (let y = yStart; y < yEnd; y++) {
    const row = y * w;
    for (let x = xStart; x < xEnd; x++) {
      const i = row + x;
      if ((data[i] as number) < darkThreshold && (data[i - 1] as number) < darkThreshold && (data[i + 1] as number) < darkThreshold) found[count++] = i;
    }
  }
  if (count < 50) return null;
  const every = count > MAX_POINTS ? Math.floor(count / MAX_POINTS) : 1;
  const used = Math.ceil(count / every);
  const xs = scratch.doubles(used);
  const ys = scratch.doubles(used);
  for (let k = 0; k < used; k++) {
    const i = found[k * every] as number;
    const x = i % w;
    xs[k] = x + 0.5;
    ys[k] = (i - x) / w + 0.5;
  }

  // The points of each row, in raster order, run from its leftmost to its rightmost: a row's first
  // and last points. Along a row a point's coordinate only falls (or only rises) as x grows, rounding
  // included, so the smallest coordinate of all is the smallest of the rows' ends.
  const firsts = scratch.intsToFill(used);
  const lasts = scratch.intsToFill(used);
  let row = -1;
  for (let k = 0; k < used; k++) {
    if (k === 0 || ys[k] !== ys[k - 1]) firsts[++row] = k;
    lasts[row] = k;
  }
  const rows = row + 1;

  const cells = Math.ceil(box.y1 - box.y0 + (box.x1 - box.x0) * Math.sin((rangeDeg * Math.PI) / 180)) + 4;
  const histogram = new Float64Array(cells);
  const energy = (deg: number): number => {
    const a = (deg * Math.PI) / 180;
    const sin = Math.sin(a);
    const cos = Math.cos(a);
    const ends = sin > 0 ? lasts : firsts;
    let min = Infinity;
    for (let row = 0; row < rows; row++) {
      const k = ends[row] as number;
      const c = -(xs[k] as number) * sin + (ys[k] as number) * cos;
      if (c < min) min = c;
    }
    histogram.fill(0);
    // Points follow the rows of print, so runs of them fall in the same cell: the pair of cells
    // being added to is held in registers until the cell changes, the same additions in the same
    // order as through memory, without each waiting for the last one's store.
    let held = -1;
    let lo = 0;
    let hi = 0;
    for (let k = 0; k < used; k++) {
      const c = -(xs[k] as number) * sin + (ys[k] as number) * cos - min;
      const cell = Math.floor(c);
      if (cell >= cells - 1) continue;
      const frac = c - cell;
      if (cell !== held) {
        if (held >= 0) {
          histogram[held] = lo;
          histogram[held + 1] = hi;
        }
        held = cell;
        lo = histogram[cell] as number;
        hi = histogram[cell + 1] as number;
      }
      lo = lo + 1 - frac;
      hi = hi + frac;
    }
    if (held >= 0) {
      histogram[held] = lo;
      histogram[held + 1] = hi;
    }
    let sum = 0;
    for (let i = 1; i < cells - 1; i++) {
      const smooth = 0.25 * (histogram[i - 1] as number) + 0.5 * (histogram[i] as number) + 0.25 * (histogram[i + 1] as number);
      sum += smooth * smooth;
    }
    return sum;
  };

  // Angles are counted in whole hundredths of a degree so that every run visits the same angles.
  const coarse: number[] = [];
  let best = -rangeDeg * 100;
  let bestEnergy = -Infinity;
  for (let hundredths = -rangeDeg * 100; hundredths <= rangeDeg * 100; hundredths += 10) {
    const e = energy(hundredths / 100);
    coarse.push(e);
    if (e > bestEnergy) {
      bestEnergy = e;
      best = hundredths;
    }
  }
  const centre = best;
  bestEnergy = -Infinity;
  for (let hundredths = centre - 10; hundredths <= centre + 10; hundredths++) {
    // The angles the coarse search visited have their energy already.
    const visited = Number.isInteger(rangeDeg * 100) && (hundredths + rangeDeg * 100) % 10 === 0 && hundredths >= -rangeDeg * 100 && hundredths <= rangeDeg * 100;
    const e = visited ? (coarse[(hundredths + rangeDeg * 100) / 10] as number) : energy(hundredths / 100);
    if (e > bestEnergy) {
      bestEnergy = e;
      best = hundredths;
    }
  }
  coarse.sort((p, q) => p - q);
  const median = coarse[coarse.length >> 1] as number;
  return { angleDeg: best / 100, sharpness: bestEnergy / (median === 0 ? 1 : median) };
}
