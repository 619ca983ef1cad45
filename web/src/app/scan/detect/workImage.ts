/** The reduced grey image every stage works on, and the two filters they share. */
import type { Picture, WorkImage } from "./types";

/** Grey levels composited over white, each work pixel the mean of its factor × factor block. */
export function toGreyWorkImage(picture: Picture, factor: number): WorkImage {
  const f = Math.max(1, Math.floor(factor));
  if (f === 2) return greyHalved(picture);
  const { width, height, data } = picture;
  const w = Math.ceil(width / f);
  const h = Math.ceil(height / f);
  const out = new Float32Array(w * h);
  const sums = new Float64Array(w);
  for (let by = 0; by < h; by++) {
    sums.fill(0);
    const rows = Math.min(f, height - by * f);
    for (let y = by * f; y < by * f + rows; y++) {
      let p = y * width * 4;
      for (let bx = 0, x = 0; bx < w; bx++) {
        const end = Math.min(width, x + f);
        let sum = 0;
        for (; x < end; x++, p += 4) {
          const grey = 0.299 * (data[p] as number) + 0.587 * (data[p + 1] as number) + 0.114 * (data[p + 2] as number);
          const a = data[p + 3] as number;
          // Opaque pixels, nearly all of a scan, composite to their own grey exactly.
          if (a === 255) sum += grey;
          else sum += grey * (a / 255) + 255 * (1 - a / 255);
        }
        sums[bx] = (sums[bx] as number) + sum;
      }
    }
    for (let bx = 0; bx < w; bx++) out[by * w + bx] = (sums[bx] as number) / (rows * Math.min(f, width - bx * f));
  }
  return { width: w, height: h, data: out };
}

/** A pixel's grey over white, the same sum in the same order as the general loop takes it. */
function greyAt(data: Picture["data"], p: number): number {
  const grey = 0.299 * (data[p] as number) + 0.587 * (data[p + 1] as number) + 0.114 * (data[p + 2] as number);
  const a = data[p + 3] as number;
  return a === 255 ? grey : grey * (a / 255) + 255 * (1 - a / 255);
}

/**
 * Factor 2, the usual one for a page scanned at 300 dpi: each work pixel from its two rows of two,
 * summed row by row as the general loop does, so the values are the very same.
 */
function greyHalved(picture: Picture): WorkImage {
  const { width, height, data } = picture;
  const w = Math.ceil(width / 2);
  const h = Math.ceil(height / 2);
  const out = new Float32Array(w * h);
  const pairs = width >> 1;
  const rowSum = (y: number, bx: number): number => {
    const p = (y * width + 2 * bx) * 4;
    return bx < pairs ? greyAt(data, p) + greyAt(data, p + 4) : greyAt(data, p);
  };
  for (let by = 0; by < h; by++) {
    const y = 2 * by;
    const twoRows = y + 1 < height;
    for (let bx = 0; bx < w; bx++) {
      const cols = bx < pairs ? 2 : 1;
      const first = rowSum(y, bx);
      out[by * w + bx] = twoRows ? (first + rowSum(y + 1, bx)) / (2 * cols) : first / cols;
    }
  }
  return { width: w, height: h, data: out };
}

/** Swaps v[i] and v[j] when out of order: a step of the median-of-nine network. */
function order(v: Float64Array, i: number, j: number): void {
  const a = v[i] as number;
  const b = v[j] as number;
  if (a > b) {
    v[i] = b;
    v[j] = a;
  }
}

/** The median of nine values by a fixed network of 19 compare-and-swaps (they end in v[4]). */
function medianOfNine(v: Float64Array): number {
  order(v, 1, 2); order(v, 4, 5); order(v, 7, 8);
  order(v, 0, 1); order(v, 3, 4); order(v, 6, 7);
  order(v, 1, 2); order(v, 4, 5); order(v, 7, 8);
  order(v, 0, 3); order(v, 5, 8); order(v, 4, 7);
  order(v, 3, 6); order(v, 1, 4); order(v, 2, 5);
  order(v, 4, 7); order(v, 4, 2); order(v, 6, 4);
  order(v, 4, 2);
  return v[4] as number;
}

/** Removes isolated specks; the outer rows and columns are copied. */
export function median3x3(image: WorkImage): WorkImage {
  const { width: w, height: h, data } = image;
  const out = Float32Array.from(data);
  const window = new Float64Array(9);
  for (let y = 1; y < h - 1; y++) {
    for (let x = 1; x < w - 1; x++) {
      let k = 0;
      for (let dy = -1; dy <= 1; dy++) {
        const row = (y + dy) * w + x;
        window[k++] = data[row - 1] as number;
        window[k++] = data[row] as number;
        window[k++] = data[row + 1] as number;
      }
      out[y * w + x] = medianOfNine(window);
    }
  }
  return { width: w, height: h, data: out };
}

