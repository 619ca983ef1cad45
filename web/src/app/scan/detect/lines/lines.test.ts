import { describe, expect, it } from "vitest";
import { insideQuad, paint, withNoise } from "../testing/paint";
import type { DetectedLine, DetectionContext, EdgeMap, Point, Quad, WorkImage } from "../types";
import { boxBlur } from "../workImage";
import { borderLines } from "./borderLines";
import { candidateQuads, quadDistance, quadSides, roughQuadShape } from "./candidates";
import { edgeMap, pixelNoise } from "./edges";
import { binFamily, houghAccumulator, houghLines, houghPeaks } from "./hough";
import { mulberry32 } from "../random";
import { intersectLines, measureLineSupport, reversedLine, runningSums, sameLine, supportFraction } from "./line";

const LIGHT = 230;
const DARK = 60;
const deg = (radians: number) => (radians * 180) / Math.PI;
const rad = (degrees: number) => (degrees * Math.PI) / 180;

/** The edge map the refinement uses: of the image smoothed with radius 1. */
const edgesOf = (image: WorkImage) => edgeMap(boxBlur(image, 1, 1));

function contextFor(image: WorkImage): DetectionContext {
  return { gray: image, noise: pixelNoise(image), pxPerMm: 2, background: LIGHT, frame: { top: 0, right: 0, bottom: 0, left: 0 }, blur: 0 };
}

/** An edge map with the given edge pixels, all with one gradient direction. */
function handMadeEdges(width: number, height: number, pixels: Point[], angleDeg: number): EdgeMap {
  const map: EdgeMap = {
    width,
    height,
    mag: new Float32Array(width * height),
    gx: new Float32Array(width * height),
    gy: new Float32Array(width * height),
    edge: new Uint8Array(width * height),
    threshold: 1.5,
    noise: 0,
  };
  for (const p of pixels) {
    const i = p.y * width + p.x;
    map.edge[i] = 1;
    map.mag[i] = 50;
    map.gx[i] = Math.cos(rad(angleDeg));
    map.gy[i] = Math.sin(rad(angleDeg));
  }
  return map;
}

/** A line with the given per-position support flags. */
function lineWithSupport(flags: number[], tMin: number): DetectedLine {
  return { nx: 0, ny: 1, c: 40, family: "h", votes: 100, border: false, support: runningSums(flags), tMin, polarity: 0.5 };
}

describe("pixelNoise and edgeMap", () => {
  it("estimates the standard deviation of the noise from the differences to the neighbours", () => {
    const flat = paint(400, 300, () => 128);
    expect(pixelNoise(flat)).toBe(0);
    expect(pixelNoise(withNoise(flat, 4))).toBeGreaterThan(3.6);
    expect(pixelNoise(withNoise(flat, 4))).toBeLessThan(4.4);
  });

  it("thins a straight step to one edge pixel a row, at the step, with the gradient pointing to the light", () => {
    const map = edgesOf(paint(120, 60, (x) => (x < 60.3 ? DARK : LIGHT)));
    for (let y = 2; y < 58; y++) {
      const row = Array.from(map.edge.subarray(y * 120, (y + 1) * 120));
      expect(row.reduce((a, b) => a + b, 0)).toBe(1);
      const x = row.indexOf(1);
      expect(Math.abs(x + 0.5 - 60.3)).toBeLessThanOrEqual(1);
      expect(map.gx[y * 120 + x]).toBeCloseTo(1, 6);
    }
    expect(map.threshold).toBe(1.5);
  });
});

