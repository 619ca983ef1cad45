/**
 * The pure half of the canvas's gestures: what a move, resize or turn starts from, what each
 * pointer step makes of it (snapping and guides included), whether it changed anything, and what
 * the overlays draw while it runs. The store sees only the final step, as one change.
 */
import { boundsOf, isTurned, rotatedBounds, type Rect } from "@/app/model/geometry";
import type { Field, Template, Zone } from "@/app/model/template";
import { angleFromPivot, fieldPivot, normaliseAngle, snapRotation, zoneCentre, type Point } from "./angles";
import { hasE, hasN, hasS, hasW, isCorner, resizeZoneRotated, type ResizeHandle } from "./resize";
import { roundMm } from "./rounding";
import {
  buildGuides,
  collectSnapLines,
  edgeAnchors,
  snapDelta,
  type EdgeKind,
  type Guide,
  type SnapAnchor,
  type SnapLines,
} from "./snapping";
import { sameZoneRef, zoneKey, type ZoneRef } from "./zoneRef";
import { zoneMinimum, type Size } from "./zoneSizes";

export interface GestureModifiers {
  shift: boolean;
  alt: boolean;
  /** Ctrl or Meta (the command key). */
  snapOff: boolean;
}

export function gestureModifiers(event: { shiftKey: boolean; altKey: boolean; ctrlKey: boolean; metaKey: boolean }): GestureModifiers {
  return { shift: event.shiftKey, alt: event.altKey, snapOff: event.ctrlKey || event.metaKey };
}

export interface MoveItem {
  ref: ZoneRef;
  zone: Zone;
  rotation: number;
  pivot: Point;
}

export interface MoveStart {
  kind: "move";
  primary: ZoneRef;
  items: MoveItem[];
  /** Of the items' own rectangles, unturned. */
  bounds: Rect;
  snaps: boolean;
  lines: SnapLines;
}

export interface ResizeStart {
  kind: "resize";
  ref: ZoneRef;
  dir: ResizeHandle;
  zone: Zone;
  rotation: number;
  pivots: boolean;
  pivot: Point;
  min: Size;
  ratioByDefault: boolean;
  snaps: boolean;
  lines: SnapLines;
}

export interface RotateStart {
  kind: "rotate";
  ref: ZoneRef;
  zone: Zone;
  startDeg: number;
  grabDeg: number;
  pivot: Point;
}

export type GestureStart = MoveStart | ResizeStart | RotateStart;

export interface MoveStep {
  kind: "move";
  dx: number;
  dy: number;
  guides: Guide[];
}

export interface ResizeStep {
  kind: "resize";
  zone: Zone;
  guides: Guide[];
}

export interface RotateStep {
  kind: "rotate";
  deg: number;
  snapped: boolean;
}

export type GestureStep = MoveStep | ResizeStep | RotateStep;

export type GestureMeasure =
  | { kind: "position"; x: number; y: number }
  | { kind: "side"; axis: "x" | "y"; value: number }
  | { kind: "size"; w: number; h: number }
  | { kind: "angle"; deg: number };

export interface GestureGhost {
  zone: Zone;
  rotation: number;
  pivot: Point;
}

export interface GestureView {
  kind: GestureStart["kind"];
  ref: ZoneRef;
  zone: Zone;
  rotation: number;
  pivot: Point;
  handle: ResizeHandle | "body" | "rotate";
  pointer: Point;
  ghosts: GestureGhost[];
  guides: Guide[];
  measure: GestureMeasure;
  snapped: boolean;
  /** What is being changed, as it stands on the cheque (turn included). */
  span: Rect;
}

// ---------------------------------------------------------------------------------------------
// Starting

/**
 * Every selected zone of an unlocked field moves; a turned field with several zones moves whole,
 * since its zones turn together about the first one's centre.
 */
export function startMove(template: Template, selection: readonly ZoneRef[], primary: ZoneRef): MoveStart | null {
  const items: MoveItem[] = [];
  for (const field of template.fields) {
    if (field.locked) continue;
    const selected = field.zones.map((_, zoneIndex) => selection.some((ref) => sameZoneRef(ref, { fieldId: field.id, zoneIndex })));
    const whole = field.zones.length > 1 && isTurned(field.rotation) && selected.some(Boolean);
    const pivot = fieldPivot(field);
    field.zones.forEach((zone, zoneIndex) => {
      if (whole || selected[zoneIndex]) items.push({ ref: { fieldId: field.id, zoneIndex }, zone, rotation: field.rotation, pivot });
    });
  }
  const bounds = boundsOf(items.map((item) => item.zone));
  if (!bounds) return null;
  return {
    kind: "move",
    primary,
    items,
    bounds,
    snaps: items.every((item) => !isTurned(item.rotation)),
    lines: collectSnapLines(template, items.map((item) => zoneKey(item.ref))),
  };
}

