import { describe, expect, it } from "vitest";
import { classifyScan } from "./classifyScan";
import { mulberry32 } from "./random";
import type { Picture, WorkImage } from "./types";
import { boxBlur, median3x3, toGreyWorkImage } from "./workImage";

const picture = (width: number, height: number, pixel: (x: number, y: number) => [number, number, number, number]): Picture => {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(pixel(x, y), (y * width + x) * 4);
  return { width, height, data };
};

const work = (width: number, rows: number[][]): WorkImage => ({ width, height: rows.length, data: Float32Array.from(rows.flat()) });

describe("toGreyWorkImage", () => {
  it.each([
    ["opaque black", [0, 0, 0, 255], 0],
    ["opaque white", [255, 255, 255, 255], 255],
    ["transparent black shows the white under it", [0, 0, 0, 0], 255],
    ["half-transparent black", [0, 0, 0, 51], 204],
    ["opaque red by its luma", [255, 0, 0, 255], 0.299 * 255],
    ["half-transparent green", [0, 255, 0, 102], 0.587 * 255 * 0.4 + 255 * 0.6],
  ] as const)("%s", (_, rgba, grey) => {
    const image = toGreyWorkImage(picture(1, 1, () => [...rgba]), 1);
    expect(image.data[0]).toBeCloseTo(grey, 3);
  });

  it("averages each block, with smaller blocks at the right and bottom edges", () => {
    // 3 × 3 pixels whose grey is 10 × x + 100 × y, at factor 2 (2.9 counts as 2).
    const image = toGreyWorkImage(picture(3, 3, (x, y) => [10 * x + 100 * y, 10 * x + 100 * y, 10 * x + 100 * y, 255]), 2.9);
    expect(image.width).toBe(2);
    expect(image.height).toBe(2);
    expect(Array.from(image.data)).toEqual([55, 70, 205, 220]);
  });

  // Pictures whose bytes cannot be read as words (an odd offset) take the general path: the faster
  // ones for factors 1 and 2 must give its very values, odd sizes and see-through pixels included.
  it.each([
    [1, 5, 3],
    [2, 5, 3],
    [2, 6, 4],
    [3, 7, 5],
  ])("factor %d on %d × %d pixels gives the same values whatever the bytes' alignment", (factor, width, height) => {
    const random = mulberry32(factor * 100 + width);
    const source = picture(width, height, () => [random() * 256, random() * 256, random() * 256, random() < 0.3 ? random() * 256 : 255]);
    const shifted = new Uint8ClampedArray(source.data.length + 1);
    shifted.set(source.data, 1);
    const general = toGreyWorkImage({ width, height, data: shifted.subarray(1) }, factor);
    expect(Array.from(toGreyWorkImage(source, factor).data)).toEqual(Array.from(general.data));
  });
});

describe("median3x3", () => {
  it("removes an isolated speck and copies the outer rows and columns", () => {
    const image = work(4, [
      [0, 9, 9, 0],
      [9, 9, 255, 9],
      [9, 9, 9, 9],
      [0, 9, 9, 0],
    ]);
    expect(Array.from(median3x3(image).data)).toEqual([0, 9, 9, 0, 9, 9, 9, 9, 9, 9, 9, 9, 0, 9, 9, 0]);
  });

  it("takes the true median of every window, ties included", () => {
    const random = mulberry32(9);
    for (let trial = 0; trial < 2000; trial++) {
      const values = Array.from({ length: 9 }, () => Math.floor(random() * 5));
      const centre = median3x3(work(3, [values.slice(0, 3), values.slice(3, 6), values.slice(6)])).data[4];
      expect(centre).toBe([...values].sort((a, b) => a - b)[4]);
    }
  });
});

describe("boxBlur", () => {
  const image = work(4, [
    [0, 0, 40, 0],
    [0, 0, 0, 0],
    [80, 0, 0, 0],
  ]);

  it("averages only the pixels inside the image at its borders", () => {
    const rows = boxBlur(image, 1, 0);
    expect(Array.from(rows.data.subarray(0, 4))).toEqual([0, 40 / 3, 40 / 3, 20].map(Math.fround));
    const columns = boxBlur(image, 0, 1);
    expect(Array.from(columns.data.subarray(8, 12))).toEqual([40, 0, 0, 0]);
    expect(Array.from(columns.data.subarray(0, 4))).toEqual([0, 0, 20, 0]);
  });

  it("blurs rows first, then columns", () => {
    const both = boxBlur(image, 1, 1);
    // The corner pixel (0, 0) sees the 2 × 2 block around it.
    expect(both.data[0]).toBeCloseTo(0, 6);
    expect(both.data[3]).toBeCloseTo((40 + 0 + 0 + 0) / 4, 5);
  });

  it("always gives a new image, also with both radii 0", () => {
    const copy = boxBlur(image, 0, 0);
    expect(copy.data).not.toBe(image.data);
    expect(copy.data).toEqual(image.data);
  });
});

/** A page of paper with a share of black pixels scattered at random. */
function page(blackShare: number, paper: [number, number, number] = [255, 255, 255]): Picture {
  const random = mulberry32(3);
  return picture(400, 300, () => (random() < blackShare ? [0, 0, 0, 255] : [...paper, 255]));
}

describe("classifyScan", () => {
  it.each([
    ["a black-and-white page with 1 % black", page(0.01), { binary: true, oneBit: true, saltPepper: false }],
    ["a black-and-white page with 0.1 % black: stored as pure black and white, yet treated as ordinary", page(0.001), { binary: false, oneBit: true }],
    ["a grey scan", picture(400, 300, (x) => [120 + (x % 50), 120, 120, 255]), { binary: false, oneBit: false, saltPepper: false }],
    ["grey paper speckled with black", page(0.01, [200, 200, 200]), { binary: false, oneBit: false, saltPepper: true }],
    ["a picture with only its outer pixels", picture(2, 2, () => [0, 0, 0, 255]), { binary: false, oneBit: false, saltPepper: false }],
  ])("%s", (_, scan, expected) => {
    expect(classifyScan(scan)).toMatchObject(expected);
  });
});
