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

export function sideGeometry(side: SideName, image: WorkImage, frame: Box, box: Box): SideGeometry {
  const { width: w, height: h, data } = image;
  const horizontal = side === "top" || side === "bottom";
  const along = horizontal
    ? { frameFrom: frame.x0, frameTo: frame.x1, boxFrom: box.x0, boxTo: box.x1 }
    : { frameFrom: frame.y0, frameTo: frame.y1, boxFrom: box.y0, boxTo: box.y1 };
  switch (side) {
    case "top":
      return {
        side, ...along,
        frameOuter: frame.y0, frameInner: frame.y1 - 1, boxOuter: box.y0, boxDepth: box.y1 - box.y0,
        value: (p, d) => data[d * w + p] as number,
        toPicture: (d) => d,
      };
    case "bottom":
      return {
        side, ...along,
        frameOuter: h - frame.y1, frameInner: h - 1 - frame.y0, boxOuter: h - box.y1, boxDepth: box.y1 - box.y0,
        value: (p, d) => data[(h - 1 - d) * w + p] as number,
        toPicture: (d) => h - d,
      };
    case "left":
      return {
        side, ...along,
        frameOuter: frame.x0, frameInner: frame.x1 - 1, boxOuter: box.x0, boxDepth: box.x1 - box.x0,
        value: (p, d) => data[p * w + d] as number,
        toPicture: (d) => d,
      };
    case "right":
      return {
        side, ...along,
        frameOuter: w - frame.x1, frameInner: w - 1 - frame.x0, boxOuter: w - box.x1, boxDepth: box.x1 - box.x0,
        value: (p, d) => data[p * w + (w - 1 - d)] as number,
        toPicture: (d) => w - d,
      };
  }
}
