import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { DetectionResult, Quad } from "../detect";
import { buildCornerCheck, doubtfulCorners, startQuad } from "./cornerCheck";
import { moveSide, snapPoint } from "./cornerGeometry";
import { readImageDpi } from "./imageDpi";
import { MAX_PICTURE_PIXELS, MAX_PICTURE_SIDE, pictureSizeProblem, pictureTypeOf, readPixelSize } from "./pictureFile";
import { PictureTooLargeError, UnsupportedPictureError, type Raster } from "./raster";
import { pictureReadFailureText } from "./readFailureText";
import { downscaleSize, mmPerPxForA4, storedScanSize, straightenedSize } from "./sizes";
import { exif, jfif, jpeg, png, pngChunk, phys, sof } from "./testing/headers";

describe("readImageDpi", () => {
  it.each([
    ["PNG pHYs 11811 px/m", png(10, 10, [phys(11811, 11811, 1)]), { dpiX: 300, dpiY: 300 }],
    ["PNG pHYs unit 0", png(10, 10, [phys(11811, 11811, 0)]), null],
    ["PNG pHYs after IDAT", png(10, 10, [pngChunk("IDAT", [1, 2, 3]), phys(11811, 11811, 1)]), null],
    ["PNG pHYs cut short", png(10, 10, [pngChunk("pHYs", [0, 0, 46, 35])]), null],
    ["JFIF 72 dpi beside EXIF 300", jpeg(jfif(1, 72, 72), exif([300, 1], [300, 1])), { dpiX: 72, dpiY: 72 }],
    ["JFIF 118 dots/cm", jpeg(jfif(2, 118, 118)), { dpiX: 299.72, dpiY: 299.72 }],
    ["EXIF alone, inches by default", jpeg(exif([300, 1], [300, 1])), { dpiX: 300, dpiY: 300 }],
    ["EXIF in centimetres", jpeg(exif([118, 1], [118, 1], 3)), { dpiX: 299.72, dpiY: 299.72 }],
    ["EXIF denominator 0", jpeg(exif([300, 0], [300, 1])), null],
    ["EXIF unknown unit", jpeg(exif([300, 1], [300, 1], 1)), null],
    ["a GIF", new Uint8Array([...new TextEncoder().encode("GIF89a"), 1, 0, 1, 0]), null],
  ])("%s", (_name, bytes, expected) => {
    expect(readImageDpi(bytes)).toEqual(expected);
  });

  it("never throws on cut or mutated headers", () => {
    const seeds = [png(10, 10, [phys(11811, 11811, 1)]), jpeg(jfif(1, 72, 72), exif([300, 1], [300, 1], 2), sof(20, 10))];
    fc.assert(
      fc.property(
        fc.constantFrom(...seeds),
        fc.nat(),
        fc.array(fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 })), { maxLength: 8 }),
        (seed, cut, changes) => {
          const bytes = seed.slice(0, (cut % seed.length) + 1);
          for (const [at, value] of changes) bytes[at % bytes.length] = value;
          expect(() => readImageDpi(bytes)).not.toThrow();
          expect(() => pictureTypeOf(bytes)).not.toThrow();
          expect(() => readPixelSize(bytes, "jpeg")).not.toThrow();
        },
      ),
    );
  });
});