describe("houghLines", () => {
  it("finds no line without edges; the border lines remain and make no candidate on their own", () => {
    const image = paint(300, 200, () => LIGHT);
    const map = edgesOf(image);
    expect(map.edge.every((e) => e === 0)).toBe(true);
    expect(houghLines(map, 30)).toEqual([]);
    const borders = borderLines(contextFor(image), 300, 200);
    expect(borders.map((l) => [l.family, l.border, l.votes])).toEqual([
      ["h", true, 0],
      ["h", true, 0],
      ["v", true, 0],
      ["v", true, 0],
    ]);
    expect(candidateQuads(borders, 300, 200)).toEqual([]);
  });

  it("fits a tilted edge to a tenth of a pixel and a twentieth of a degree", () => {
    const tilt = 1.5;
    const image = paint(400, 300, (x, y) => (y < 150 + (x - 200) * Math.tan(rad(tilt)) ? DARK : LIGHT));
    const lines = houghLines(edgesOf(withNoise(image, 2)), 30);
    expect(lines).toHaveLength(1);
    const [line] = lines as [DetectedLine];
    expect(line.family).toBe("h");
    expect(Math.abs(deg(Math.atan2(line.ny, line.nx)) - (90 + tilt))).toBeLessThan(0.05);
    expect(Math.abs((line.c - 200 * line.nx) / line.ny - 150)).toBeLessThan(0.1);
    // Dark above, light below: the gradient runs along the normal.
    expect(line.polarity).toBe(1);
    expect(supportFraction(line, line.tMin + 3, line.tMin + line.support.length - 4)).toBeGreaterThan(0.95);
  });

  it("takes two rows of edges one pixel apart for one line", () => {
    const pixels: Point[] = [];
    for (let x = 20; x < 280; x++) pixels.push({ x, y: 50 }, { x, y: 51 });
    expect(houghLines(handMadeEdges(300, 120, pixels, 90), 30)).toHaveLength(1);
  });

  it("gives a vertical edge voting near 0° and near 180° one peak", () => {
    // The gradient at 179.75° lies between the last bin and the first: both collect its votes.
    const pixels: Point[] = [];
    for (let y = 10; y < 190; y++) pixels.push({ x: 100, y });
    const peaks = houghPeaks(houghAccumulator(handMadeEdges(200, 200, pixels, 179.75)), 30);
    expect(peaks).toHaveLength(1);
    expect(peaks[0]?.bin).toBe(0);
  });

  // Votes are cast a bin at a time over voters grouped by gradient; they must add up to each edge
  // pixel voting on its own, wrapping round 180°, with none from the two pixels at the border.
  it("counts the same votes as each edge pixel casting its own, at every angle", () => {
    const width = 90;
    const height = 70;
    const random = mulberry32(57);
    const map = handMadeEdges(width, height, [], 0);
    const angles = [0, 179.75, 180, -180, -0.2, 90, 45, -135, 6.1];
    for (let i = 0; i < width * height; i++) {
      if (random() > 0.3) continue;
      const angle = i % 7 === 0 ? (angles[i % angles.length] as number) : 360 * random() - 180;
      map.edge[i] = 1;
      map.gx[i] = Math.cos(rad(angle));
      map.gy[i] = Math.sin(rad(angle));
    }
    const acc = houghAccumulator(map);
    const bins = 360;
    const steps = 2 * acc.u + 1;
    const expected = new Int32Array(bins * steps);
    for (let y = 2; y < height - 2; y++) {
      for (let x = 2; x < width - 2; x++) {
        const i = y * width + x;
        if (!map.edge[i]) continue;
        const angle = deg(Math.atan2(map.gy[i] as number, map.gx[i] as number));
        const centre = Math.round((((angle % 180) + 180) % 180) / 0.5) % bins;
        for (let k = -12; k <= 12; k++) {
          const bin = (centre + k + bins) % bins;
          const normal = rad(bin * 0.5);
          expected[bin * steps + acc.u + Math.round((x + 0.5) * Math.cos(normal) + (y + 0.5) * Math.sin(normal))]! += 1;
        }
      }
    }
    // Only bins a peak reads (a family's, and those within 4 of one) collect votes.
    const read = (bin: number) => [-4, -3, -2, -1, 0, 1, 2, 3, 4].some((d) => binFamily((bin + d + bins) % bins) !== null);
    let counted = 0;
    for (let bin = 0; bin < bins; bin++) {
      const row = acc.votes.subarray(bin * steps, (bin + 1) * steps);
      if (read(bin)) {
        expect(row).toEqual(expected.subarray(bin * steps, (bin + 1) * steps));
        counted += row.reduce((sum, v) => sum + v, 0);
      } else expect(row.every((v) => v === 0)).toBe(true);
    }
    expect(counted).toBeGreaterThan(10_000);
  });

  it("finds no line along a rule tilted by 45°", () => {
    const image = paint(300, 300, (x, y) => (Math.abs(x - y) / Math.SQRT2 < 1.5 ? DARK : LIGHT));
    const map = edgesOf(image);
    expect(map.edge.some((e) => e === 1)).toBe(true);
    expect(houghLines(map, 30)).toEqual([]);
  });
});

