import { describe, expect, it } from "vitest";
import type { Point, Quad } from "../detect";
import { applyHomography, DEGENERATE_QUAD, homography } from "./homography";
import { warpQuad } from "./warpQuad";

const rect = (w: number, h: number): Quad => [
  { x: 0, y: 0 },
  { x: w, y: 0 },
  { x: w, y: h },
  { x: 0, y: h },
];

/** A picture of seeded bytes in every channel, alpha included. */
function noisePicture(width: number, height: number, seed = 7) {
  const data = new Uint8ClampedArray(width * height * 4);
  let s = seed;
  for (let i = 0; i < data.length; i++) {
    s = (Math.imul(s, 1103515245) + 12345) >>> 0;
    data[i] = s >>> 24;
  }
  return { width, height, data };
}

const pixelAt = (p: { width: number; data: Uint8ClampedArray }, x: number, y: number) => [...p.data.subarray((y * p.width + x) * 4, (y * p.width + x) * 4 + 4)];

describe("homography", () => {
  const photo: Quad = [
    { x: 312.25, y: 188.5 },
    { x: 2391.75, y: 262.125 },
    { x: 2466.5, y: 1307.75 },
    { x: 207.0625, y: 1166.25 },
  ];
  it.each([
    ["the output rectangle onto a photographed cheque", rect(1400, 656), photo],
    ["a photographed cheque back onto its rectangle", photo, rect(1400, 656)],
    ["a unit square onto a tilted rectangle", rect(1, 1), [{ x: 10, y: 20 }, { x: 30, y: 22 }, { x: 29, y: 32 }, { x: 9, y: 30 }] as Quad],
    ["a picture onto itself", rect(4961, 7016), rect(4961, 7016)],
  ])("maps each corner of %s within 1e-6 px", (_name, from, to) => {
    const m = homography(from, to);
    expect(m[8]).toBe(1);
    from.forEach((p, k) => {
      const q = applyHomography(m, p.x, p.y);
      expect(Math.abs(q.x - to[k]!.x)).toBeLessThan(1e-6);
      expect(Math.abs(q.y - to[k]!.y)).toBeLessThan(1e-6);
    });
  });

  const same: Point = { x: 40.5, y: 17 };
  it.each([
    ["top-right on bottom-right", [{ x: 3, y: 4 }, { x: 1987.3, y: 512.9 }, { x: 1987.3, y: 512.9 }, { x: 101.1, y: 1302.6 }] as Quad],
    ["four equal corners", [same, same, same, same] as Quad],
    ["a corner that is not a number", [{ x: 0, y: 0 }, { x: Number.NaN, y: 0 }, { x: 10, y: 10 }, { x: 0, y: 10 }] as Quad],
  ])("refuses %s, and so does straightening", (_name, quad) => {
    expect(() => homography(rect(1400, 656), quad)).toThrow(DEGENERATE_QUAD);
    expect(() => warpQuad(noisePicture(8, 8), quad, 1400, 656)).toThrow(DEGENERATE_QUAD);
  });
});

describe("warpQuad", () => {
  it("reproduces a picture byte for byte from its own corners at its own size", () => {
    for (const [w, h] of [
      [37, 23],
      [1, 1],
      [640, 3],
    ] as const) {
      const picture = noisePicture(w, h, w * h);
      const out = warpQuad(picture, rect(w, h), w, h);
      expect([out.width, out.height]).toEqual([w, h]);
      expect(out.data).toEqual(picture.data);
    }
  });

  it("fills what lies beyond the picture with opaque white, exactly", () => {
    // A 100 dpi page of one colour; the quad reaches 5 mm (about 20 px) past its left and top edges.
    const pxPerMm = 100 / 25.4;
    const page = { width: 827, height: 1169, data: new Uint8ClampedArray(827 * 1169 * 4) };
    for (let i = 0; i < page.data.length; i += 4) page.data.set([10, 20, 30, 40], i);
    const reach = 5 * pxPerMm;
    const quad: Quad = [
      { x: -reach, y: -reach },
      { x: 175 * pxPerMm - reach, y: -reach },
      { x: 175 * pxPerMm - reach, y: 82 * pxPerMm - reach },
      { x: -reach, y: 82 * pxPerMm - reach },
    ];
    const out = warpQuad(page, quad, 1400, 656);
    // 8 output px a millimetre: the first 40 columns and rows lie past the page, bar the half pixel
    // of the picture's own edge.
    for (const [x, y] of [
      [0, 0],
      [38, 300],
      [700, 38],
      [1399, 0],
      [0, 655],
    ]) {
      expect(pixelAt(out, x!, y!)).toEqual([255, 255, 255, 255]);
    }
    for (const [x, y] of [
      [42, 42],
      [700, 300],
      [1399, 655],
    ]) {
      expect(pixelAt(out, x!, y!)).toEqual([10, 20, 30, 40]);
    }
  });

  it("rounds halves to even", () => {
    // Two pixels side by side, sampled exactly halfway between them.
    const cases = [
      [0, 1, 0],
      [1, 2, 2],
      [2, 3, 2],
      [254, 255, 254],
    ] as const;
    for (const [left, right, expected] of cases) {
      const data = new Uint8ClampedArray([left, left, left, left, right, right, right, right]);
      const out = warpQuad({ width: 2, height: 1, data }, [{ x: 0.5, y: 0 }, { x: 1.5, y: 0 }, { x: 1.5, y: 1 }, { x: 0.5, y: 1 }], 1, 1);
      expect([...out.data]).toEqual([expected, expected, expected, expected]);
    }
  });

  it("takes the output size rounded, at least one pixel a side", () => {
    const picture = noisePicture(10, 10);
    expect(warpQuad(picture, rect(10, 10), 4.4, 0.2)).toMatchObject({ width: 4, height: 1 });
    expect(warpQuad(picture, rect(10, 10), 5.6, -3)).toMatchObject({ width: 6, height: 1 });
  });

  it.each([
    ["a picture without pixels", { width: 0, height: 5, data: new Uint8ClampedArray(0) }, 10, 10, /pixels are missing/],
    ["a picture shorter than its size", { width: 4, height: 4, data: new Uint8ClampedArray(60) }, 10, 10, /pixels are missing/],
    ["an output width that is not a number", noisePicture(4, 4), Number.NaN, 10, /output width/],
    ["an infinite output height", noisePicture(4, 4), 10, Number.POSITIVE_INFINITY, /output height/],
  ])("refuses %s", (_name, picture, width, height, message) => {
    expect(() => warpQuad(picture, rect(4, 4), width, height)).toThrow(message);
  });
});
