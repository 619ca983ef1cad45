/**
 * The printed sheets of a native print as the PDF writer draws them: each cheque carried onto the
 * A4 page by its template's correction and then the printer profile's placement (the same two
 * steps the print page's transforms take), and the alignment test's corner marks on the paper.
 */
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import type { MmAffine, MmRect, SheetPage } from "../pdf/sheetPage";
import { mapChequePoint, type PagePlacement } from "./placement";

/** The corner marks: L shapes of 6 mm, 0.3 mm black, their outer edges 3 mm inside the page. */
export const cornerMark = Object.freeze({ sizeMm: 6, insetMm: 3, strokeMm: 0.3 });

/**
 * Each corner's L as its two bars (page millimetres), corners in the order top left, top right,
 * bottom left, bottom right.
 */
export function cornerMarkBars(widthMm: number, heightMm: number): MmRect[] {
  const { sizeMm, insetMm, strokeMm } = cornerMark;
  const reach = sizeMm + strokeMm;
  return [
    [false, false],
    [true, false],
    [false, true],
    [true, true],
  ].flatMap(([right, bottom]) => {
    const left = right ? widthMm - insetMm - reach : insetMm;
    const top = bottom ? heightMm - insetMm - reach : insetMm;
    const upright: MmRect = { x: right ? left + reach - strokeMm : left, y: top, w: strokeMm, h: reach };
    const flat: MmRect = { x: left, y: bottom ? top + reach - strokeMm : top, w: reach, h: strokeMm };
    return [upright, flat];
  });
}

/** Cheque millimetres to page millimetres: the correction first, in the cheque's own millimetres, then the placement. */
export function chequeToPage(placement: PagePlacement, adjustment: PrintAdjustment | null): MmAffine {
  const at = (x: number, y: number) =>
    adjustment === null
      ? mapChequePoint(placement, x, y)
      : mapChequePoint(placement, adjustment.offsetXMm + (x * adjustment.scaleX) / 100, adjustment.offsetYMm + (y * adjustment.scaleY) / 100);
  // Every step is affine: the images of the origin and the two unit steps are the whole map.
  const origin = at(0, 0);
  const across = at(1, 0);
  const down = at(0, 1);
  return { a: across.x - origin.x, b: across.y - origin.y, c: down.x - origin.x, d: down.y - origin.y, e: origin.x, f: origin.y };
}

export function printSheet(placement: PagePlacement, adjustment: PrintAdjustment | null, pageMarks: boolean): SheetPage {
  return {
    widthMm: placement.pageWidthMm,
    heightMm: placement.pageHeightMm,
    chequeToSheet: chequeToPage(placement, adjustment),
    marks: pageMarks ? cornerMarkBars(placement.pageWidthMm, placement.pageHeightMm) : [],
  };
}
