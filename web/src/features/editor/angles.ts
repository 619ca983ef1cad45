/**
 * Angles and turned placement of the designer. Angles are degrees, positive clockwise on screen
 * (y points down); a field's zones turn about its pivot, the centre of its first zone.
 */
import { isTurned } from "@/app/model/geometry";
import type { Field, Zone } from "@/app/model/template";

export interface Point {
  x: number;
  y: number;
}

const RADIANS_PER_DEGREE = Math.PI / 180;

/** `a` brought into [0, 360); negative zero becomes 0. */
export function normaliseAngle(a: number): number {
  let r = a % 360;
  if (r < 0) r += 360;
  // A tiny negative remainder plus 360 can round to 360 itself.
  if (r >= 360) r -= 360;
  return r + 0;
}

export function rotateVector(x: number, y: number, deg: number): Point {
  if (!isTurned(deg)) return { x, y };
  const a = deg * RADIANS_PER_DEGREE;
  const cos = Math.cos(a);
  const sin = Math.sin(a);
  return { x: x * cos - y * sin, y: x * sin + y * cos };
}

/** 0 when the point is straight above the pivot, 90 to its right, 180 below. */
export function angleFromPivot(cx: number, cy: number, px: number, py: number): number {
  return normaliseAngle(Math.atan2(px - cx, cy - py) / RADIANS_PER_DEGREE);
}

const MINUS_SIGN = "\u2212";

/** The angle as the designer shows it: folded into (-180, 180], to a tenth of a degree. */
export function formatAngle(deg: number): string {
  let folded = normaliseAngle(deg);
  if (folded > 180) folded -= 360;
  const value = Math.round(Math.abs(folded) * 10) / 10;
  const sign = folded < 0 && value !== 0 ? MINUS_SIGN : "";
  return `${sign}${Number.isInteger(value) ? String(value) : value.toFixed(1)}°`;
}

export function zoneCentre(zone: Zone): Point {
  return { x: zone.x + zone.w / 2, y: zone.y + zone.h / 2 };
}

/** The centre of the first zone; (0, 0) for a field without zones. */
export function fieldPivot(field: Pick<Field, "zones">): Point {
  const first = field.zones[0];
  return first ? zoneCentre(first) : { x: 0, y: 0 };
}

export interface ZoneCss {
  left: string;
  top: string;
  width: string;
  height: string;
  transform?: string;
  transformOrigin?: string;
}

/** CSS placement of a zone in millimetres, turned about the field's pivot. */
export function zoneCss(zone: Zone, rotation: number, pivot: Point): ZoneCss {
  const css: ZoneCss = { left: `${zone.x}mm`, top: `${zone.y}mm`, width: `${zone.w}mm`, height: `${zone.h}mm` };
  if (isTurned(rotation)) {
    css.transform = `rotate(${rotation}deg)`;
    css.transformOrigin = `${pivot.x - zone.x}mm ${pivot.y - zone.y}mm`;
  }
  return css;
}

export interface RotationSnapOptions {
  /** Shift: steps of 15 degrees. */
  stepped: boolean;
  /** Ctrl or Meta: no pull towards right angles. */
  free: boolean;
}

export interface SnappedAngle {
  deg: number;
  snapped: boolean;
}

/** Right angles pull within 2 degrees; otherwise the angle moves in half-degree steps. */
export function snapRotation(deg: number, { stepped, free }: RotationSnapOptions): SnappedAngle {
  if (stepped) return { deg: normaliseAngle(Math.round(deg / 15) * 15), snapped: true };
  const right = Math.round(deg / 90) * 90;
  if (!free && Math.abs(deg - right) <= 2) return { deg: normaliseAngle(right), snapped: true };
  return { deg: normaliseAngle(Math.round(deg * 2) / 2), snapped: false };
}

// Keeps an angle that already sits on a 15-degree step from counting as just below it.
const STEP_DUST = 0.000000001;

/** One keyboard turn: a degree, or with Shift to the next multiple of 15 in that direction. */
export function stepRotation(deg: number, direction: 1 | -1, stepped: boolean): number {
  if (!stepped) return normaliseAngle(Math.round((deg + direction) * 100) / 100);
  if (direction > 0) return normaliseAngle(Math.floor(deg / 15 + STEP_DUST) * 15 + 15);
  return normaliseAngle(Math.ceil(deg / 15 - STEP_DUST) * 15 - 15);
}
