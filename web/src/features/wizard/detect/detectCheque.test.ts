import { describe, expect, it } from "vitest";
import { detectCheque, reductionFactor } from "./detectCheque";
import { asPicture, cornerErrorMm, makeScan, scanOptions, type ScanClassName } from "./testing/scanHarness";
import type { Picture } from "./types";

const ALL_CORNERS = [0, 1, 2, 3];

/** White paper with a grey rectangle of paper on it, drawn straight into the pixels. */
function plainPicture(width: number, height: number, rect: { x0: number; y0: number; x1: number; y1: number }): Picture {
  const data = new Uint8ClampedArray(width * height * 4).fill(248);
  for (let y = rect.y0; y < rect.y1; y++) data.fill(215, (y * width + rect.x0) * 4, (y * width + rect.x1) * 4);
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

  it("works on a 5000 × 7000 picture at factor 4 and answers in full-size pixels", () => {
    const rect = { x0: 1003, y0: 2001, x1: 3070, y1: 2970 };
    const result = detectCheque(plainPicture(5000, 7000, rect));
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

describe("detectCheque: synthetic scans", () => {
  it.each([
    ["white-lid", 1],
    ["white-lid", 2],
    ["white-lid", 3],
    ["dark-lid", 1],
    ["dark-lid", 2],
    ["glass-corner", 1],
    ["frame-shadow", 1],
    ["frame-shadow", 2],
  ] as [ScanClassName, number][])("finds every corner of a %s scan (seed %d) within 1.5 mm", (kind, seed) => {
    const scan = makeScan(kind, { seed, dpi: 150 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThan(1.5);
    expect(result?.unsure).toBe(false);
  });

  it("reads the tilt of a cheque turned by ±3° on a white lid", () => {
    for (const tiltDeg of [3, -3]) {
      const scan = makeScan("white-lid", { seed: 5, dpi: 100, tiltDeg });
      const result = detectCheque(asPicture(scan), scanOptions(scan));
      expect(Math.abs((result?.angleDeg ?? 99) - tiltDeg)).toBeLessThan(0.1);
      expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThan(1.5);
    }
  });

  it("puts a cheque in the lower left corner of the glass on the picture's border", () => {
    const scan = makeScan("glass-corner", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    const [tl, , br, bl] = result?.quad ?? [];
    expect(result?.method).toBe("corner:bottom-left");
    // The nearer corner of each of those sides lies on the border.
    expect(Math.min(tl?.x ?? 1, bl?.x ?? 1)).toBe(0);
    expect(Math.max(bl?.y ?? 0, br?.y ?? 0)).toBe(scan.height);
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThan(1.5);
  });

  it("takes a picture of the cheque alone as the whole picture", () => {
    const scan = makeScan("cheque-alone", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result).toMatchObject({ method: "full-image", confidence: 0.4, angleDeg: 0, unsure: false });
    expect(result?.quad).toEqual(scan.corners);
  });

  it("answers a blank page with the inset", () => {
    const scan = makeScan("blank", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result).toMatchObject({ method: "fallback:inset", confidence: 0.05, unsure: true, reasons: ["not-found"], doubtful: ALL_CORNERS });
  });

  it.each([
    [1, "guess:print"],
    [3, "floating+extended"],
  ])("says why it is unsure of a one-bit scan on a white lid (seed %d, %s)", (seed, method) => {
    const scan = makeScan("one-bit-white", { seed, dpi: 150 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.method).toBe(method);
    expect(result?.unsure).toBe(true);
    expect(result?.reasons.at(-1)).toBe("one-bit");
    expect(result?.doubtful).toEqual(ALL_CORNERS);
  });

  it("does not blame the one-bit storage when the lid is dark", () => {
    const scan = makeScan("one-bit-dark", { dpi: 100 });
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.reasons).not.toContain("one-bit");
  });

  it("keeps a 245 × 100 mm cheque's rectangle and takes 0.6 off its confidence for the size alone", () => {
    // On an A4 page lying on its side the scale guessed without one is the true scale, so the only
    // difference the given scale makes is the size penalty.
    const scan = makeScan("white-lid", { seed: 2, dpi: 100, chequeMm: { width: 245, height: 100 }, pageMm: { width: 297, height: 210 } });
    const withScale = detectCheque(asPicture(scan), scanOptions(scan));
    const without = detectCheque(asPicture(scan));
    expect(withScale?.method).toBe("floating");
    expect(cornerErrorMm(scan, withScale?.quad ?? [])).toBeLessThan(1.5);
    expect(withScale?.confidence).toBe(Math.round((without?.confidence ?? 0) * 0.6 * 100) / 100);
  });

  it.each(["salt-pepper", "photo"] as ScanClassName[])("gives the same result twice for a %s picture", (kind) => {
    const scan = makeScan(kind, { dpi: 100, photoSize: { width: 1000, height: 750 } });
    const picture = asPicture(scan);
    expect(detectCheque(picture, scanOptions(scan))).toEqual(detectCheque(picture, scanOptions(scan)));
  });
});
