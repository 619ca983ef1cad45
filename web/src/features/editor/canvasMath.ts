/**
 * The canvas's numbers: zoom from the window and the wheel, reading order of fields, the handle
 * sizes in screen pixels and the measurement texts. Pure, so the canvas stays a thin shell.
 */
import { PX_PER_MM } from "@/app/cheque";
import { boundsOf, fieldZoneBounds } from "@/app/model/geometry";
import type { Field, Template, Zone } from "@/app/model/template";
import { formatAngle } from "./angles";
import type { GestureMeasure } from "./gestures";
import { clampNumber } from "@/app/ui/numberText";

export { PX_PER_MM };

export const CANVAS_PADDING_PX = 32;
export const RULER_PX = 20;

/** The zoom that fits the sheet in the viewport; the previous one when the sum is not usable. */
export function fitZoom(viewportW: number, viewportH: number, widthMm: number, heightMm: number, previous: number): number {
  const fit = Math.min((viewportW - 2 * CANVAS_PADDING_PX) / (widthMm * PX_PER_MM), (viewportH - 2 * CANVAS_PADDING_PX) / (heightMm * PX_PER_MM));
  return Number.isFinite(fit) && fit > 0 ? fit : previous;
}

/** The user zoom after one Ctrl/Meta wheel step (the store clamps it). */
export function wheelZoom(userZoom: number, deltaY: number): number {
  return Math.round(userZoom * Math.exp(-deltaY * 0.002) * 100) / 100;
}

/** A zone's letter from the translated list ("ABCDEFGH"); its 1-based number past the list's end. */
export function zoneLetter(letters: string, index: number): string {
  const chars = Array.from(letters);
  return index < chars.length ? chars[index]! : String(index + 1);
}

export function isTinyZone(zone: Zone, zoom: number): boolean {
  return zone.w * PX_PER_MM * zoom < 6 || zone.h * PX_PER_MM * zoom < 6;
}

const ROW_TOLERANCE_MM = 3;

/**
 * Fields as a reader meets them: rows top down, each left to right. The topmost remaining field
 * opens a row holding every field whose top lies within 3 mm of its own; grouping first keeps the
 * order the same whatever order the fields come in (a pairwise 3 mm rule is not transitive).
 */
export function fieldsInReadingOrder<F extends Pick<Field, "type" | "zones" | "rotation" | "boxes">>(fields: readonly F[]): F[] {
  const items = fields.map((field, index) => ({ field, index, box: boundsOf(fieldZoneBounds(field)) ?? { x: 0, y: 0, w: 0, h: 0 } }));
  const byTop = [...items].sort((a, b) => a.box.y - b.box.y || a.box.x - b.box.x || a.index - b.index);
  const out: F[] = [];
  let i = 0;
  while (i < byTop.length) {
    const top = byTop[i]!.box.y;
    let j = i;
    while (j < byTop.length && byTop[j]!.box.y - top <= ROW_TOLERANCE_MM) j += 1;
    const row = byTop.slice(i, j).sort((a, b) => a.box.x - b.box.x || a.index - b.index);
    for (const item of row) out.push(item.field);
    i = j;
  }
  return out;
}

export function visibleFieldsInReadingOrder(template: Pick<Template, "fields">): Field[] {
  return fieldsInReadingOrder(template.fields.filter((field) => !field.hidden));
}

// ---------------------------------------------------------------------------------------------
// Handles

export interface HandleGeometry {
  d: number;
  outX: number;
  outY: number;
  pillH: number;
  pillV: number;
  th: number;
  stem: number;
  stemLine: number;
}

/** The length of a side handle on a side of `length` px; 0 where the side is too short for one. */
export function pillLength(length: number): number {
  const t = length - 24;
  const n = Math.min(clampNumber(0.35 * length, 14, 40), t - 4);
  return t >= 24 && n >= 14 ? Math.round(n) : 0;
}

