/**
 * Snapping of moved and resized boxes to the cheque's edges and centre lines, the keep-clear
 * areas and the other fields, and the alignment guides drawn where an edge meets a line.
 */
import { isTurned, type Rect } from "@/app/model/geometry";
import type { Template } from "@/app/model/template";
import { roundTo } from "./rounding";
import { zoneKey } from "./zoneRef";

/** On the x axis the vertical line x = at from y = from to y = to; on the y axis the horizontal one. */
export interface SnapLine {
  at: number;
  from: number;
  to: number;
}

export interface SnapLines {
  x: SnapLine[];
  y: SnapLine[];
}

export type GuideAxis = "x" | "y";

export interface Guide {
  axis: GuideAxis;
  at: number;
  from: number;
  to: number;
  /** Where the aligned segments end, ascending. */
  ticks: number[];
}

export type EdgeKind = "start" | "centre" | "end";

export interface GuideKinds {
  x: readonly EdgeKind[];
  y: readonly EdgeKind[];
}

/** A point of the moving box that can land on a line: it moves by `sign` times the delta. */
export interface SnapAnchor {
  base: number;
  sign: 1 | -1;
}

export function boxSnapLines(rect: Rect, withCentre: boolean): SnapLines {
  const top = rect.y;
  const bottom = rect.y + rect.h;
  const left = rect.x;
  const right = rect.x + rect.w;
  const xs = withCentre ? [left, left + rect.w / 2, right] : [left, right];
  const ys = withCentre ? [top, top + rect.h / 2, bottom] : [top, bottom];
  return {
    x: xs.map((at) => ({ at, from: top, to: bottom })),
    y: ys.map((at) => ({ at, from: left, to: right })),
  };
}

/**
 * What a gesture can snap to: the cheque (with its centre lines), the keep-clear areas, and every
 * visible unturned field's zones except the ones being changed. A turned zone's edges are not
 * straight lines on the cheque's axes, so it offers none.
 */
export function collectSnapLines(
  template: Pick<Template, "widthMm" | "heightMm" | "keepClear" | "fields">,
  excludedZoneKeys: Iterable<string>,
): SnapLines {
  const excluded = new Set(excludedZoneKeys);
  const lines: SnapLines = { x: [], y: [] };
  const add = (rect: Rect, withCentre: boolean): void => {
    const box = boxSnapLines(rect, withCentre);
    lines.x.push(...box.x);
    lines.y.push(...box.y);
  };
  add({ x: 0, y: 0, w: template.widthMm, h: template.heightMm }, true);
  for (const area of template.keepClear) add(area, false);
  for (const field of template.fields) {
    if (field.hidden || isTurned(field.rotation)) continue;
    field.zones.forEach((zone, zoneIndex) => {
      if (!excluded.has(zoneKey({ fieldId: field.id, zoneIndex }))) add(zone, true);
    });
  }
  return lines;
}

export function edgeAnchors(start: number, size: number): SnapAnchor[] {
  return [
    { base: start, sign: 1 },
    { base: start + size / 2, sign: 1 },
    { base: start + size, sign: 1 },
  ];
}

/** The delta that brings the nearest anchor exactly onto the nearest line within tolerance. */
export function snapDelta(delta: number, anchors: readonly SnapAnchor[], lines: readonly SnapLine[], tolerance: number): number {
  let best: { gap: number; delta: number } | null = null;
  for (const anchor of anchors) {
    const p = anchor.base + anchor.sign * delta;
    for (const line of lines) {
      const gap = Math.abs(line.at - p);
      if (gap <= tolerance && (best === null || gap < best.gap)) best = { gap, delta: (line.at - anchor.base) / anchor.sign };
    }
  }
  return best ? best.delta : delta;
}

// Snapped edges land exactly; this only absorbs the floating-point dust of a sum.
const GUIDE_MATCH_MM = 0.005;

function guideFor(axis: GuideAxis, at: number, segment: SnapLine, lines: readonly SnapLine[]): Guide | null {
  const matching = lines.filter((line) => Math.abs(line.at - at) <= GUIDE_MATCH_MM);
  if (matching.length === 0) return null;
  const all = [segment, ...matching];
  const ticks = [...new Set(all.flatMap((line) => [roundTo(line.from, 3), roundTo(line.to, 3)]))].sort((a, b) => a - b);
  return {
    axis,
    at,
    from: Math.min(...all.map((line) => line.from)),
    to: Math.max(...all.map((line) => line.to)),
    ticks,
  };
}

function edgeAt(kind: EdgeKind, start: number, size: number): number {
  if (kind === "start") return start;
  return kind === "centre" ? start + size / 2 : start + size;
}

/** A guide for every asked edge of the box that sits on one or more lines. */
export function buildGuides(box: Rect, lines: SnapLines, which: GuideKinds): Guide[] {
  const guides: Guide[] = [];
  for (const kind of new Set(which.x)) {
    const guide = guideFor("x", edgeAt(kind, box.x, box.w), { at: 0, from: box.y, to: box.y + box.h }, lines.x);
    if (guide) guides.push(guide);
  }
  for (const kind of new Set(which.y)) {
    const guide = guideFor("y", edgeAt(kind, box.y, box.h), { at: 0, from: box.x, to: box.x + box.w }, lines.y);
    if (guide) guides.push(guide);
  }
  return guides;
}
