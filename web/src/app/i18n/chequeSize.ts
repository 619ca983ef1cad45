import type { TFunction } from "i18next";

/**
 * A cheque's size as the interface writes it: width, " × ", height and the unit, in the
 * interface's own direction. In Arabic it reads from the width on the right to «مم» on the left;
 * set left to right it read backwards, the unit first.
 */
export function chequeSizeText(t: TFunction, widthMm: number, heightMm: number): string {
  return t("common:units.size", { w: widthMm, h: heightMm });
}
