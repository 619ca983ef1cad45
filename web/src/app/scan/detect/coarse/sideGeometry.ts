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
  /** Continuous depth (pixel centre at d + 0.5) to the picture coordinate across the side. */
  toPicture(depth: number): number;
}

/**
 * @param radius the values are means of this many pixels either way along the side (those inside
 * the picture), taken as they are read: a scan reads only a few depths of each position
 */
export function sideGeometry(side: SideName, image: WorkImage, frame: Box, box: Box, radius = 0): SideGeometry {
  const { width: w, height: h, data } = image;
  const horizontal = side === "top" || side === "bottom";
  // The mean along a row (x varies) or a column (y varies) around pixel (x, y), stored single-precision as a blurred image would be.
  const rowMean = (x: number, y: number) => {
    const from = Math.max(0, x - radius);
    const to = Math.min(w - 1, x + radius);
    let sum = 0;
    for (let i = y * w + from, end = y * w + to; i <= end; i++) sum += data[i] as number;
    return Math.fround(sum / (to - from + 1));
  };
  const columnMean = (x: number, y: number) => {
    const from = Math.max(0, y - radius);
    const to = Math.min(h - 1, y + radius);
    let sum = 0;
    for (let i = from * w + x, end = to * w + x; i <= end; i += w) sum += data[i] as number;
    return Math.fround(sum / (to - from + 1));
  };
  const at = radius === 0 ? (x: number, y: number) => data[y * w + x] as number : horizontal ? rowMean : columnMean;
  const along = horizontal
    ? { frameFrom: frame.x0, frameTo: frame.x1, boxFrom: box.x0, boxTo: box.x1 }
    : { frameFrom: frame.y0, frameTo: frame.y1, boxFrom: box.y0, boxTo: box.y1 };
  switch (side) {
    case "top":
      return {
        side, ...along,
        frameOuter: frame.y0, frameInner: frame.y1 - 1, boxOuter: box.y0, boxDepth: box.y1 - box.y0,
        value: (p, d) => at(p, d),
        toPicture: (d) => d,
      };
    case "bottom":
      return {
        side, ...along,
        frameOuter: h - frame.y1, frameInner: h - 1 - frame.y0, boxOuter: h - box.y1, boxDepth: box.y1 - box.y0,
        value: (p, d) => at(p, h - 1 - d),
        toPicture: (d) => h - d,
      };
    case "left":
      return {
        side, ...along,
        frameOuter: frame.x0, frameInner: frame.x1 - 1, boxOuter: box.x0, boxDepth: box.x1 - box.x0,
        value: (p, d) => at(d, p),
        toPicture: (d) => d,
      };
    case "right":
      return {
        side, ...along,
        frameOuter: w - frame.x1, frameInner: w - 1 - frame.x0, boxOuter: w - box.x1, boxDepth: box.x1 - box.x0,
        value: (p, d) => at(w - 1 - d, p),
        toPicture: (d) => w - d,
      };
  }
}
