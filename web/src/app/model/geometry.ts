/**
 * Small geometry the designer, the fill screen and the batch checks share: where a field's zones
 * lie once the field is turned, whether they meet a keep-clear area and whether they leave the
 * cheque. Lengths are millimetres, angles degrees clockwise on screen (y points down).
 */
import type { BoxesOptions, Field, Template } from "./template";

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A zone of a field that meets a keep-clear area. */
export interface ZoneOverlap {
  fieldId: string;
  zoneIndex: number;
}

/** Overlaps and overhangs up to this much are measuring noise, not a fault: stored zones are rounded to it. */
export const GEOMETRY_TOLERANCE_MM = 0.01;

// Turning a zone leaves floating-point dust far below a micrometre; it must not tip a comparison
// that sits exactly on the tolerance.
const FLOAT_DUST = 1e-9;

export function boundsOf(rects: readonly Rect[]): Rect | null {
  if (rects.length === 0) return null;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const rect of rects) {
    left = Math.min(left, rect.x);
    top = Math.min(top, rect.y);
    right = Math.max(right, rect.x + rect.w);
    bottom = Math.max(bottom, rect.y + rect.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/** True when the two share more than the tolerance in both directions; touching edges do not overlap. */
export function rectsOverlap(a: Rect, b: Rect): boolean {
  const across = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
  const down = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return across > GEOMETRY_TOLERANCE_MM + FLOAT_DUST && down > GEOMETRY_TOLERANCE_MM + FLOAT_DUST;
}

/** The width of a row of date boxes. */
export function boxesWidth(boxes: Pick<BoxesOptions, "count" | "boxW" | "gap">): number {
  return boxes.count * boxes.boxW + Math.max(0, boxes.count - 1) * boxes.gap;
}

/** Whether a rotation in degrees turns at all: a whole number of turns (0, 360, −720) does not. */
export function isTurned(degrees: number): boolean {
  return degrees % 360 !== 0;
}

/** The bounds of `rect` turned by `degrees` about (cx, cy). */
export function rotatedBounds(rect: Rect, degrees: number, cx: number, cy: number): Rect {
  if (!isTurned(degrees)) return { ...rect };
  const angle = (degrees * Math.PI) / 180;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const corners: [number, number][] = [
    [rect.x, rect.y],
    [rect.x + rect.w, rect.y],
    [rect.x + rect.w, rect.y + rect.h],
    [rect.x, rect.y + rect.h],
  ];
  const turned = corners.map(([x, y]) => {
    const dx = x - cx;
    const dy = y - cy;
    return { x: cx + dx * cos - dy * sin, y: cy + dx * sin + dy * cos, w: 0, h: 0 };
  });
  return boundsOf(turned) ?? { ...rect };
}

/**
 * Each zone's bounds after the field's turn about the centre of its first zone. A date-boxes zone
 * counts as wide as its row of boxes when the row is wider, since the boxes print from its left edge.
 */
export function fieldZoneBounds(field: Pick<Field, "type" | "zones" | "rotation" | "boxes">): Rect[] {
  const first = field.zones[0];
  if (!first) return [];
  const cx = first.x + first.w / 2;
  const cy = first.y + first.h / 2;
  const rowWidth = field.type === "date_boxes" && field.boxes ? boxesWidth(field.boxes) : 0;
  return field.zones.map((zone) => rotatedBounds({ ...zone, w: Math.max(zone.w, rowWidth) }, field.rotation, cx, cy));
}

/** True when some zone reaches more than the tolerance past an edge of the cheque. */
export function isFieldOffCheque(
  field: Pick<Field, "type" | "zones" | "rotation" | "boxes">,
  widthMm: number,
  heightMm: number,
): boolean {
  const limit = GEOMETRY_TOLERANCE_MM + FLOAT_DUST;
  return fieldZoneBounds(field).some(
    (b) => -b.x > limit || -b.y > limit || b.x + b.w - widthMm > limit || b.y + b.h - heightMm > limit,
  );
}

/** Every zone of a visible field that overlaps a keep-clear area, in field and zone order. */
export function keepClearOverlaps(template: Pick<Template, "fields" | "keepClear">): ZoneOverlap[] {
  const overlaps: ZoneOverlap[] = [];
  for (const field of template.fields) {
    if (field.hidden) continue;
    fieldZoneBounds(field).forEach((bounds, zoneIndex) => {
      if (template.keepClear.some((area) => rectsOverlap(bounds, area))) overlaps.push({ fieldId: field.id, zoneIndex });
    });
  }
  return overlaps;
}