/**
 * Sliding-window means along `length` values read at `start + i * step`: `count(i)` pixels of the
 * window lie inside the line, fewer only near its ends.
 */
function slideLine(src: Float32Array, out: Float32Array, start: number, step: number, length: number, radius: number): void {
  let sum = 0;
  for (let i = 0; i < Math.min(radius, length); i++) sum += src[start + i * step] as number;
  const full = 2 * radius + 1;
  for (let i = 0, p = start; i < length; i++, p += step) {
    if (i + radius < length) sum += src[p + radius * step] as number;
    if (i > radius) sum -= src[p - (radius + 1) * step] as number;
    const inside = i >= radius && i + radius < length ? full : Math.min(length, i + radius + 1) - Math.max(0, i - radius);
    out[p] = sum / inside;
  }
}

/** Each row becomes the mean of its window of the radius, counting only pixels inside the row. */
function blurRows(src: Float32Array, w: number, h: number, radius: number): Float32Array {
  const out = new Float32Array(w * h);
  for (let y = 0; y < h; y++) slideLine(src, out, y * w, 1, w, radius);
  return out;
}

/** Each column becomes the mean of its window, summed a whole row at a time so memory is read in order. */
function blurColumns(src: Float32Array, w: number, h: number, radius: number): Float32Array {
  const out = new Float32Array(w * h);
  const sums = new Float64Array(w);
  for (let y = 0; y < Math.min(radius, h); y++) for (let x = 0; x < w; x++) sums[x] = (sums[x] as number) + (src[y * w + x] as number);
  for (let y = 0; y < h; y++) {
    const add = y + radius < h ? (y + radius) * w : -1;
    const drop = y > radius ? (y - radius - 1) * w : -1;
    const inside = Math.min(h, y + radius + 1) - Math.max(0, y - radius);
    const row = y * w;
    for (let x = 0; x < w; x++) {
      let sum = sums[x] as number;
      if (add >= 0) sum += src[add + x] as number;
      if (drop >= 0) sum -= src[drop + x] as number;
      sums[x] = sum;
      out[row + x] = sum / inside;
    }
  }
  return out;
}

/**
 * Rows, then columns, both with radius 1, in one pass: each output row takes the row means of the
 * rows above, at and below it, kept in a ring of three, so no blurred copy of the whole image is made.
 * Sums are formed exactly as the two separate passes form them.
 */
function blurBoth1(src: Float32Array, w: number, h: number): Float32Array {
  const out = new Float32Array(w * h);
  const ring = [new Float32Array(w), new Float32Array(w), new Float32Array(w)] as const;
  const rowMeans = (y: number): Float32Array => {
    const row = ring[y % 3] as Float32Array;
    slideRow(src, row, y * w, w);
    return row;
  };
  if (h === 0) return out;
  let above: Float32Array | null = null;
  let here = rowMeans(0);
  let below: Float32Array | null = h > 1 ? rowMeans(1) : null;
  for (let y = 0; y < h; y++) {
    const o = y * w;
    if (above && below) {
      for (let x = 0; x < w; x++) out[o + x] = ((above[x] as number) + (here[x] as number) + (below[x] as number)) / 3;
    } else if (below) {
      for (let x = 0; x < w; x++) out[o + x] = ((here[x] as number) + (below[x] as number)) / 2;
    } else if (above) {
      for (let x = 0; x < w; x++) out[o + x] = ((above[x] as number) + (here[x] as number)) / 2;
    } else {
      for (let x = 0; x < w; x++) out[o + x] = here[x] as number;
    }
    above = here;
    here = below as Float32Array;
    below = y + 2 < h ? rowMeans(y + 2) : null;
  }
  return out;
}

/** The radius-1 means of one row into `row` (indexed from 0), as `slideLine` makes them. */
function slideRow(src: Float32Array, row: Float32Array, start: number, length: number): void {
  let sum = 0;
  if (length > 0) sum += src[start] as number;
  for (let i = 0; i < length; i++) {
    if (i + 1 < length) sum += src[start + i + 1] as number;
    if (i > 1) sum -= src[start + i - 2] as number;
    const inside = i >= 1 && i + 1 < length ? 3 : Math.min(length, i + 2) - Math.max(0, i - 1);
    row[i] = sum / inside;
  }
}

/** Box blur: rows with the horizontal radius, then columns with the vertical one. Always a new image. */
export function boxBlur(image: WorkImage, radiusX: number, radiusY: number): WorkImage {
  const { width: w, height: h } = image;
  if (radiusX === 1 && radiusY === 1) return { width: w, height: h, data: blurBoth1(image.data, w, h) };
  let data = radiusX > 0 ? blurRows(image.data, w, h, radiusX) : image.data;
  data = radiusY > 0 ? blurColumns(data, w, h, radiusY) : data;
  return { width: w, height: h, data: data === image.data ? Float32Array.from(data) : data };
}
