/** The reduced grey image every stage works on, and the two filters they share. */
import { FRESH, type Scratch } from "./scratch";
import type { Picture, WorkImage } from "./types";

/** Whether 32-bit words read from bytes hold the first byte lowest, as on every platform browsers run on. */
const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

/** A pixel's grey composited over white by its alpha. */
function composite(r: number, g: number, b: number, a: number): number {
  const grey = 0.299 * r + 0.587 * g + 0.114 * b;
  // Opaque pixels, nearly all of a scan, composite to their own grey exactly.
  return a === 255 ? grey : grey * (a / 255) + 255 * (1 - a / 255);
}

/**
 * The greys of picture row y into `out`. Read a pixel at a time as one word where the bytes allow
 * it: a quarter of the reads of taking the four channels one by one.
 */
function greyRow(picture: Picture, words: Uint32Array | null, y: number, out: Float64Array): void {
  const { width, data } = picture;
  if (words) {
    for (let x = 0, i = y * width; x < width; x++, i++) out[x] = wordGrey(words[i] as number);
    return;
  }
  for (let x = 0, p = y * width * 4; x < width; x++, p += 4) {
    out[x] = composite(data[p] as number, data[p + 1] as number, data[p + 2] as number, data[p + 3] as number);
  }
}

/** The grey of a pixel read as one little-endian word. */
function wordGrey(v: number): number {
  return v >>> 24 === 255
    ? 0.299 * (v & 255) + 0.587 * ((v >>> 8) & 255) + 0.114 * ((v >>> 16) & 255)
    : composite(v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24);
}

/**
 * Blocks of two by two read straight from the words, without a row of greys in between: a page
 * scanned at 300 dpi, the largest picture detection sees. The sums are the general path's, in its order.
 */
function greyPairs(words: Uint32Array, width: number, height: number, scratch: Scratch): WorkImage {
  const w = Math.ceil(width / 2);
  const h = Math.ceil(height / 2);
  const out = scratch.floatsToFill(w * h);
  const pairs = width >> 1;
  for (let by = 0; by < h; by++) {
    const top = 2 * by * width;
    const second = 2 * by + 1 < height;
    const bottom = top + width;
    const o = by * w;
    for (let bx = 0; bx < pairs; bx++) {
      let sum = wordGrey(words[top + 2 * bx] as number) + wordGrey(words[top + 2 * bx + 1] as number);
      if (second) sum += wordGrey(words[bottom + 2 * bx] as number) + wordGrey(words[bottom + 2 * bx + 1] as number);
      out[o + bx] = sum / (second ? 4 : 2);
    }
    if (pairs < w) {
      let sum = wordGrey(words[top + width - 1] as number);
      if (second) sum += wordGrey(words[bottom + width - 1] as number);
      out[o + pairs] = sum / (second ? 2 : 1);
    }
  }
  return { width: w, height: h, data: out };
}

/** Grey levels composited over white, each work pixel the mean of its factor × factor block. */
export function toGreyWorkImage(picture: Picture, factor: number, scratch: Scratch = FRESH): WorkImage {
  const f = Math.max(1, Math.floor(factor));
  const { width, height, data } = picture;
  const words = LITTLE_ENDIAN && data.byteOffset % 4 === 0 ? new Uint32Array(data.buffer, data.byteOffset, width * height) : null;
  if (words && f === 2) return greyPairs(words, width, height, scratch);
  if (words && f === 1) {
    const out = scratch.floatsToFill(width * height);
    for (let i = 0; i < out.length; i++) out[i] = wordGrey(words[i] as number);
    return { width, height, data: out };
  }
  const w = Math.ceil(width / f);
  const h = Math.ceil(height / f);
  const out = scratch.floatsToFill(w * h);
  const sums = new Float64Array(w);
  const greys = new Float64Array(width);
  // Whole blocks of two, the usual factor for a page scanned at 300 dpi, summed without the inner loop.
  const pairs = f === 2 ? width >> 1 : 0;
  for (let by = 0; by < h; by++) {
    sums.fill(0);
    const rows = Math.min(f, height - by * f);
    for (let y = by * f; y < by * f + rows; y++) {
      greyRow(picture, words, y, greys);
      let bx = 0;
      for (; bx < pairs; bx++) sums[bx] = (sums[bx] as number) + ((greys[2 * bx] as number) + (greys[2 * bx + 1] as number));
      for (let x = bx * f; bx < w; bx++) {
        const end = Math.min(width, x + f);
        let sum = 0;
        for (; x < end; x++) sum += greys[x] as number;
        sums[bx] = (sums[bx] as number) + sum;
      }
    }
    for (let bx = 0; bx < w; bx++) out[by * w + bx] = (sums[bx] as number) / (rows * Math.min(f, width - bx * f));
  }
  return { width: w, height: h, data: out };
}