describe("line support", () => {
  const flags = [1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1];
  const line = lineWithSupport(flags, -4);

  it("counts the supported positions of a stretch, clamped to the line", () => {
    expect(supportFraction(line, -4, 9)).toBeCloseTo(7 / 13, 12);
    expect(supportFraction(line, -4, -2)).toBe(1);
    expect(supportFraction(line, -100, 100)).toBeCloseTo(7 / 200, 12);
    expect(supportFraction(line, 3, 3.5)).toBe(0);
  });

  it("keeps each position's support when the line is turned round", () => {
    const turned = reversedLine(line);
    expect([turned.nx, turned.ny, turned.c, turned.polarity]).toEqual([-0, -1, -40, -0.5]);
    expect(turned.tMin).toBe(-8);
    for (let t = -4; t <= 8; t++) expect(supportFraction(turned, -t, -t + 1)).toBe(supportFraction(line, t, t + 1));
    expect(supportFraction(turned, -8, 4)).toBe(supportFraction(line, -4, 8));
  });

  it("measures support and polarity along an edge, and none beside it", () => {
    const image = paint(200, 100, (_, y) => (y < 40 ? DARK : LIGHT));
    const map = edgesOf(image);
    const along = measureLineSupport(map, { nx: 0, ny: 1, c: 40 });
    // Positions −199 … 0; the outer two columns have no gradient.
    expect(along.tMin).toBe(-199);
    expect(supportFraction({ ...along }, -197, -2)).toBe(1);
    expect(along.polarity).toBe(1);
    expect(measureLineSupport(map, { nx: 0, ny: 1, c: 45 }).support.at(-1)).toBe(0);
  });
});

describe("sameLine and intersectLines", () => {
  const at = (angleDeg: number, c: number) => ({ nx: Math.cos(rad(angleDeg)), ny: Math.sin(rad(angleDeg)), c });

  it.each([
    ["1 px apart", at(90, 50), at(90, 51), true],
    ["2 px apart", at(90, 50), at(90, 52), false],
    ["turned round", at(90, 50), at(270, -50), true],
    ["turned round, 1 px apart", at(90, 50), at(270, -51), true],
    ["turned round, 2 px apart", at(90, 50), at(270, -48), false],
    ["0.4° apart through the centre", at(90, 50), { ...at(90.4, 0), c: 100 * Math.cos(rad(90.4)) + 50 * Math.sin(rad(90.4)) }, true],
    ["0.6° apart", at(90, 50), at(90.6, 50), false],
  ])("%s", (_, a, b, same) => {
    expect(sameLine(a, b, 200, 100)).toBe(same);
  });

  it("meets perpendicular lines and not parallel ones", () => {
    const p = intersectLines(at(90, 40), at(0, 70));
    expect(p?.x).toBeCloseTo(70, 9);
    expect(p?.y).toBeCloseTo(40, 9);
    expect(intersectLines(at(90, 40), at(90, 80))).toBeNull();
    expect(intersectLines(at(90, 40), at(270, 80))).toBeNull();
  });
});

