/** Where the corner editor puts the picture, the magnifier and the snap badge. */
import type { Point } from "../detect";

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const MARGIN = 18;
const LOUPE_OFFSET = 95 / Math.SQRT2;
const LOUPE_INSET = 66;
const BADGE_GAP = 18;
const BADGE_INSET = 4;
const BADGE_CLEARANCE = 16;

/** The picture fitted into the area with a margin on each side, centred. */
export function editorFit(area: { width: number; height: number }, image: { width: number; height: number }) {
  const scale = Math.max(1e-6, Math.min((area.width - 2 * MARGIN) / image.width, (area.height - 2 * MARGIN) / image.height));
  return { scale, offsetX: (area.width - image.width * scale) / 2, offsetY: (area.height - image.height * scale) / 2 };
}

/** A side's angle in degrees, folded into −90° to 90°. */
export function sideAngle(a: Point, b: Point): number {
  let angle = (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI;
  if (angle > 90) angle -= 180;
  if (angle < -90) angle += 180;
  return angle;
}

// Where the area is too small for both insets, the middle is the fairest place.
const clampOrCentre = (value: number, low: number, high: number) => (low > high ? (low + high) / 2 : Math.min(high, Math.max(low, value)));

/** The magnifier's centre: diagonally away from the quad's centre, flipped and kept inside the area. */
export function loupePlacement(corner: Point, quadCentre: Point, area: { width: number; height: number }, size: number): Point & { distance: number } {
  const sx = corner.x >= quadCentre.x ? 1 : -1;
  const sy = corner.y >= quadCentre.y ? 1 : -1;
  const half = size / 2;
  let x = corner.x + sx * LOUPE_OFFSET;
  let y = corner.y + sy * LOUPE_OFFSET;
  if (x - half < 0 || x + half > area.width) x = corner.x - sx * LOUPE_OFFSET;
  if (y - half < 0 || y + half > area.height) y = corner.y - sy * LOUPE_OFFSET;
  x = clampOrCentre(x, LOUPE_INSET, area.width - LOUPE_INSET);
  y = clampOrCentre(y, LOUPE_INSET, area.height - LOUPE_INSET);
  return { x, y, distance: Math.hypot(corner.x - x, corner.y - y) };
}

const overlap = (a: Box, b: Box) => Math.max(0, Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x)) * Math.max(0, Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y));

/** Distance from a point to the nearest point of a box. */
const clearance = (box: Box, p: Point) => Math.hypot(Math.max(box.x - p.x, 0, p.x - box.x - box.width), Math.max(box.y - p.y, 0, p.y - box.y - box.height));

/** The snap badge's top-left corner near the corner, clear of it and, where possible, of the loupe. */
export function badgePlacement(corner: Point, area: { width: number; height: number }, badge: { width: number; height: number }, loupe: Box | null): Point {
  const above = { x: corner.x - badge.width / 2, y: corner.y - BADGE_GAP - badge.height };
  const below = { x: corner.x - badge.width / 2, y: corner.y + BADGE_GAP };
  const left = { x: corner.x - BADGE_GAP - badge.width, y: corner.y - badge.height / 2 };
  const right = { x: corner.x + BADGE_GAP, y: corner.y - badge.height / 2 };
  const loupeAbove = loupe !== null && loupe.y + loupe.height / 2 < corner.y;
  const loupeLeft = loupe !== null && loupe.x + loupe.width / 2 < corner.x;
  const diagonals = [
    { x: right.x, y: below.y },
    { x: left.x, y: below.y },
    { x: right.x, y: above.y },
    { x: left.x, y: above.y },
  ];
  const order = [...(loupeAbove ? [below, above] : [above, below]), ...(loupeLeft ? [right, left] : [left, right]), ...diagonals];
  let best: { box: Box; overlap: number } | null = null;
  for (const candidate of order) {
    const box = {
      x: clampOrCentre(candidate.x, BADGE_INSET, area.width - BADGE_INSET - badge.width),
      y: clampOrCentre(candidate.y, BADGE_INSET, area.height - BADGE_INSET - badge.height),
      width: badge.width,
      height: badge.height,
    };
    if (clearance(box, corner) < BADGE_CLEARANCE) continue;
    const covered = loupe ? overlap(box, loupe) : 0;
    if (covered === 0) return { x: box.x, y: box.y };
    if (!best || covered < best.overlap) best = { box, overlap: covered };
  }
  return best ? { x: best.box.x, y: best.box.y } : above;
}
