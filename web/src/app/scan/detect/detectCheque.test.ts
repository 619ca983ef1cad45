import { describe, expect, it } from "vitest";
import { detectCheque, reductionFactor } from "./detectCheque";
import type { Picture } from "./types";

const ALL_CORNERS = [0, 1, 2, 3];

/** White paper with a grey rectangle of paper on it, drawn straight into the pixels. */
function plainPicture(width: number, height: number, rect: { x0: number; y0: number; x1: number; y1: number }): Picture {
  const data = new Uint8ClampedArray(width * height * 4).fill(248);
  for (let y = rect.y0; y < rect.y1; y++) data.fill(215, (y * width + rect.x0) * 4, (y * width + rect.x1) * 4);
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return { width, height, data };
}

describe("detectCheque: the picture itself", () => {
  it.each([
    ["no width", { width: 0, height: 10, data: new Uint8Array(0) }],
    ["data shorter than the size", { width: 10, height: 10, data: new Uint8Array(399) }],
  ])("gives none for %s", (_, picture) => {
    expect(detectCheque(picture)).toBeNull();
  });

  it("answers a picture 10 pixels wide with the inset, unsure, not found", () => {
    const result = detectCheque(plainPicture(10, 400, { x0: 2, y0: 100, x1: 8, y1: 200 }));
    expect(result).toEqual({
      quad: [
        { x: 1, y: 40 },
        { x: 9, y: 40 },
        { x: 9, y: 360 },
        { x: 1, y: 360 },
      ],
      confidence: 0.05,
      method: "fallback:inset",
      angleDeg: 0,
      unsure: true,
      reasons: ["not-found"],
      doubtful: ALL_CORNERS,
      edges: [],
      corners: [],
    });
  });

  it.each([
    [2000, 1000, 1],
    [2001, 1000, 2],
    [2480, 3508, 2],
    [5000, 7000, 4],
  ])("reduces %d × %d by %d", (width, height, factor) => {
    expect(reductionFactor(width, height)).toBe(factor);
  });

  it("works on a picture reduced by 4 and answers in full-size pixels", () => {
    const rect = { x0: 2003, y0: 301, x1: 4070, y1: 1270 };
    const result = detectCheque(plainPicture(6400, 1600, rect));
    expect(result?.method).toBe("floating");
    const truth = [
      { x: rect.x0, y: rect.y0 },
      { x: rect.x1, y: rect.y0 },
      { x: rect.x1, y: rect.y1 },
      { x: rect.x0, y: rect.y1 },
    ];
    result?.quad.forEach((corner, k) => {
      expect(Math.abs(corner.x - (truth[k]?.x ?? 0))).toBeLessThan(4);
      expect(Math.abs(corner.y - (truth[k]?.y ?? 0))).toBeLessThan(4);
    });
    // Snap targets come back in full-size pixels too.
    expect(result?.corners[0]?.x).toBeCloseTo(result?.quad[0].x ?? 0, 6);
  });

  it("ignores a scale that makes the picture 1000 mm long", () => {
    const picture = plainPicture(1000, 700, { x0: 100, y0: 200, x1: 800, y1: 530 });
    expect(detectCheque(picture, { mmPerPx: 1 })).toEqual(detectCheque(picture));
  });
});
