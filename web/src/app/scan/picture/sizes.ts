/** The sizes the picture screens derive: display copies, stored scans, previews. */
import type { Point, Quad } from "../detect";

export const DISPLAY_LONGEST_SIDE = 1400;
export const STORED_SCAN_PX_PER_MM = 8;
export const STORED_SCAN_MAX_WIDTH = 2400;
export const PREVIEW_WIDTH = 336;
/** A preview is never taller than this many times its width, whatever the corners say. */
export const PREVIEW_MAX_ASPECT = 4;

export interface Size {
  width: number;
  height: number;
}

/** The picture taken as a whole A4 page. */
export function mmPerPxForA4(widthPx: number, heightPx: number): number {
  if (!(widthPx > 0 && heightPx > 0)) throw new Error("mmPerPxForA4: size must be > 0");
  const shorter = Math.min(widthPx, heightPx);
  const longer = Math.max(widthPx, heightPx);
  return (210 / shorter + 297 / longer) / 2;
}

/** The display copy's size and the factor from full-size pixels to it; scale 1 when no copy is needed. */
export function downscaleSize(width: number, height: number, longest = DISPLAY_LONGEST_SIDE): Size & { scale: number } {
  const longestSide = Math.max(width, height);
  if (longestSide <= longest) return { width, height, scale: 1 };
  const copyWidth = Math.max(1, Math.round((width * longest) / longestSide));
  const copyHeight = Math.max(1, Math.round((height * longest) / longestSide));
  return { width: copyWidth, height: copyHeight, scale: copyWidth / width };
}

/** The stored scan of a cheque of this size: 8 px a millimetre, at most 2400 px wide. */
export function storedScanSize(widthMm: number, heightMm: number): Size {
  const width = Math.round(Math.min(STORED_SCAN_MAX_WIDTH, widthMm * STORED_SCAN_PX_PER_MM));
  return { width, height: Math.round((width * heightMm) / widthMm) };
}

const distance = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

/** The longer of the top and bottom sides by the longer of the left and right sides. */
export function quadSize(quad: Quad): Size {
  const [tl, tr, br, bl] = quad;
  return { width: Math.max(distance(tl, tr), distance(bl, br)), height: Math.max(distance(tl, bl), distance(tr, br)) };
}

/**
 * The size of a straightened image `width` pixels wide in the corners' proportion; null when the
 * corners enclose nothing. Collapsed corners would ask for an endless height, so it stays finite
 * and at most four times the width.
 */
export function straightenedSize(quad: Quad, width: number): Size | null {
  const size = quadSize(quad);
  if (!(size.width > 0 && size.height > 0 && Number.isFinite(size.width) && Number.isFinite(size.height))) return null;
  const height = Math.round((width * size.height) / size.width);
  return { width, height: Math.min(PREVIEW_MAX_ASPECT * width, Math.max(1, height)) };
}
