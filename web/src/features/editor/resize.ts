/** Resizing a zone by one of its eight handles, on the zone's own axes or on a turned field. */
import { isTurned } from "@/app/model/geometry";
import type { Zone } from "@/app/model/template";
import { normaliseAngle, rotateVector, zoneCentre } from "./angles";
import { roundTo } from "./rounding";
import type { Size } from "./zoneSizes";

export const resizeHandles = ["nw", "n", "ne", "e", "se", "s", "sw", "w"] as const;
export type ResizeHandle = (typeof resizeHandles)[number];

/** Where each handle sits, as fractions of the zone's width and height. */
export const HANDLE_ANCHORS: Readonly<Record<ResizeHandle, readonly [number, number]>> = {
  nw: [0, 0],
  n: [0.5, 0],
  ne: [1, 0],
  e: [1, 0.5],
  se: [1, 1],
  s: [0.5, 1],
  sw: [0, 1],
  w: [0, 0.5],
};

export const hasW = (handle: ResizeHandle): boolean => handle.endsWith("w");
export const hasE = (handle: ResizeHandle): boolean => handle.endsWith("e");
export const hasN = (handle: ResizeHandle): boolean => handle.startsWith("n");
export const hasS = (handle: ResizeHandle): boolean => handle.startsWith("s");
export const isCorner = (handle: ResizeHandle): boolean => handle.length === 2;

const CURSOR_BASE: Readonly<Record<ResizeHandle, number>> = {
  e: 0,
  se: 45,
  s: 90,
  sw: 135,
  w: 180,
  nw: 225,
  n: 270,
  ne: 315,
};
const CURSORS = ["ew-resize", "nwse-resize", "ns-resize", "nesw-resize"] as const;

/** The resize cursor that points along the handle's direction on the turned zone. */
export function resizeCursor(handle: ResizeHandle, rotation: number): (typeof CURSORS)[number] {
  const a = normaliseAngle(CURSOR_BASE[handle] + rotation) % 180;
  return CURSORS[Math.round(a / 45) % 4] as (typeof CURSORS)[number];
}

export interface ResizeOptions {
  min: Size;
  /** Places kept after the point; 2 unless given. */
  decimals?: number;
  /** Alt: both sides move, the centre stays. */
  fromCentre?: boolean;
  keepRatio?: boolean;
}

/** `dx`, `dy` are the pointer's displacement on the zone's own axes. */
export function resizeZone(zone: Zone, handle: ResizeHandle, dx: number, dy: number, options: ResizeOptions): Zone {
  const { min, decimals = 2, fromCentre = false, keepRatio = false } = options;
  const { x, y, w, h } = zone;
  const right = x + w;
  const bottom = y + h;
  const k = fromCentre ? 2 : 1;
  let W = hasW(handle) ? w - k * dx : hasE(handle) ? w + k * dx : w;
  let H = hasN(handle) ? h - k * dy : hasS(handle) ? h + k * dy : h;
  const ratioKept = keepRatio && h > 0;

  if (ratioKept) {
    const ratio = w / h;
    const horizontal = hasW(handle) || hasE(handle);
    const vertical = hasN(handle) || hasS(handle);
    if (horizontal && (!vertical || Math.abs(W - w) >= Math.abs(H - h))) H = W / ratio;
    else W = H * ratio;
    const smallest = Math.max(min.w, min.h * ratio);
    if (W < smallest) {
      W = smallest;
      H = W / ratio;
    }
  } else {
    W = Math.max(min.w, W);
    H = Math.max(min.h, H);
  }

  let nx = x;
  let ny = y;
  if (fromCentre) {
    nx = x + (w - W) / 2;
    ny = y + (h - H) / 2;
  } else {
    if (hasW(handle)) nx = right - W;
    if (hasN(handle)) ny = bottom - H;
    if (ratioKept && !isCorner(handle)) {
      if (handle === "n" || handle === "s") nx = x + (w - W) / 2;
      else ny = y + (h - H) / 2;
    }
  }
  return { x: roundTo(nx, decimals), y: roundTo(ny, decimals), w: roundTo(W, decimals), h: roundTo(H, decimals) };
}

export interface RotatedResizeOptions extends ResizeOptions {
  rotation: number;
  /** The zone is its field's first, so the pivot moves with it. */
  pivots: boolean;
}

/**
 * `dx`, `dy` are a screen-space pointer delta. For the first zone of a turned field the pivot is
 * the zone's own centre and moves as it is resized; the zone is shifted so that the edge opposite
 * the handle stays where it stands on the screen.
 */
export function resizeZoneRotated(zone: Zone, handle: ResizeHandle, dx: number, dy: number, options: RotatedResizeOptions): Zone {
  const { rotation, pivots, decimals = 2 } = options;
  const local = rotateVector(dx, dy, -rotation);
  const z = resizeZone(zone, handle, local.x, local.y, options);
  if (!pivots || !isTurned(rotation)) return z;
  const before = zoneCentre(zone);
  const after = zoneCentre(z);
  const u = { x: after.x - before.x, y: after.y - before.y };
  const d = rotateVector(u.x, u.y, rotation);
  return { ...z, x: roundTo(z.x + d.x - u.x, decimals), y: roundTo(z.y + d.y - u.y, decimals) };
}

/** The delta one arrow key gives a focused handle; null when the handle cannot change along that axis. */
export function keyboardResizeDelta(handle: ResizeHandle, key: string, step: number): { dx: number; dy: number } | null {
  const horizontal = hasW(handle) || hasE(handle);
  const vertical = hasN(handle) || hasS(handle);
  switch (key) {
    case "ArrowLeft":
      return horizontal ? { dx: -step, dy: 0 } : null;
    case "ArrowRight":
      return horizontal ? { dx: step, dy: 0 } : null;
    case "ArrowUp":
      return vertical ? { dx: 0, dy: -step } : null;
    case "ArrowDown":
      return vertical ? { dx: 0, dy: step } : null;
    default:
      return null;
  }
}
