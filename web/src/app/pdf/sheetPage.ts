/**
 * A cheque drawn on a larger sheet, as the printer gets it: the cheque's own drawing, unchanged,
 * carried onto the sheet by one transformation and cut at the cheque's edges (the print page cuts
 * it there too), then the sheet's own marks in black over it. Millimetres with y down throughout,
 * as the render model measures; the PDF's points with y up only in the operators written here.
 */
import { numberToString } from "pdf-lib";

/** A map of the plane: x' = a·x + c·y + e, y' = b·x + d·y + f. */
export interface MmAffine {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

export interface MmRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface SheetPage {
  widthMm: number;
  heightMm: number;
  /** Cheque millimetres to sheet millimetres. */
  chequeToSheet: MmAffine;
  /** Filled black rectangles in sheet millimetres, drawn over the cheque. */
  marks: readonly MmRect[];
}

const k = 72 / 25.4;

/** A number as an operand, never in exponent form. */
function num(value: number): string {
  const text = String(value);
  return text.includes("e") ? numberToString(value) : text;
}

/**
 * The sheet's content stream around the cheque's own (`cheque`, drawn on a page of the cheque's
 * size). The cheque's points (u, v) become the sheet's: its millimetres are (u / k, H − v / k) with
 * H its height, mapped by the affine, and back to points on a sheet of height S as (k·x', S·k − k·y').
 */
export function sheetContent(cheque: string, chequeWidthMm: number, chequeHeightMm: number, sheet: SheetPage): string {
  const { a, b, c, d, e, f } = sheet.chequeToSheet;
  const matrix = [a, -b, -c, d, k * (c * chequeHeightMm + e), sheet.heightMm * k - k * (d * chequeHeightMm + f)];
  const parts = [
    "q",
    `${matrix.map(num).join(" ")} cm`,
    `0 0 ${num(chequeWidthMm * k)} ${num(chequeHeightMm * k)} re`,
    "W",
    "n",
    cheque,
    "Q",
  ];
  if (sheet.marks.length > 0) {
    parts.push("q", "0 0 0 rg");
    for (const mark of sheet.marks) {
      parts.push(`${num(mark.x * k)} ${num((sheet.heightMm - mark.y - mark.h) * k)} ${num(mark.w * k)} ${num(mark.h * k)} re`);
    }
    parts.push("f", "Q");
  }
  return `${parts.join("\n")}\n`;
}