/** The field's other zones stay snap targets (when it is not turned). */
export function startResize(template: Template, field: Field, ref: ZoneRef, handle: ResizeHandle): ResizeStart | null {
  const zone = field.zones[ref.zoneIndex];
  if (!zone) return null;
  return {
    kind: "resize",
    ref,
    dir: handle,
    zone,
    rotation: field.rotation,
    pivots: ref.zoneIndex === 0,
    pivot: fieldPivot(field),
    min: zoneMinimum(field, ref.zoneIndex),
    ratioByDefault: field.type === "image",
    snaps: !isTurned(field.rotation),
    lines: collectSnapLines(template, [zoneKey(ref)]),
  };
}

export function startRotate(field: Field, ref: ZoneRef, press: Point): RotateStart | null {
  const zone = field.zones[ref.zoneIndex];
  if (!zone) return null;
  const pivot = fieldPivot(field);
  return {
    kind: "rotate",
    ref,
    zone,
    startDeg: field.rotation,
    grabDeg: angleFromPivot(pivot.x, pivot.y, press.x, press.y),
    pivot,
  };
}

// ---------------------------------------------------------------------------------------------
// Steps

const ALL_EDGES: readonly EdgeKind[] = ["start", "centre", "end"];

function snapsNow(start: MoveStart | ResizeStart, mods: GestureModifiers, snapOn: boolean): boolean {
  return snapOn && start.snaps && !mods.snapOff;
}

/** `dx`, `dy` are the pointer's displacement in mm since the press; the store rounds the commit. */
export function stepMove(start: MoveStart, dx: number, dy: number, mods: GestureModifiers, snapOn: boolean, tolerance: number): MoveStep {
  // Shift locks the move to its larger axis; equal magnitudes lock to horizontal.
  const mx = mods.shift && Math.abs(dy) > Math.abs(dx) ? 0 : dx;
  const my = mods.shift && !(Math.abs(dy) > Math.abs(dx)) ? 0 : dy;
  const snapping = snapsNow(start, mods, snapOn);
  if (!snapping) return { kind: "move", dx: mx, dy: my, guides: [] };
  const { bounds, lines } = start;
  const vertical = Math.abs(dy) > Math.abs(dx);
  const sx = mods.shift && vertical ? 0 : snapDelta(mx, edgeAnchors(bounds.x, bounds.w), lines.x, tolerance);
  const sy = mods.shift && !vertical ? 0 : snapDelta(my, edgeAnchors(bounds.y, bounds.h), lines.y, tolerance);
  const moved = { ...bounds, x: bounds.x + sx, y: bounds.y + sy };
  return { kind: "move", dx: sx, dy: sy, guides: buildGuides(moved, lines, { x: ALL_EDGES, y: ALL_EDGES }) };
}

export function stepResize(start: ResizeStart, dx: number, dy: number, mods: GestureModifiers, snapOn: boolean, tolerance: number): ResizeStep {
  const handle = start.dir;
  const keepRatio = isCorner(handle) && start.ratioByDefault !== mods.shift;
  const fromCentre = mods.alt;
  const snapping = snapsNow(start, mods, snapOn);
  let sx = dx;
  let sy = dy;
  const { zone, lines } = start;
  if (snapping) {
    sx = snapDelta(dx, resizeAnchors(zone.x, zone.x + zone.w, hasW(handle), hasE(handle), fromCentre), lines.x, tolerance);
    sy = snapDelta(dy, resizeAnchors(zone.y, zone.y + zone.h, hasN(handle), hasS(handle), fromCentre), lines.y, tolerance);
  }
  const next = resizeZoneRotated(zone, handle, sx, sy, {
    min: start.min,
    keepRatio,
    fromCentre,
    rotation: start.rotation,
    pivots: start.pivots,
  });
  if (!snapping) return { kind: "resize", zone: next, guides: [] };
  const which = { x: movingEdges(hasW(handle), hasE(handle), fromCentre), y: movingEdges(hasN(handle), hasS(handle), fromCentre) };
  return { kind: "resize", zone: next, guides: buildGuides(next, lines, which) };
}

/**
 * The edges a handle drags along one axis, each moving with the pointer; from the centre the
 * opposite edge moves too, against it.
 */
function resizeAnchors(startEdge: number, endEdge: number, dragsStart: boolean, dragsEnd: boolean, fromCentre: boolean): SnapAnchor[] {
  if (dragsEnd) return fromCentre ? [{ base: endEdge, sign: 1 }, { base: startEdge, sign: -1 }] : [{ base: endEdge, sign: 1 }];
  if (dragsStart) return fromCentre ? [{ base: startEdge, sign: 1 }, { base: endEdge, sign: -1 }] : [{ base: startEdge, sign: 1 }];
  return [];
}

/** The edges a handle moves along one axis: its own, and with Alt the opposite one too. */
function movingEdges(startSide: boolean, endSide: boolean, fromCentre: boolean): EdgeKind[] {
  if (!startSide && !endSide) return [];
  const kinds: EdgeKind[] = [];
  if (startSide || fromCentre) kinds.push("start");
  if (endSide || fromCentre) kinds.push("end");
  return kinds;
}

