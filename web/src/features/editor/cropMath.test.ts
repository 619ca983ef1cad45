import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { clampView, cropOfView, initialView, type PictureSize } from "./cropMath";

const FRAME = 320;

describe("crop of the frame", () => {
  it("shows the middle square of a wide picture at zoom 1", () => {
    const crop = cropOfView(FRAME, { width: 1000, height: 500 }, { zoom: 1, offsetX: 0, offsetY: 0 });
    expect(crop).toEqual({ x: 0.25, y: 0, w: 0.5, h: 1 });
  });

  it("keeps the picture over the frame however far it is moved", () => {
    const picture = { width: 1000, height: 500 };
    expect(clampView(FRAME, picture, { zoom: 1, offsetX: 999, offsetY: -50 })).toEqual({ zoom: 1, offsetX: 160, offsetY: 0 });
    expect(cropOfView(FRAME, picture, { zoom: 1, offsetX: 160, offsetY: 0 })).toMatchObject({ x: 0, y: 0 });
  });

  it("opens on the whole picture without a crop", () => {
    expect(initialView(FRAME, { width: 800, height: 600 }, null)).toEqual({ zoom: 1, offsetX: 0, offsetY: 0 });
  });

  it("reopens any crop on the same square at the zoom that fills the frame with it", () => {
    const pictures = fc.record({ width: fc.integer({ min: 40, max: 4000 }), height: fc.integer({ min: 40, max: 4000 }) });
    fc.assert(
      fc.property(pictures, fc.double({ min: 1, max: 4, noNaN: true }), fc.double({ min: -1, max: 1, noNaN: true }), fc.double({ min: -1, max: 1, noNaN: true }), (picture: PictureSize, zoom, fx, fy) => {
        // Offsets anywhere within what the picture allows at that zoom.
        const view = clampView(FRAME, picture, { zoom, offsetX: fx * 1e6, offsetY: fy * 1e6 });
        const crop = cropOfView(FRAME, picture, view);
        const reopened = initialView(FRAME, picture, crop);
        expect(reopened.zoom).toBeCloseTo(view.zoom, 6);
        const again = cropOfView(FRAME, picture, reopened);
        for (const key of ["x", "y", "w", "h"] as const) expect(again[key]).toBeCloseTo(crop[key], 6);
      }),
    );
  });
});