/** Handle sizes for a zone drawn W × H screen pixels. */
export function handleGeometry(w: number, h: number): HandleGeometry {
  const d = Math.round(clampNumber(0.28 * Math.min(w, h), 10, 16));
  const outX = w < 28 ? (28 - w) / 2 : 0;
  const outY = h < 28 ? (28 - h) / 2 : 0;
  const pillH = pillLength(w);
  const pillV = pillLength(h);
  const th = Math.round(clampNumber(d * 0.5, 5, 7));
  const s = w / 2 + outX;
  const stem = pillH ? outY + 25 : outY + Math.max(18, Math.sqrt(Math.max(0, 625 - s * s)));
  const stemLine = stem - outY - (pillH ? th / 2 : 0);
  return { d, outX, outY, pillH, pillV, th, stem, stemLine };
}

export type HandleName = "nw" | "ne" | "se" | "sw" | "n" | "e" | "s" | "w" | "rotate";

export interface HandleItem {
  name: HandleName;
  order: number;
  fx: number;
  fy: number;
  ox: number;
  oy: number;
  /** Side handles only. */
  length?: number;
}

/** The handles shown for a zone, in focus order; the knob only when asked for. */
export function handleLayout(g: HandleGeometry, knob: boolean): HandleItem[] {
  const items: HandleItem[] = [
    { name: "nw", order: 1, fx: 0, fy: 0, ox: -g.outX, oy: -g.outY },
    { name: "ne", order: 2, fx: 1, fy: 0, ox: g.outX, oy: -g.outY },
    { name: "se", order: 3, fx: 1, fy: 1, ox: g.outX, oy: g.outY },
    { name: "sw", order: 4, fx: 0, fy: 1, ox: -g.outX, oy: g.outY },
  ];
  if (g.pillH) items.push({ name: "n", order: 5, fx: 0.5, fy: 0, ox: 0, oy: -g.outY, length: g.pillH });
  if (g.pillV) items.push({ name: "e", order: 6, fx: 1, fy: 0.5, ox: g.outX, oy: 0, length: g.pillV });
  if (g.pillH) items.push({ name: "s", order: 7, fx: 0.5, fy: 1, ox: 0, oy: g.outY, length: g.pillH });
  if (g.pillV) items.push({ name: "w", order: 8, fx: 0, fy: 0.5, ox: -g.outX, oy: 0, length: g.pillV });
  if (knob) items.push({ name: "rotate", order: 9, fx: 0.5, fy: 0, ox: 0, oy: -g.stem });
  return items;
}

// ---------------------------------------------------------------------------------------------
// Texts

const MINUS_SIGN = "\u2212";

/** To a tenth, always one decimal, with a true minus sign. */
export function formatMeasure(value: number): string {
  const rounded = Math.round(value * 10) / 10;
  const text = Math.abs(rounded).toFixed(1);
  return rounded < 0 ? `${MINUS_SIGN}${text}` : text;
}

export type Translate = (key: string, values?: Record<string, string>) => string;

export function announceMeasure(measure: GestureMeasure, t: Translate): string {
  switch (measure.kind) {
    case "size":
      return t("handles.announce.size", { w: formatMeasure(measure.w), h: formatMeasure(measure.h) });
    case "side":
      return measure.axis === "y"
        ? t("handles.announce.height", { value: formatMeasure(measure.value) })
        : t("handles.announce.width", { value: formatMeasure(measure.value) });
    case "position":
      return t("handles.announce.position", { x: formatMeasure(measure.x), y: formatMeasure(measure.y) });
    case "angle":
      return t("handles.announce.angle", { angle: formatAngle(measure.deg) });
  }
}

export interface FlowSegment {
  from: { x: number; y: number };
  to: { x: number; y: number };
}

/**
 * Where the text runs on from one zone to the next: from the end of a zone's last line to the
 * start of the next zone's first (bottom-right to top-left, mirrored for right-to-left text).
 */
export function zoneFlowSegments(zones: readonly Zone[], rtl: boolean): FlowSegment[] {
  const out: FlowSegment[] = [];
  for (let i = 0; i + 1 < zones.length; i += 1) {
    const a = zones[i]!;
    const b = zones[i + 1]!;
    out.push(
      rtl
        ? { from: { x: a.x, y: a.y + a.h }, to: { x: b.x + b.w, y: b.y } }
        : { from: { x: a.x + a.w, y: a.y + a.h }, to: { x: b.x, y: b.y } },
    );
  }
  return out;
}
