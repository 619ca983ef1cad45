/** A picture's scale counts only when it gives the picture a size a scan or photo of a cheque can have. */
export function isPlausibleMmPerPx(widthPx: number, heightPx: number, mmPerPx: number): boolean {
  if (!(widthPx > 0 && heightPx > 0 && mmPerPx > 0)) return false;
  const longestMm = Math.max(widthPx, heightPx) * mmPerPx;
  return longestMm >= 50 && longestMm <= 450;
}
