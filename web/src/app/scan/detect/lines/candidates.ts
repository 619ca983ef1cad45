/**
 * Candidate quadrilaterals: two nearly horizontal and two nearly vertical lines, ranked by how much
 * of their sides edges support, with a small bonus for size.
 */
import type { Candidate, DetectedLine, Point, Quad } from "../types";
import { intersectLines, positionOf, reversedLine, supportFraction } from "./line";

/** The largest distance between corresponding corners. */
export function quadDistance(a: Quad, b: Quad): number {
  let worst = 0;
  for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.hypot(a[k]!.x - b[k]!.x, a[k]!.y - b[k]!.y));
  return worst;
}

const dist = (p: Point, q: Point) => Math.hypot(q.x - p.x, q.y - p.y);

/** Mean of the top and bottom side lengths, and of the left and right. */
export function quadSides(quad: Quad): { w: number; h: number } {
  const [tl, tr, br, bl] = quad;
  return { w: (dist(tl, tr) + dist(bl, br)) / 2, h: (dist(tl, bl) + dist(tr, br)) / 2 };
}

const MIN_ANGLE = 50;
const MAX_ANGLE = 130;

/**
 * A shape a cheque could have: every turn clockwise on screen, every corner 50° to 130°, at least
 * 0.12 × L wide and 0.04 × L high, width / height from 1.3 to 3.5.
 */
export function roughQuadShape(quad: Quad, L: number): boolean {
  for (let k = 0; k < 4; k++) {
    const prev = quad[(k + 3) % 4]!;
    const here = quad[k]!;
    const next = quad[(k + 1) % 4]!;
    const inX = here.x - prev.x;
    const inY = here.y - prev.y;
    const outX = next.x - here.x;
    const outY = next.y - here.y;
    const lengths = Math.hypot(inX, inY) * Math.hypot(outX, outY);
    if (lengths === 0 || inX * outY - inY * outX <= 0) return false;
    // The corner's angle, between the sides as seen from the corner.
    const angle = (Math.acos(Math.max(-1, Math.min(1, (-inX * outX - inY * outY) / lengths))) * 180) / Math.PI;
    if (angle < MIN_ANGLE || angle > MAX_ANGLE) return false;
  }
  const { w, h } = quadSides(quad);
  if (w < 0.12 * L || h < 0.04 * L) return false;
  const ratio = w / h;
  return ratio >= 1.3 && ratio <= 3.5;
}

/** "h" lines with their normal pointing down and "v" lines with theirs pointing right. */
export function orientLine(line: DetectedLine): DetectedLine {
  const reverse = line.family === "h" ? line.ny < 0 : line.nx < 0;
  return reverse ? reversedLine(line) : line;
}

/** The quick score's share of edge support along the side from corner p to corner q. */
const sideSupport = (line: DetectedLine, p: Point, q: Point) => supportFraction(line, positionOf(line, p), positionOf(line, q));

export function candidateQuads(lines: readonly DetectedLine[], W: number, H: number, limit = 24): Candidate[] {
  const L = Math.max(W, H);
  const placed = (family: "h" | "v") =>
    lines
      .filter((line) => line.family === family)
      .map(orientLine)
      .map((line) => ({
        line,
        // "h" lines by their height at the middle column, "v" lines by their x at the middle row.
        at: family === "h" ? (line.c - line.nx * (W / 2)) / line.ny : (line.c - line.ny * (H / 2)) / line.nx,
      }))
      .sort((a, b) => a.at - b.at);
  const hs = placed("h");
  const vs = placed("v");
  const margin = 0.05 * L;
  const outside = (p: Point) => p.x < -margin || p.y < -margin || p.x > W + margin || p.y > H + margin;

  // Every quad's corners are crossings of one "h" and one "v" line: each pair is crossed once.
  const crossings = hs.map((top) => vs.map((left) => intersectLines(top.line, left.line)));
  const found: Candidate[] = [];
  for (let i = 0; i < hs.length; i++) {
    for (let j = i + 1; j < hs.length; j++) {
      if (hs[j]!.at - hs[i]!.at < 0.04 * L) continue;
      const top = hs[i]!.line;
      const bottom = hs[j]!.line;
      for (let a = 0; a < vs.length; a++) {
        for (let b = a + 1; b < vs.length; b++) {
          if (vs[b]!.at - vs[a]!.at < 0.1 * L) continue;
          const left = vs[a]!.line;
          const right = vs[b]!.line;
          if (top.border && bottom.border && left.border && right.border) continue;
          const corners = [crossings[i]![a], crossings[i]![b], crossings[j]![b], crossings[j]![a]] as (Point | null)[];
          if (corners.some((p) => p === null || outside(p))) continue;
          const quad = corners as Quad;
          if (!roughQuadShape(quad, L)) continue;
          const [tl, tr, br, bl] = quad;
          const support = (sideSupport(top, tl, tr) + sideSupport(right, tr, br) + sideSupport(bottom, br, bl) + sideSupport(left, bl, tl)) / 4;
          const { w, h } = quadSides(quad);
          found.push({ quad, lines: [top, right, bottom, left], quick: support + (0.04 * w * h) / (W * H) });
        }
      }
    }
  }
  // Array.prototype.sort is stable: equal scores keep the order they were made in.
  found.sort((a, b) => b.quick - a.quick);
  const apart = Math.max(2, 0.004 * L);
  const taken: Candidate[] = [];
  for (const candidate of found) {
    if (taken.length >= limit) break;
    if (taken.some((t) => quadDistance(t.quad, candidate.quad) < apart)) continue;
    taken.push(candidate);
  }
  return taken;
}
