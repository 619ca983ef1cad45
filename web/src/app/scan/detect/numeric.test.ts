import { describe, expect, it } from "vitest";
import { leastSquaresLine, medianOf, robustLineFit } from "./lineFit";
import { mulberry32, ROBUST_FIT_SEED } from "./random";
import { estimateSkew } from "./skew";
import type { WorkImage } from "./types";

describe("mulberry32", () => {
  it("draws the published sequence from the fit's seed", () => {
    const random = mulberry32(ROBUST_FIT_SEED);
    expect([random(), random(), random()]).toEqual([0.7100320369936526, 0.286336648510769, 0.9519026265479624]);
  });
});

describe("medianOf", () => {
  it.each([
    [[3, 1, 2], 2],
    [[4, 1, 3, 2], 2.5],
    [[10, 9, 100, -5, 2], 9],
  ])("of %j is %d", (values, median) => {
    expect(medianOf(values)).toBe(median);
  });

  it("sorts numerically, not as text", () => {
    expect(medianOf([10, 9, 2])).toBe(9);
  });

  it("agrees with sorting on lists full of repeats", () => {
    const random = mulberry32(5);
    for (let n = 1; n <= 300; n++) {
      const values = Array.from({ length: n }, () => Math.floor(random() * 7) - 3 + (random() < 0.1 ? random() : 0));
      const sorted = [...values].sort((a, b) => a - b);
      const mid = n >> 1;
      expect(medianOf(values)).toBe(n % 2 ? sorted[mid] : ((sorted[mid - 1] as number) + (sorted[mid] as number)) / 2);
    }
  });

  it("of nothing is NaN", () => {
    expect(medianOf([])).toBeNaN();
  });
});

describe("leastSquaresLine", () => {
  it("fits the masked points only", () => {
    const line = leastSquaresLine([0, 1, 2, 3], [1, 3, 5, 100], [true, true, true, false]);
    expect(line?.slope).toBeCloseTo(2, 12);
    expect(line?.intercept).toBeCloseTo(1, 12);
  });

  it.each([
    ["fewer than 3 points", [0, 1, 2], [true, true, false]],
    ["no spread in x", [5, 5, 5], [true, true, true]],
  ])("gives none for %s", (_, xs, mask) => {
    expect(leastSquaresLine(xs, [1, 2, 3], mask)).toBeNull();
  });
});

/** y = 0.0523 x + 12 with a small wobble, and every third point from 0 thrown far off. */
function edgeWithOutliers(n: number, outlierShare: number) {
  const random = mulberry32(7);
  const xs: number[] = [];
  const ys: number[] = [];
  for (let i = 0; i < n; i++) {
    const x = i + 0.5;
    xs.push(x);
    const outlier = random() < outlierShare;
    ys.push(outlier ? 12 + 40 * random() - 60 : 0.0523 * x + 12 + 0.3 * (random() - 0.5));
  }
  return { xs, ys };
}

describe("robustLineFit", () => {
  it.each([
    ["7 points", [0, 1, 2, 3, 4, 5, 6]],
    ["x values spanning less than 4", [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 3.9]],
  ])("gives none for %s", (_, xs) => {
    expect(robustLineFit(xs, xs.map((x) => 2 * x))).toBeNull();
  });

  it("fits through 30 % outliers", () => {
    const { xs, ys } = edgeWithOutliers(400, 0.3);
    const fit = robustLineFit(xs, ys);
    expect(fit).not.toBeNull();
    expect(Math.abs((fit?.slope ?? 0) - 0.0523)).toBeLessThan(0.001);
    expect(fit?.inlierCount).toBeGreaterThan(250);
    expect(fit?.inlierCount).toBeLessThan(320);
    expect(fit?.rms).toBeLessThan(0.3);
  });

  it("gives the same fit twice, whatever ran in between", () => {
    const { xs, ys } = edgeWithOutliers(300, 0.3);
    const first = robustLineFit(xs, ys);
    robustLineFit(ys, xs, 3);
    expect(robustLineFit(xs, ys)).toEqual(first);
  });

  it("marks one inlier flag a point and counts them", () => {
    const xs = Array.from({ length: 20 }, (_, i) => i);
    const ys = xs.map((x) => (x === 7 ? 50 : 3 * x - 1));
    const fit = robustLineFit(xs, ys);
    expect(fit?.inliers).toHaveLength(20);
    expect(fit?.inliers[7]).toBe(false);
    expect(fit?.inlierCount).toBe(19);
    expect(fit?.slope).toBeCloseTo(3, 9);
    expect(fit?.rms).toBeCloseTo(0, 9);
  });
});

/** Dark print lines 1 px thick every 12 px, tilted by the angle, on white. */
function printedLines(width: number, height: number, angleDeg: number): WorkImage {
  const data = new Float32Array(width * height).fill(250);
  const t = Math.tan((angleDeg * Math.PI) / 180);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const across = y + 0.5 - t * (x + 0.5);
      if (((across % 12) + 12) % 12 < 1.5 && x > 20 && x < width - 20) data[y * width + x] = 30;
    }
  }
  return { width, height, data };
}

describe("estimateSkew", () => {
  it.each([1.2, -0.7, 2.5])("finds print tilted by %f°", (angle) => {
    const image = printedLines(400, 200, angle);
    const skew = estimateSkew(image, { x0: 0, y0: 0, x1: 400, y1: 200 }, 128);
    expect(Math.abs((skew?.angleDeg ?? 99) - angle)).toBeLessThanOrEqual(0.05);
    expect(skew?.sharpness).toBeGreaterThan(1.5);
  });

  it("gives none with fewer than 50 dark points", () => {
    const data = new Float32Array(100 * 100).fill(250);
    for (let x = 10; x < 50; x++) data[50 * 100 + x] = 0;
    expect(estimateSkew({ width: 100, height: 100, data }, { x0: 0, y0: 0, x1: 100, y1: 100 }, 128)).toBeNull();
  });
});