/** Right angles pull unless Ctrl or Meta is held, whatever the toolbar's snap switch says. */
export function stepRotate(start: RotateStart, pointer: Point, mods: GestureModifiers): RotateStep {
  const turn = angleFromPivot(start.pivot.x, start.pivot.y, pointer.x, pointer.y) - start.grabDeg;
  const { deg, snapped } = snapRotation(start.startDeg + turn, { stepped: mods.shift, free: mods.snapOff });
  return { kind: "rotate", deg, snapped };
}

// ---------------------------------------------------------------------------------------------
// Outcome and view

export class GestureKindMismatch extends Error {
  constructor() {
    super("gesture kind mismatch");
    this.name = "GestureKindMismatch";
  }
}

type Pair =
  | { kind: "move"; start: MoveStart; step: MoveStep }
  | { kind: "resize"; start: ResizeStart; step: ResizeStep }
  | { kind: "rotate"; start: RotateStart; step: RotateStep };

function pairOf(start: GestureStart, step: GestureStep): Pair {
  if (start.kind !== step.kind) throw new GestureKindMismatch();
  return { kind: start.kind, start, step } as Pair;
}

function sameZoneRounded(a: Zone, b: Zone): boolean {
  return roundMm(a.x) === roundMm(b.x) && roundMm(a.y) === roundMm(b.y) && roundMm(a.w) === roundMm(b.w) && roundMm(a.h) === roundMm(b.h);
}

/** True when committing the step would change nothing; such a gesture records no undo step. */
export function isNoopGesture(start: GestureStart, step: GestureStep): boolean {
  const pair = pairOf(start, step);
  switch (pair.kind) {
    case "move":
      return roundMm(pair.step.dx) === 0 && roundMm(pair.step.dy) === 0;
    case "resize":
      return sameZoneRounded(pair.step.zone, pair.start.zone);
    case "rotate":
      return normaliseAngle(pair.step.deg) === normaliseAngle(pair.start.startDeg);
  }
}

function turnedSpan(parts: readonly GestureGhost[]): Rect {
  return boundsOf(parts.map((part) => rotatedBounds(part.zone, part.rotation, part.pivot.x, part.pivot.y))) ?? { x: 0, y: 0, w: 0, h: 0 };
}

function moveView(start: MoveStart, step: MoveStep, pointer: Point): GestureView {
  const moved = start.items.map((item) => ({
    ref: item.ref,
    zone: { ...item.zone, x: item.zone.x + step.dx, y: item.zone.y + step.dy },
    rotation: item.rotation,
    pivot: { x: item.pivot.x + step.dx, y: item.pivot.y + step.dy },
  }));
  const primary = moved.find((item) => sameZoneRef(item.ref, start.primary)) ?? (moved[0] as (typeof moved)[number]);
  return {
    kind: "move",
    ref: primary.ref,
    zone: primary.zone,
    rotation: primary.rotation,
    pivot: primary.pivot,
    handle: "body",
    pointer,
    ghosts: start.items.map(({ zone, rotation, pivot }) => ({ zone, rotation, pivot })),
    guides: step.guides,
    measure: { kind: "position", x: start.bounds.x + step.dx, y: start.bounds.y + step.dy },
    snapped: false,
    span: turnedSpan(moved),
  };
}

function resizeMeasure(handle: ResizeHandle, zone: Zone): GestureMeasure {
  if (isCorner(handle)) return { kind: "size", w: zone.w, h: zone.h };
  if (handle === "n" || handle === "s") return { kind: "side", axis: "y", value: zone.h };
  return { kind: "side", axis: "x", value: zone.w };
}

function resizeView(start: ResizeStart, step: ResizeStep, pointer: Point): GestureView {
  const pivot = start.pivots ? zoneCentre(step.zone) : start.pivot;
  return {
    kind: "resize",
    ref: start.ref,
    zone: step.zone,
    rotation: start.rotation,
    pivot,
    handle: start.dir,
    pointer,
    ghosts: [{ zone: start.zone, rotation: start.rotation, pivot: start.pivots ? zoneCentre(start.zone) : start.pivot }],
    guides: step.guides,
    measure: resizeMeasure(start.dir, step.zone),
    snapped: false,
    span: turnedSpan([{ zone: step.zone, rotation: start.rotation, pivot }]),
  };
}

function rotateView(start: RotateStart, step: RotateStep, pointer: Point): GestureView {
  return {
    kind: "rotate",
    ref: start.ref,
    zone: start.zone,
    rotation: step.deg,
    pivot: start.pivot,
    handle: "rotate",
    pointer,
    ghosts: [],
    guides: [],
    measure: { kind: "angle", deg: step.deg },
    snapped: step.snapped,
    span: turnedSpan([{ zone: start.zone, rotation: step.deg, pivot: start.pivot }]),
  };
}

export function buildGestureView(start: GestureStart, step: GestureStep, pointer: Point): GestureView {
  const pair = pairOf(start, step);
  switch (pair.kind) {
    case "move":
      return moveView(pair.start, pair.step, pointer);
    case "resize":
      return resizeView(pair.start, pair.step, pointer);
    case "rotate":
      return rotateView(pair.start, pair.step, pointer);
  }
}
