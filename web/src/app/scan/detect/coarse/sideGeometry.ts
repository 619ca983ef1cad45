/**
 * One side of the picture seen the same way as every other: positions run along the side, depths
 * run inward from the picture's own border on that side. Picture coordinates come back in x for
 * the left and right sides and in y for the top and bottom.
 */
import type { Box, SideName, WorkImage } from "../types";

export interface SideGeometry {
  side: SideName;
  /** The frame and the box along the side, [from, to). */
  frameFrom: number;
  frameTo: number;
  boxFrom: number;
  boxTo: number;
  /** Depths (pixel rows or columns counted inward from the picture's border). */
  frameOuter: number;
  frameInner: number;
  boxOuter: number;
  boxDepth: number;
  value(position: number, depth: number): number;
  /** `value(position, d)` for d from `from` to `to` into out[d - base]: a scan line read at once. */
  fill(position: number, from: number, to: number, out: Float64Array, base: number): void;
  /** Continuous depth (pixel centre at d + 0.5) to the picture coordinate across the side. */
  toPicture(depth: number): number;
}

/**
 * @param radius the values are means of this many pixels either way along the side (those inside
 * the picture), taken as they are read: a scan reads only a few depths of each position
 */
export function sideGeometry(side: SideName, image: WorkImage, frame: Box, box: Box, radius = 0): SideGeometry {
  return new Geometry(side, image, frame, box, radius);
}

/**
 * One class for the four sides, its side a number its methods switch on: the scans call `value`
 * a million times on a page, and one method that is always the same can be inlined there, where
 * a closure per side could not, and would hand every value back boxed.
 */
class Geometry implements SideGeometry {
  readonly frameFrom: number;
  readonly frameTo: number;
  readonly boxFrom: number;
  readonly boxTo: number;
  readonly frameOuter: number;
  readonly frameInner: number;
  readonly boxOuter: number;
  readonly boxDepth: number;
  private readonly code: 0 | 1 | 2 | 3;
  private readonly data: Float32Array;
  private readonly w: number;
  private readonly h: number;

  constructor(
    readonly side: SideName,
    image: WorkImage,
    frame: Box,
    box: Box,
    private readonly radius: number,
  ) {
    const { width: w, height: h } = image;
    this.data = image.data;
    this.w = w;
    this.h = h;
    const horizontal = side === "top" || side === "bottom";
    this.frameFrom = horizontal ? frame.x0 : frame.y0;
    this.frameTo = horizontal ? frame.x1 : frame.y1;
    this.boxFrom = horizontal ? box.x0 : box.y0;
    this.boxTo = horizontal ? box.x1 : box.y1;
    switch (side) {
      case "top":
        this.code = 0;
        [this.frameOuter, this.frameInner, this.boxOuter, this.boxDepth] = [frame.y0, frame.y1 - 1, box.y0, box.y1 - box.y0];
        break;
      case "bottom":
        this.code = 1;
        [this.frameOuter, this.frameInner, this.boxOuter, this.boxDepth] = [h - frame.y1, h - 1 - frame.y0, h - box.y1, box.y1 - box.y0];
        break;
      case "left":
        this.code = 2;
        [this.frameOuter, this.frameInner, this.boxOuter, this.boxDepth] = [frame.x0, frame.x1 - 1, box.x0, box.x1 - box.x0];
        break;
      case "right":
        this.code = 3;
        [this.frameOuter, this.frameInner, this.boxOuter, this.boxDepth] = [w - frame.x1, w - 1 - frame.x0, w - box.x1, box.x1 - box.x0];
        break;
    }
  }

  value(position: number, depth: number): number {
    const { w, h, data, radius } = this;
    const code = this.code;
    // Top and bottom run along rows (x is the position), left and right along columns.
    const x = code < 2 ? position : code === 2 ? depth : w - 1 - depth;
    const y = code === 0 ? depth : code === 1 ? h - 1 - depth : position;
    if (radius === 0) return data[y * w + x] as number;
    // The mean along the side around the pixel, stored single-precision as a blurred image would be.
    if (code < 2) {
      const from = Math.max(0, x - radius);
      const to = Math.min(w - 1, x + radius);
      let sum = 0;
      for (let i = y * w + from, end = y * w + to; i <= end; i++) sum += data[i] as number;
      return Math.fround(sum / (to - from + 1));
    }
    const from = Math.max(0, y - radius);
    const to = Math.min(h - 1, y + radius);
    let sum = 0;
    for (let i = from * w + x, end = to * w + x; i <= end; i += w) sum += data[i] as number;
    return Math.fround(sum / (to - from + 1));
  }

  fill(position: number, from: number, to: number, out: Float64Array, base: number): void {
    const { w, h, data, radius } = this;
    const code = this.code;
    if (code < 2) {
      // Depths are rows: each value is a run along one row, the runs a row apart.
      const x = position;
      const left = Math.max(0, x - radius);
      const right = Math.min(w - 1, x + radius);
      const count = right - left + 1;
      const step = code === 0 ? w : -w;
      let row = (code === 0 ? from : h - 1 - from) * w;
      for (let d = from; d <= to; d++, row += step) {
        if (radius === 0) {
          out[d - base] = data[row + x] as number;
          continue;
        }
        let sum = 0;
        for (let i = row + left, end = row + right; i <= end; i++) sum += data[i] as number;
        out[d - base] = Math.fround(sum / count);
      }
      return;
    }
    // Depths are columns: each value is a run down one column, the runs a pixel apart.
    const y = position;
    const top = Math.max(0, y - radius);
    const bottom = Math.min(h - 1, y + radius);
    const count = bottom - top + 1;
    const step = code === 2 ? 1 : -1;
    let x = code === 2 ? from : w - 1 - from;
    for (let d = from; d <= to; d++, x += step) {
      if (radius === 0) {
        out[d - base] = data[y * w + x] as number;
        continue;
      }
      let sum = 0;
      for (let i = top * w + x, end = bottom * w + x; i <= end; i += w) sum += data[i] as number;
      out[d - base] = Math.fround(sum / count);
    }
  }

  toPicture(depth: number): number {
    return this.code === 1 ? this.h - depth : this.code === 3 ? this.w - depth : depth;
  }
}