/**
 * The grey level at (fx + 0.5, fy + 0.5), interpolated between the four pixel centres around it,
 * for a point known to lie where no neighbour is missing: 0 ≤ fx < width − 1 and 0 ≤ fy < height − 1.
 * Small enough that the optimising compiler inlines it where the detector's loops call it; a call it
 * did not inline would hand its number back boxed, one allocation a sample.
 */
export function sampleInside(data: Float32Array, width: number, fx: number, fy: number): number {
  const x0 = fx | 0;
  const y0 = fy | 0;
  const ax = fx - x0;
  const i = y0 * width + x0;
  const top = (data[i] as number) + ((data[i + 1] as number) - (data[i] as number)) * ax;
  const bottom = (data[i + width] as number) + ((data[i + width + 1] as number) - (data[i + width] as number)) * ax;
  return top + (bottom - top) * (fy - y0);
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
export function median3x3(image: WorkImage, scratch: Scratch = FRESH): WorkImage {
  const { width: w, height: h, data } = image;
  const out = scratch.floatsToFill(data.length);
  out.set(data);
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
function blurRows(src: Float32Array, w: number, h: number, radius: number, scratch: Scratch): Float32Array {
  const out = scratch.floatsToFill(w * h);
  for (let y = 0; y < h; y++) slideLine(src, out, y * w, 1, w, radius);
  return out;
}

/** Each column becomes the mean of its window, summed a whole row at a time so memory is read in order. */
function blurColumns(src: Float32Array, w: number, h: number, radius: number, scratch: Scratch): Float32Array {
  const out = scratch.floatsToFill(w * h);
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
 * The values are the separate passes' own: grey levels are single-precision values of 0 to 255,
 * so their sums of a few in double precision are exact in any order.
 */
function blurBoth1(src: Float32Array, w: number, h: number, scratch: Scratch): Float32Array {
  const out = scratch.floatsToFill(w * h);
  if (h === 0 || w === 0) return out;
  let above = new Float32Array(w);
  let here = new Float32Array(w);
  let below = new Float32Array(w);
  rowMeans1(src, 0, w, here);
  if (h === 1) {
    out.set(here);
    return out;
  }
  rowMeans1(src, w, w, below);
  for (let x = 0; x < w; x++) out[x] = ((here[x] as number) + (below[x] as number)) / 2;
  for (let y = 1; y < h - 1; y++) {
    const spare = above;
    above = here;
    here = below;
    below = spare;
    rowMeans1(src, (y + 1) * w, w, below);
    const o = y * w;
    for (let x = 0; x < w; x++) out[o + x] = ((above[x] as number) + (here[x] as number) + (below[x] as number)) / 3;
  }
  const last = (h - 1) * w;
  for (let x = 0; x < w; x++) out[last + x] = ((here[x] as number) + (below[x] as number)) / 2;
  return out;
}

/** The radius-1 means of the row of `length` values from `start` into `row`. */
function rowMeans1(src: Float32Array, start: number, length: number, row: Float32Array): void {
  if (length === 1) {
    row[0] = src[start] as number;
    return;
  }
  let a = src[start] as number;
  let b = src[start + 1] as number;
  row[0] = (a + b) / 2;
  for (let x = 1; x < length - 1; x++) {
    const c = src[start + x + 1] as number;
    row[x] = (a + b + c) / 3;
    a = b;
    b = c;
  }
  row[length - 1] = (a + b) / 2;
}

/** Box blur: rows with the horizontal radius, then columns with the vertical one. Always a new image. */
export function boxBlur(image: WorkImage, radiusX: number, radiusY: number, scratch: Scratch = FRESH): WorkImage {
  const { width: w, height: h } = image;
  if (radiusX === 1 && radiusY === 1) return { width: w, height: h, data: blurBoth1(image.data, w, h, scratch) };
  let data = radiusX > 0 ? blurRows(image.data, w, h, radiusX, scratch) : image.data;
  data = radiusY > 0 ? blurColumns(data, w, h, radiusY, scratch) : data;
  if (data === image.data) {
    data = scratch.floatsToFill(data.length);
    data.set(image.data);
  }
  return { width: w, height: h, data };
}
