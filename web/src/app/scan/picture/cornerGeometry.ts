/** The geometry of the corner editor: snapping a dragged corner and moving a side. */
import type { Point, Quad, Segment } from "../detect";

export const SNAP_RADIUS_PX = 12;

export interface SnapResult {
  point: Point;
  /** The target corner it snapped to, when it did. */
  corner: Point | null;
  /** The target edge it snapped to, when it did. */
  edge: Segment | null;
}

const dist = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);

/**
 * The point snapped within `radius` (picture pixels): to the nearest target corner (the later at
 * equal distance), else to the nearest point of an edge whose projection falls within the segment
 * extended by the radius (the later at equal distance); else the point itself.
 */
export function snapPoint(point: Point, corners: readonly Point[], edges: readonly Segment[], radius: number): SnapResult {
  let best: Point | null = null;
  let bestDistance = Infinity;
  for (const corner of corners) {
    const d = dist(point, corner);
    if (d <= radius && d <= bestDistance) {
      best = corner;
      bestDistance = d;
    }
  }
  if (best) return { point: { x: best.x, y: best.y }, corner: best, edge: null };
  let bestEdge: Segment | null = null;
  let bestPoint: Point | null = null;
  bestDistance = Infinity;
  for (const edge of edges) {
    const dx = edge.b.x - edge.a.x;
    const dy = edge.b.y - edge.a.y;
    const length = Math.hypot(dx, dy);
    if (length === 0) continue;
    // Position along the segment in pixels from its start.
    const along = ((point.x - edge.a.x) * dx + (point.y - edge.a.y) * dy) / length;
    if (along < -radius || along > length + radius) continue;
    const foot = { x: edge.a.x + (dx * along) / length, y: edge.a.y + (dy * along) / length };
    const d = dist(point, foot);
    if (d <= radius && d <= bestDistance) {
      bestEdge = edge;
      bestPoint = foot;
      bestDistance = d;
    }
  }
  return bestPoint ? { point: bestPoint, corner: null, edge: bestEdge } : { point, corner: null, edge: null };
}

export const clampPoint = (point: Point, width: number, height: number): Point => ({
  x: Math.min(width, Math.max(0, point.x)),
  y: Math.min(height, Math.max(0, point.y)),
});

/** The snap targets: the detection's plus the picture's own four corners and borders. */
export function snapTargets(detected: { corners: readonly Point[]; edges: readonly Segment[] }, width: number, height: number) {
  const frame: Point[] = [
    { x: 0, y: 0 },
    { x: width, y: 0 },
    { x: width, y: height },
    { x: 0, y: height },
  ];
  const borders: Segment[] = frame.map((a, i) => ({ a, b: frame[(i + 1) % 4]! }));
  return { corners: [...detected.corners, ...frame], edges: [...detected.edges, ...borders] };
}

function lineIntersection(p: Point, r: Point, q: Point, s: Point): Point | null {
  const cross = r.x * s.y - r.y * s.x;
  if (Math.abs(cross) < 1e-12) return null;
  const t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / cross;
  return { x: p.x + t * r.x, y: p.y + t * r.y };
}

/**
 * Moves side `side` (0 top, 1 right, 2 bottom, 3 left: corners side and side + 1) along its own
 * normal by the part of `delta` across it. Each moved corner lands where the moved side meets the
 * neighbouring side's line, or is plainly shifted when the lines do not meet or meet too far off.
 */
export function moveSide(quad: Quad, side: number, delta: Point, width: number, height: number): Quad {
  const i = side;
  const j = (side + 1) % 4;
  const a = quad[i]!;
  const b = quad[j]!;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = Math.hypot(dx, dy);
  if (length === 0) return quad;
  const normal = { x: -dy / length, y: dx / length };
  const shift = delta.x * normal.x + delta.y * normal.y;
  const move = { x: normal.x * shift, y: normal.y * shift };
  const direction = { x: dx, y: dy };
  const limit = 4 * Math.max(1, Math.abs(shift)) + 2;
  const place = (corner: Point, neighbour: Point): Point => {
    const shifted = { x: corner.x + move.x, y: corner.y + move.y };
    const met = lineIntersection(shifted, direction, corner, { x: neighbour.x - corner.x, y: neighbour.y - corner.y });
    const chosen = met && dist(met, shifted) <= limit ? met : shifted;
    return clampPoint(chosen, width, height);
  };
  const next = quad.map((p) => ({ ...p })) as Quad;
  next[i] = place(a, quad[(i + 3) % 4]!);
  next[j] = place(b, quad[(j + 1) % 4]!);
  return next;
}
