/**
 * The refinement's one entry point. Straight-line candidates are not built yet, so the coarse
 * rectangle stays the result, with the reasons and doubtful corners the refinement would give it
 * when no candidate beats it.
 */
import type { CoarseResult, DetectionResult, Point, Quad, ReasonCode, Segment, WorkImage } from "./types";

/** Snap targets within this many pixels of one already taken add nothing. */
const SAME_TARGET = 2;

const near = (p: Point, q: Point) => Math.hypot(p.x - q.x, p.y - q.y) <= SAME_TARGET;

/** The sides and inside corners of the quads, without near-duplicates, for the corner editor to snap to. */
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

export function refineWithLines(
  _image: WorkImage,
  coarse: CoarseResult,
  W: number,
  H: number,
  _mmPerPx: number | null,
  _blur: number,
): DetectionResult {
  const reasons: ReasonCode[] = [];
  if (coarse.method.includes("+extended")) reasons.push("extended");
  if (coarse.method.startsWith("fallback")) reasons.push("not-found");
  const unsure = reasons.length > 0;
  return {
    quad: coarse.quad.map((p) => ({ ...p })) as Quad,
    confidence: coarse.confidence,
    method: coarse.method,
    angleDeg: coarse.angleDeg,
    unsure,
    reasons,
    doubtful: unsure ? [0, 1, 2, 3] : [],
    ...snapTargets([coarse.quad], W, H),
  };
}
