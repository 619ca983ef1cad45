// Angles of the rotation dial: degrees clockwise from the top, 0 up to (not including) 360.
import { roundDecimal } from "./numberText";

/**
 * `angle` on the dial's grid: a multiple of `step`, brought into 0..360 (360 and −0 are 0), with
 * at most two decimals. 365 → 5 and, with a step of 0.5, 359.8 → 0.
 */
export function normaliseAngle(angle: number, step = 0.5): number {
  if (!Number.isFinite(angle)) return 0;
  const snapped = step > 0 ? Math.round(angle / step) * step : angle;
  const turned = ((snapped % 360) + 360) % 360;
  const rounded = roundDecimal(turned, 2);
  return rounded === 360 || rounded === 0 ? 0 : rounded;
}

/** The angle of a point seen from a centre: 0 straight up, growing clockwise (screen y grows down). */
export function angleFromPoint(centre: { x: number; y: number }, point: { x: number; y: number }): number {
  const degrees = (Math.atan2(point.x - centre.x, centre.y - point.y) * 180) / Math.PI;
  return degrees < 0 ? degrees + 360 : degrees;
}

/** What the dial's number field keeps of a typed text: digits, ".", "+" and "-". */
export function angleFieldText(normalised: string): string {
  return normalised.replace(/[^0-9.+-]/g, "");
}

const ANGLE_TEXT = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

/** The angle a field text stands for, or null while it is not a number yet. */
export function parseAngleText(text: string): number | null {
  return ANGLE_TEXT.test(text) ? Number(text) : null;
}
