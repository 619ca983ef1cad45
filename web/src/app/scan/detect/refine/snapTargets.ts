/** The lines and corners the corner editor may snap to. */
import type { Point, Quad, Segment } from "../types";

/** Snap targets within this many pixels of one already taken add nothing. */
const SAME_TARGET = 2;

const near = (p: Point, q: Point) => Math.hypot(p.x - q.x, p.y - q.y) <= SAME_TARGET;

/** The sides and inside corners of the quads, without near-duplicates, in the quads' order. */
export function snapTargets(quads: readonly Quad[], W: number, H: number): { edges: Segment[]; corners: Point[] } {
  const edges: Segment[] = [];
  const corners: Point[] = [];
  for (const quad of quads) {
    quad.forEach((a, k) => {
      const b = quad[(k + 1) % 4] as Point;
      const taken = edges.some((e) => (near(e.a, a) && near(e.b, b)) || (near(e.a, b) && near(e.b, a)));
      if (!taken) edges.push({ a: { ...a }, b: { ...b } });
    });
    for (const c of quad) {
      if (c.x < 0 || c.y < 0 || c.x > W || c.y > H) continue;
      if (!corners.some((t) => near(t, c))) corners.push({ ...c });
    }
  }
  return { edges, corners };
}