describe("the picture's type and size, read before decoding", () => {
  it.each([
    ["%PDF- at the start", new TextEncoder().encode("%PDF-1.7\n"), "pdf"],
    ["%PDF- after some junk", new Uint8Array([...new Array(600).fill(32), ...new TextEncoder().encode("%PDF-1.4")]), "pdf"],
    ["%PDF- past 1024 bytes", new Uint8Array([...new Array(1024).fill(32), ...new TextEncoder().encode("%PDF-1.4")]), null],
    ["a PNG", png(1, 1), "png"],
    ["a JPEG", jpeg(sof(1, 1)), "jpeg"],
    ["a GIF", new TextEncoder().encode("GIF89a\u0001\u0000"), null],
  ])("%s", (_name, bytes, type) => {
    expect(pictureTypeOf(bytes)).toBe(type);
  });

  it("refuses an IHDR of 20000 × 20000 and a frame 16385 wide, accepts a large scan", () => {
    const huge = readPixelSize(png(20000, 20000), "png")!;
    expect(huge).toEqual({ width: 20000, height: 20000 });
    expect(pictureSizeProblem(huge)).toEqual(huge);
    const wide = readPixelSize(jpeg(jfif(1, 72, 72), sof(16385, 10)), "jpeg")!;
    expect(wide).toEqual({ width: 16385, height: 10 });
    expect(pictureSizeProblem(wide)).not.toBeNull();
    expect(pictureSizeProblem({ width: 10000, height: 5001 })).not.toBeNull(); // over 50 million pixels
    expect(pictureSizeProblem({ width: 16384, height: 3000 })).toBeNull();
  });
});

describe("derived sizes", () => {
  it("a 3000 × 2000 picture gets a 1400 × 933 display copy", () => {
    const copy = downscaleSize(3000, 2000);
    expect([copy.width, copy.height]).toEqual([1400, 933]);
    expect(copy.scale).toBeCloseTo(0.46667, 5);
    expect(downscaleSize(1400, 900)).toEqual({ width: 1400, height: 900, scale: 1 });
  });

  it.each([
    [175, 82, 1400, 656],
    [400, 180, 2400, 1080],
  ])("a template %i × %i mm stores a scan %i × %i px", (w, h, pw, ph) => {
    expect(storedScanSize(w, h)).toEqual({ width: pw, height: ph });
  });

  it("mmPerPxForA4 takes the mean of both sides and refuses an empty picture", () => {
    expect(mmPerPxForA4(1654, 2339)).toBeCloseTo((210 / 1654 + 297 / 2339) / 2, 10);
    expect(() => mmPerPxForA4(0, 10)).toThrow("mmPerPxForA4: size must be > 0");
  });

  it("keeps the preview finite and at most four times as high as wide", () => {
    const collapsed: Quad = [
      { x: 0, y: 0 },
      { x: 1, y: 0 },
      { x: 1, y: 3000 },
      { x: 0, y: 3000 },
    ];
    expect(straightenedSize(collapsed, 336)).toEqual({ width: 336, height: 1344 });
    const flat: Quad = [
      { x: 0, y: 0 },
      { x: 3000, y: 0 },
      { x: 3000, y: 0 },
      { x: 0, y: 0 },
    ];
    expect(straightenedSize(flat, 336)).toBeNull();
    const cheque: Quad = [
      { x: 0, y: 0 },
      { x: 1750, y: 0 },
      { x: 1750, y: 820 },
      { x: 0, y: 820 },
    ];
    expect(straightenedSize(cheque, 336)).toEqual({ width: 336, height: 157 });
  });
});

describe("the corner check from a detection", () => {
  const quad: Quad = [
    { x: 10, y: 12 },
    { x: 90, y: 11 },
    { x: 91, y: 50 },
    { x: 9, y: 52 },
  ];
  const result = (over: Partial<DetectionResult>): DetectionResult => ({
    quad,
    confidence: 0.9,
    method: "lines",
    angleDeg: 0,
    unsure: false,
    reasons: [],
    doubtful: [2],
    edges: [{ a: quad[0], b: quad[1] }],
    corners: [...quad],
    ...over,
  });
  const whole = [
    { x: 0, y: 0 },
    { x: 100, y: 0 },
    { x: 100, y: 60 },
    { x: 0, y: 60 },
  ];

  it.each([
    ["no result", null, whole, [0, 1, 2, 3], "failed"],
    ["a fallback method", result({ method: "fallback-extent" }), whole, [0, 1, 2, 3], "failed"],
    ["an unsure result", result({ unsure: true, reasons: ["one-bit"] }), quad, [2], "unsure"],
    ["a sure result", result({}), quad, [], "sure"],
  ] as const)("%s", (_name, detection, start, doubtful, outcome) => {
    expect(startQuad(detection, 100, 60)).toEqual(start);
    expect(doubtfulCorners(detection)).toEqual(doubtful);
    const raster: Raster = { image: { width: 100, height: 60, data: new Uint8ClampedArray(0) }, mmPerPx: null, scaleSource: null, kind: "image" };
    const check = buildCornerCheck(raster, detection);
    expect(check.outcome).toBe(outcome);
    expect(check.targets.corners.length === 0).toBe(outcome === "failed");
    expect(check.oneBit).toBe(outcome === "unsure");
  });
});

