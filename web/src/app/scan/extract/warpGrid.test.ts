// Straightening a known grid: a cheque printed with a cross every 10 mm, placed on a 300 dpi page by
// a tilt and a perspective, comes back with every cross where the cheque's millimetres say.
import { expect, it } from "vitest";
import type { Quad } from "../detect";
import { apply, invert, projectiveFromPoints } from "../detect/testing/projective";
import { warpQuad } from "./warpQuad";

const CHEQUE = { width: 175, height: 82 };
const PX_PER_MM = 300 / 25.4;
/** Cross arms reach 1.5 mm from the centre and are 0.4 mm thick. */
const ARM = 1.5;
const HALF_THICK = 0.2;
const CROSSES = { columns: 17, rows: 8 };

/** Ink cover at cheque millimetres (u, v): 1 on a cross, 0 on paper. */
function onCross(u: number, v: number): boolean {
  const i = Math.round(u / 10);
  const j = Math.round(v / 10);
  if (i < 1 || i > CROSSES.columns || j < 1 || j > CROSSES.rows) return false;
  const du = Math.abs(u - 10 * i);
  const dv = Math.abs(v - 10 * j);
  return (du <= ARM && dv <= HALF_THICK) || (dv <= ARM && du <= HALF_THICK);
}

/**
 * The part of the page around the cheque, as a scan cropped to it would hold: white, the cheque's
 * crosses in black, 4 × 4 supersampled near each cross, no noise. Corners are in page pixels; the
 * picture's pixels start at `origin`.
 */
function gridScan(corners: Quad) {
  const toPage = projectiveFromPoints(
    [
      { x: 0, y: 0 },
      { x: CHEQUE.width, y: 0 },
      { x: CHEQUE.width, y: CHEQUE.height },
      { x: 0, y: CHEQUE.height },
    ],
    corners,
  );
  const toCheque = invert(toPage);
  const margin = 12;
  const origin = { x: Math.floor(Math.min(...corners.map((c) => c.x))) - margin, y: Math.floor(Math.min(...corners.map((c) => c.y))) - margin };
  const width = Math.ceil(Math.max(...corners.map((c) => c.x))) + margin - origin.x;
  const height = Math.ceil(Math.max(...corners.map((c) => c.y))) + margin - origin.y;
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const c = apply(toCheque, origin.x + x + 0.5, origin.y + y + 0.5);
      const du = Math.abs(c.x - 10 * Math.round(c.x / 10));
      const dv = Math.abs(c.y - 10 * Math.round(c.y / 10));
      if (du > ARM + 0.2 || dv > ARM + 0.2) continue;
      let ink = 0;
      for (let j = 0; j < 4; j++) {
        for (let i = 0; i < 4; i++) {
          const s = apply(toCheque, origin.x + x + (i + 0.5) / 4, origin.y + y + (j + 0.5) / 4);
          if (onCross(s.x, s.y)) ink += 1 / 16;
        }
      }
      const grey = 255 * (1 - ink);
      const p = (y * width + x) * 4;
      data[p] = grey;
      data[p + 1] = grey;
      data[p + 2] = grey;
    }
  }
  return { picture: { width, height, data }, origin };
}

it("puts every cross of a tilted, foreshortened cheque within half a pixel of its place", () => {
  // Tilted by 2.5°, then its far (top) side drawn in by 2 % as a camera slightly below would.
  const a = (2.5 * Math.PI) / 180;
  const centre = { x: 105 * PX_PER_MM, y: 120 * PX_PER_MM };
  const placed = (u: number, v: number, squeeze: number) => {
    const du = (u - CHEQUE.width / 2) * squeeze * PX_PER_MM;
    const dv = (v - CHEQUE.height / 2) * PX_PER_MM;
    return { x: centre.x + du * Math.cos(a) - dv * Math.sin(a), y: centre.y + du * Math.sin(a) + dv * Math.cos(a) };
  };
  const corners: Quad = [placed(0, 0, 0.98), placed(CHEQUE.width, 0, 0.98), placed(CHEQUE.width, CHEQUE.height, 1), placed(0, CHEQUE.height, 1)];
  const { picture, origin } = gridScan(corners);
  const out = warpQuad(picture, corners.map((c) => ({ x: c.x - origin.x, y: c.y - origin.y })) as Quad, 1400, 656);
  expect([out.width, out.height]).toEqual([1400, 656]);

  let worst = 0;
  let meanDx = 0;
  let meanDy = 0;
  for (let j = 1; j <= CROSSES.rows; j++) {
    for (let i = 1; i <= CROSSES.columns; i++) {
      // Darkness-weighted centroid over a window a little wider than the cross, in output pixels.
      const cx = 80 * i;
      const cy = 80 * j;
      let sum = 0;
      let sx = 0;
      let sy = 0;
      for (let y = Math.max(0, cy - 16); y < Math.min(out.height, cy + 16); y++) {
        for (let x = cx - 16; x < cx + 16; x++) {
          const dark = 255 - out.data[(y * out.width + x) * 4]!;
          sum += dark;
          sx += dark * (x + 0.5);
          sy += dark * (y + 0.5);
        }
      }
      expect(sum).toBeGreaterThan(0);
      const dx = sx / sum - cx;
      const dy = sy / sum - cy;
      worst = Math.max(worst, Math.hypot(dx, dy));
      meanDx += dx / (CROSSES.columns * CROSSES.rows);
      meanDy += dy / (CROSSES.columns * CROSSES.rows);
    }
  }
  expect(worst).toBeLessThan(0.5);
  // Resampling scatters single crosses by a tenth of a pixel or so; a half-pixel slip in the pixel
  // centres would move all of them one way by a third of a pixel.
  expect(Math.abs(meanDx)).toBeLessThan(0.1);
  expect(Math.abs(meanDy)).toBeLessThan(0.1);
});
