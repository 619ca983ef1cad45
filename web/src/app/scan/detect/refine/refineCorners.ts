/** Moves a quad's corners onto sub-pixel fits of its sides' brightness steps. */
import { robustLineFit } from "../lineFit";
import { intersectLines, lineThrough } from "../lines/line";
import type { DetectionContext, Point, Quad } from "../types";
import { reusedDoubles } from "../scratch";
import { alongSide, borderDistance, crossProfile, probePositions, reusedProfileBuffers, sideConstants, sideAxes, stepStrength } from "./profile";
import { quadPxPerMm } from "./scoreQuad";

const MIN_SAMPLES = 8;
const FIT_TOLERANCE = 0.5;
/** A side may lean this much (offset over position) from where it was. */
const MAX_SLOPE = 0.02;
/** Corners that move farther than this many millimetres leave the quad as it was. */
const MAX_MOVE_MM = 3;

const sideBuffers = reusedProfileBuffers();
/** The step strengths across one profile, every one written before any is read. */
const strengthsWork = reusedDoubles();

/** The side from a to b moved onto its fitted step, or none when the step cannot be followed. */
function refinedSide(ctx: DetectionContext, a: Point, b: Point, r: number): [Point, Point] | null {
  const axes = sideAxes(a, b);
  if (axes.length === 0) return null;
  const k = sideConstants(r, ctx.noise);
  const ts: number[] = [];
  const offsets: number[] = [];
  const buffers = sideBuffers(k.q);
  const strengths = strengthsWork(2 * k.s + 1);
  for (const t of probePositions(axes.length, k.spacing)) {
    if (borderDistance(ctx, alongSide(axes, t), axes.n) < k.q + 1) continue;
    crossProfile(ctx.gray, axes, t, buffers);
    for (let c = -k.s; c <= k.s; c++) strengths[c + k.s] = stepStrength(buffers, c, k.f);
    let best = 0;
    for (let i = 1; i < strengths.length; i++) if ((strengths[i] as number) > (strengths[best] as number)) best = i;
    const peak = strengths[best] as number;
    if (peak < k.g) continue;
    let offset = best - k.s;
    if (best > 0 && best < strengths.length - 1) {
      const before = strengths[best - 1] as number;
      const after = strengths[best + 1] as number;
      const curve = before - 2 * peak + after;
      if (curve < 0) offset += Math.max(-0.5, Math.min(0.5, (0.5 * (before - after)) / curve));
    }
    ts.push(t);
    offsets.push(offset);
  }
  if (ts.length < MIN_SAMPLES) return null;
  const fit = robustLineFit(ts, offsets, FIT_TOLERANCE);
  if (!fit || fit.inlierCount < ts.length / 2 || Math.abs(fit.slope) > MAX_SLOPE) return null;
  return [alongSide(axes, 0, fit.intercept), alongSide(axes, axes.length, fit.slope * axes.length + fit.intercept)];
}

/** Refined sides by their corners and scale: candidates that share a pair of crossing lines share the side between them. */
export type RefinedSides = Map<string, [Point, Point] | null>;

/** @param known sides already refined on the same picture, added to as sides are refined */
export function refineCorners(ctx: DetectionContext, quad: Quad, known: RefinedSides = new Map()): Quad {
  const r = quadPxPerMm(ctx, quad);
  const sides = quad.map((a, k) => {
    const b = quad[(k + 1) % 4]!;
    const key = `${a.x} ${a.y} ${b.x} ${b.y} ${r}`;
    let refined = known.get(key);
    if (refined === undefined) {
      refined = refinedSide(ctx, a, b, r);
      known.set(key, refined);
    }
    return lineThrough(...(refined ?? [a, b]));
  });
  const corners: Point[] = [];
  for (let k = 0; k < 4; k++) {
    const incoming = sides[(k + 3) % 4];
    const outgoing = sides[k];
    const corner = incoming && outgoing ? intersectLines(incoming, outgoing) : null;
    if (!corner || Math.hypot(corner.x - quad[k]!.x, corner.y - quad[k]!.y) > MAX_MOVE_MM * r) return quad;
    corners.push(corner);
  }
  return corners as Quad;
}
