/**
 * Straightening: the quadrilateral of the picture is mapped onto an upright rectangle of the asked
 * size and resampled bilinearly. What falls outside the picture comes out white.
 */
import type { Picture, Quad } from "../detect";
import { homography } from "./homography";
import type { Pixels } from "./types";

/** The output size rounded to whole pixels, at least 1 a side. */
function outputSide(size: number, name: string): number {
  const side = Math.max(1, Math.round(size));
  if (!Number.isSafeInteger(side)) throw new Error(`warpQuad: the output ${name} is not a size: ${String(size)}`);
  return side;
}

export function warpQuad(picture: Picture, quad: Quad, width: number, height: number): Pixels {
  const pw = picture.width;
  const ph = picture.height;
  const src = picture.data;
  // A picture without its pixels would come out as a plausible all-white or all-black cheque.
  if (!(Number.isSafeInteger(pw) && Number.isSafeInteger(ph) && pw > 0 && ph > 0) || src.length < pw * ph * 4) {
    throw new Error(`warpQuad: the picture's pixels are missing (${String(pw)} × ${String(ph)}, ${src.length} bytes)`);
  }
  const W = outputSide(width, "width");
  const H = outputSide(height, "height");
  const [h1, h2, h3, h4, h5, h6, h7, h8] = homography(
    [
      { x: 0, y: 0 },
      { x: W, y: 0 },
      { x: W, y: H },
      { x: 0, y: H },
    ],
    quad,
  );

  // Storing into clamped bytes rounds halves to even and keeps values within 0 to 255.
  const out = new Uint8ClampedArray(W * H * 4);
  const maxX = pw - 1;
  const maxY = ph - 1;
  const rowBytes = pw * 4;
  let o = 0;
  for (let y = 0; y < H; y++) {
    const Y = y + 0.5;
    for (let x = 0; x < W; x++, o += 4) {
      const X = x + 0.5;
      const w = h7 * X + h8 * Y + 1;
      const sx = (h1 * X + h2 * Y + h3) / w - 0.5;
      const sy = (h4 * X + h5 * Y + h6) / w - 0.5;
      // Written so that a source that is not a finite point (NaN) also counts as outside.
      if (!(sx >= -0.5 && sx <= pw - 0.5 && sy >= -0.5 && sy <= ph - 0.5)) {
        out[o] = 255;
        out[o + 1] = 255;
        out[o + 2] = 255;
        out[o + 3] = 255;
        continue;
      }
      const cx = sx < 0 ? 0 : sx > maxX ? maxX : sx;
      const cy = sy < 0 ? 0 : sy > maxY ? maxY : sy;
      const x0 = Math.floor(cx);
      const y0 = Math.floor(cy);
      const fx = cx - x0;
      const fy = cy - y0;
      const p00 = y0 * rowBytes + x0 * 4;
      const p10 = x0 < maxX ? p00 + 4 : p00;
      const p01 = y0 < maxY ? p00 + rowBytes : p00;
      const p11 = p01 + (p10 - p00);
      const w00 = (1 - fx) * (1 - fy);
      const w10 = fx * (1 - fy);
      const w01 = (1 - fx) * fy;
      const w11 = fx * fy;
      for (let c = 0; c < 4; c++) {
        out[o + c] = w00 * src[p00 + c]! + w10 * src[p10 + c]! + w01 * src[p01 + c]! + w11 * src[p11 + c]!;
      }
    }
  }
  return { width: W, height: H, data: out };
}