describe("roughQuadShape", () => {
  const L = 1000;
  const rectangle = (w: number, h: number): Quad => [
    { x: 100, y: 100 },
    { x: 100 + w, y: 100 },
    { x: 100 + w, y: 100 + h },
    { x: 100, y: 100 + h },
  ];
  /** A parallelogram whose top-left corner has the angle, sides 300 and 120 long. */
  const slanted = (angleDeg: number): Quad => {
    const d = { x: 120 * Math.cos(rad(angleDeg)), y: 120 * Math.sin(rad(angleDeg)) };
    return [
      { x: 100, y: 100 },
      { x: 400, y: 100 },
      { x: 400 + d.x, y: 100 + d.y },
      { x: 100 + d.x, y: 100 + d.y },
    ];
  };

  it.each([
    ["corner angles 50° and 130°", slanted(50.001), true],
    ["corner angles 49.9° and 130.1°", slanted(49.9), false],
    ["corner angles 130° and 50°", slanted(129.999), true],
    ["width / height 1.3", rectangle(260, 200), true],
    ["width / height 1.29", rectangle(258, 200), false],
    ["width / height 3.5", rectangle(350, 100), true],
    ["width / height 3.51", rectangle(351, 100), false],
    ["0.12 × L wide", rectangle(120, 45), true],
    ["narrower", rectangle(119.9, 45), false],
    ["0.04 × L high", rectangle(130, 40), true],
    ["lower", rectangle(130, 39.9), false],
    ["turning anticlockwise", [...rectangle(300, 120)].reverse() as Quad, false],
  ])("%s", (_, quad, ok) => {
    expect(roughQuadShape(quad, L)).toBe(ok);
  });

  it("measures the mean sides and the largest corner distance", () => {
    const quad = rectangle(300, 120);
    expect(quadSides(quad)).toEqual({ w: 300, h: 120 });
    const moved = quad.map((p, k) => (k === 2 ? { x: p.x + 3, y: p.y + 4 } : p)) as Quad;
    expect(quadDistance(quad, moved)).toBe(5);
  });
});

describe("candidateQuads", () => {
  // A sheet of paper turned by 2°, darker than the lid around it, with a printed rule inside.
  const truth: Quad = (() => {
    const a = rad(2);
    const corner = (u: number, v: number): Point => ({ x: 210 + u * Math.cos(a) - v * Math.sin(a), y: 130 + u * Math.sin(a) + v * Math.cos(a) });
    return [corner(-150, -70), corner(150, -70), corner(150, 70), corner(-150, 70)];
  })();
  const image = withNoise(
    paint(420, 260, (x, y) => (insideQuad(truth, x, y) ? 200 : LIGHT)),
    1.5,
  );
  const map = edgesOf(image);
  const lines = [...houghLines(map, 30), ...borderLines(contextFor(image), 420, 260)];
  const candidates = candidateQuads(lines, 420, 260);

  it("ranks the sheet's outline first, to within a pixel at every corner", () => {
    expect(candidates.length).toBeGreaterThan(0);
    expect(quadDistance(candidates[0]!.quad, truth)).toBeLessThan(1);
    expect(candidates[0]!.quick).toBeGreaterThan(1);
    expect(candidates[0]!.lines.every((l) => !l.border)).toBe(true);
  });

  it("orients the lines: top and bottom normals point down, left and right ones to the right", () => {
    for (const { lines: [top, right, bottom, left] } of candidates) {
      expect(Math.min(top.ny, bottom.ny)).toBeGreaterThan(0);
      expect(Math.min(left.nx, right.nx)).toBeGreaterThan(0);
    }
  });

  it("keeps candidates apart and ranked by the quick score", () => {
    const apart = Math.max(2, 0.004 * 420);
    candidates.forEach((a, i) => {
      if (i > 0) expect(a.quick).toBeLessThanOrEqual(candidates[i - 1]!.quick);
      for (const b of candidates.slice(i + 1)) expect(quadDistance(a.quad, b.quad)).toBeGreaterThanOrEqual(apart);
    });
    expect(candidateQuads(lines, 420, 260, 3)).toEqual(candidates.slice(0, 3));
  });
});
