/**
 * The drawing behind the printer settings' preview: where the cheque lands on the A4 sheet with the
 * profile's corrections (offsets exaggerated so a millimetre can be seen) and without them.
 */
import type { PrinterProfile } from "../../app/data/repos";
import { A4_PAGE, mapChequePoint, placeChequeOnPage, type PagePlacement } from "../../app/print";

export interface PreviewSize {
  widthMm: number;
  heightMm: number;
}

export interface PreviewPoint {
  x: number;
  y: number;
}

export interface CorrectionPreviewGeometry {
  /** Page millimetres with the margin around the page: [x, y, width, height]. */
  viewBox: readonly [number, number, number, number];
  page: { widthMm: number; heightMm: number };
  /** Closed path through the four corners without any correction. */
  plainPath: string;
  /** Closed path through the four corners as the corrections place them. */
  correctedPath: string;
  /** Where the registration corner lands with the corrections. */
  anchor: PreviewPoint;
}

/** How many times the offsets are drawn: a 1 mm correction would be invisible at this size. */
export const PREVIEW_OFFSET_FACTOR = 3;
export const PREVIEW_MARGIN_MM = 8;
export const DEFAULT_PREVIEW_SIZE: Readonly<PreviewSize> = Object.freeze({ widthMm: 175, heightMm: 82 });

const hundredths = (value: number): number => {
  const rounded = Math.round(value * 100) / 100;
  return rounded === 0 ? 0 : rounded;
};

function outline(placement: PagePlacement, w: number, h: number): string {
  const corners: Array<[number, number]> = [
    [0, 0],
    [w, 0],
    [w, h],
    [0, h],
  ];
  const points = corners.map(([x, y]) => mapChequePoint(placement, x, y));
  return points.map((point, index) => `${index === 0 ? "M" : "L"}${hundredths(point.x)} ${hundredths(point.y)}`).join(" ") + " Z";
}

export function correctionPreviewGeometry(size: PreviewSize, profile: PrinterProfile): CorrectionPreviewGeometry {
  const { widthMm: w, heightMm: h } = size;
  const corrected = placeChequeOnPage(w, h, {
    ...profile,
    offsetXMm: profile.offsetXMm * PREVIEW_OFFSET_FACTOR,
    offsetYMm: profile.offsetYMm * PREVIEW_OFFSET_FACTOR,
  });
  const plain = placeChequeOnPage(w, h, { ...profile, offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 });
  const right = profile.registration === "top_right" || profile.registration === "bottom_right";
  const bottom = profile.registration === "bottom_left" || profile.registration === "bottom_right";
  const anchor = mapChequePoint(corrected, right ? w : 0, bottom ? h : 0);
  return {
    viewBox: [-PREVIEW_MARGIN_MM, -PREVIEW_MARGIN_MM, A4_PAGE.widthMm + 2 * PREVIEW_MARGIN_MM, A4_PAGE.heightMm + 2 * PREVIEW_MARGIN_MM],
    page: { widthMm: A4_PAGE.widthMm, heightMm: A4_PAGE.heightMm },
    plainPath: outline(plain, w, h),
    correctedPath: outline(corrected, w, h),
    anchor: { x: hundredths(anchor.x), y: hundredths(anchor.y) },
  };
}
