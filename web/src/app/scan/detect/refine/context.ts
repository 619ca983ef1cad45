import { pixelNoise } from "../lines/edges";
import { FRESH, type Scratch } from "../scratch";
import type { CoarseResult, DetectionContext, WorkImage } from "../types";

/** What the refinement knows of the picture: its noise, scale, background and scanner frame. */
export function detectionContext(image: WorkImage, coarse: CoarseResult, mmPerPx: number | null, blur: number, scratch: Scratch = FRESH): DetectionContext {
  const { frame } = coarse;
  return {
    gray: image,
    noise: pixelNoise(image, scratch),
    pxPerMm: mmPerPx === null ? null : 1 / mmPerPx,
    background: coarse.bg,
    frame: {
      top: Math.max(0, frame.y0),
      left: Math.max(0, frame.x0),
      right: Math.max(0, image.width - frame.x1),
      bottom: Math.max(0, image.height - frame.y1),
    },
    blur,
  };
}