describe("corner editor geometry", () => {
  const corners = [
    { x: 100, y: 100 },
    { x: 104, y: 100 },
  ];
  const edges = [{ a: { x: 0, y: 200 }, b: { x: 300, y: 200 } }];

  it.each([
    ["to the nearer corner", { x: 103, y: 101 }, { x: 104, y: 100 }],
    ["to the later corner at equal distance", { x: 102, y: 100 }, { x: 104, y: 100 }],
    ["to an edge's nearest point", { x: 150, y: 208 }, { x: 150, y: 200 }],
    ["to an edge past its end within the radius", { x: 310, y: 205 }, { x: 310, y: 200 }],
    ["not beyond the segment and radius", { x: 320, y: 205 }, { x: 320, y: 205 }],
    ["not from farther than the radius", { x: 150, y: 213 }, { x: 150, y: 213 }],
  ])("snaps %s", (_name, point, expected) => {
    expect(snapPoint(point, corners, edges, 12).point).toEqual(expected);
  });

  const square: Quad = [
    { x: 100, y: 100 },
    { x: 300, y: 100 },
    { x: 300, y: 200 },
    { x: 100, y: 200 },
  ];

  it("moves a side along its normal only, its corners staying on the neighbouring sides", () => {
    const moved = moveSide(square, 0, { x: 40, y: -10 }, 1000, 1000);
    expect(moved[0]).toEqual({ x: 100, y: 90 });
    expect(moved[1]).toEqual({ x: 300, y: 90 });
    expect(moved[2]).toEqual(square[2]);
    const slanted: Quad = [square[0], square[1], square[2], { x: 80, y: 200 }];
    const left = moveSide(slanted, 0, { x: 0, y: 50 }, 1000, 1000);
    expect(left[0].x).toBeCloseTo(90, 6); // along the slanted left side
    expect(left[0].y).toBeCloseTo(150, 6);
  });

  it("clamps a moved side into the picture", () => {
    const moved = moveSide(square, 1, { x: 900, y: 0 }, 400, 300);
    expect(moved[1].x).toBe(400);
    expect(moved[2].x).toBe(400);
  });
});

describe("pictureReadFailureText", () => {
  const echo = (key: string, values?: Record<string, unknown>) => (values ? `${key} ${JSON.stringify(values)}` : key);
  it.each([
    ["a type no loader reads", new UnsupportedPictureError(), "common:scanPicture.unsupported"],
    [
      "a picture past the pixel limits",
      new PictureTooLargeError({ width: 20000, height: 100 }),
      `common:scanPicture.readFailed ${JSON.stringify({ message: `common:scanPicture.tooLarge ${JSON.stringify({ width: 20000, height: 100, side: MAX_PICTURE_SIDE, megapixels: MAX_PICTURE_PIXELS / 1e6 })}` })}`,
    ],
    ["a failed decode", new Error("bad PNG"), 'common:scanPicture.readFailed {"message":"bad PNG"}'],
    ["a thrown text", "no access", 'common:scanPicture.readFailed {"message":"no access"}'],
  ])("%s", (_, failure, text) => {
    expect(pictureReadFailureText(echo, failure)).toBe(text);
  });
});
