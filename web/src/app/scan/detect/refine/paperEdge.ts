/**
 * A nearer start for the corner check: when detection is unsure, the corners it hands the user
 * may lie on a printed border rule, on the picture's border or on print, millimetres from the
 * paper's edge. Plain paper on a plain lid still shows its edge as a faint but steady step in
 * level that a single scan line drowns in noise and texture. Averaged along short stretches of a
 * side the step stands out; the outermost step whose levels differ on both sides for a millimetre
 * (a thin rule does not) is the paper's edge, and a straight line through those steps is the side.
 */
import { robustLineFit } from "../lineFit";
import { intersectLines, lineThrough, signedDistance, type LineEquation } from "../lines/line";
import type { Point, Quad, WorkImage } from "../types";
import { quadPlausibility, squarenessDeg } from "./plausibility";
import { alongSide, sample, sideAxes, type SideAxes } from "./profile";
import { ASSUMED_WIDTH_MM } from "./scoreQuad";
import { quadSides } from "../lines/candidates";

/** How far from the unsure side the paper's edge is looked for, outward and inward, in millimetres. */
const REACH_MM = 20;
/** The stretch of a side one step is averaged over, in millimetres. */
const STRETCH_MM = 5;
/** The half-width of the windows that compare levels either side of a step, in millimetres. */
const STEP_WINDOW_MM = 0.6;
/** The levels either side must differ from this far out of the step to this far (a rule is 0.35 mm wide). */
const PERSIST_FROM_MM = 0.35;
const PERSIST_TO_MM = 1.5;
/** The least lid outside a step, in millimetres, whose level counts. */
const MIN_OUTSIDE_MM = 0.5;
/** The smallest step in grey levels worth taking, whatever the noise. */
const MIN_STEP = 1.2;
/** The share of a side's stretches whose steps must lie on one straight line. */
const MIN_INLIER_SHARE = 0.6;
const MAX_RMS_MM = 0.4;
/** A side the paper's edge moves less than this at both ends, in millimetres, stays where it was. */
const SAME_SIDE_MM = 0.6;
/** A new quad's corners keep this close to square, in degrees. */
const MAX_SQUARENESS_DEG = 2;

interface SideSteps {
  ts: number[];
  offsets: number[];
  signs: number[];
}

/** The mean level along a stretch of the side, at an outward offset. */
function stretchLevel(image: WorkImage, axes: SideAxes, t0: number, t1: number, offset: number): number {
  let sum = 0;
  let n = 0;
  for (let t = t0; t <= t1; t += 1) {
    const p = alongSide(axes, t, offset);
    sum += sample(image, p.x, p.y);
    n++;
  }
  return n > 0 ? sum / n : 0;
}

/**
 * Where the profile crosses the level between the paper's and the lid's, nearest the guess: the
 * edge to a fraction of a pixel.
 */
function halfLevelCrossing(at: (o: number) => number, from: number, to: number, level: number, guess: number): number {
  let nearest = guess;
  for (let o = from; o < to; o++) {
    const a = at(o) - level;
    const b = at(o + 1) - level;
    if (a === b || Math.sign(a) === Math.sign(b)) continue;
    const x = o + a / (a - b);
    if (nearest === guess || Math.abs(x - guess) < Math.abs(nearest - guess)) nearest = x;
  }
  return nearest;
}

/** How far a point may move along n before it leaves the picture. */
function roomOutward(image: WorkImage, p: Point, n: Point): number {
  const limits: number[] = [];
  if (n.x > 1e-9) limits.push((image.width - p.x) / n.x);
  if (n.x < -1e-9) limits.push(-p.x / n.x);
  if (n.y > 1e-9) limits.push((image.height - p.y) / n.y);
  if (n.y < -1e-9) limits.push(-p.y / n.y);
  return limits.length > 0 ? Math.min(...limits) : Infinity;
}

/**
 * The paper's edge across each stretch of one side, as an outward offset from it; where the
 * picture ends before any step, its border is taken (the paper runs up to it).
 */
function sideSteps(image: WorkImage, axes: SideAxes, r: number, noise: number): SideSteps {
  const steps: SideSteps = { ts: [], offsets: [], signs: [] };
  const stretch = Math.max(4, STRETCH_MM * r);
  const f = Math.max(3, Math.round(STEP_WINDOW_MM * r));
  // A pixel more than the rule's half-width: its ink blurs into the next pixel.
  const near = Math.max(2, Math.ceil(PERSIST_FROM_MM * r) + 1);
  const far = Math.max(near + 2, Math.round(PERSIST_TO_MM * r));
  const reach = Math.round(REACH_MM * r);
  const minOutside = Math.max(3, Math.round(MIN_OUTSIDE_MM * r));
  const count = Math.floor((0.84 * axes.length) / stretch);
  if (count < 1) return steps;
  const profile = new Float64Array(2 * reach + 1);
  for (let s = 0; s < count; s++) {
    const t0 = 0.08 * axes.length + s * stretch;
    const t1 = t0 + stretch - 1;
    const room = Math.floor(Math.min(roomOutward(image, alongSide(axes, t0), axes.n), roomOutward(image, alongSide(axes, t1), axes.n)) - 0.5);
    const outer = Math.min(reach, room);
    const inner = -reach;
    if (outer - inner < 2 * far) continue;
    for (let o = inner; o <= outer; o++) profile[o + reach] = stretchLevel(image, axes, t0, t1, o);
    const at = (o: number) => profile[o + reach] as number;
    const mean = (from: number, to: number) => {
      let sum = 0;
      for (let o = from; o <= to; o++) sum += at(o);
      return sum / (to - from + 1);
    };
    const stepAt = (c: number) => mean(c + 1, Math.min(outer, c + f)) - mean(Math.max(inner, c - f), c - 1);
    // The lid all the way out from a paper's edge is plain; paper, with its pattern and print, is not.
    // Judged by the means of f offsets at a time, so that noise alone hardly spreads them.
    const flat = (from: number, to: number, limit: number) => {
      let lo = Infinity;
      let hi = -Infinity;
      for (let o = from; o <= to; o += f) {
        const level = mean(o, Math.min(to, o + f - 1));
        lo = Math.min(lo, level);
        hi = Math.max(hi, level);
      }
      return hi - lo < limit;
    };
    // A rule steps back just inside: an edge does not.
    const thinLine = (c: number, sign: number, size: number) => {
      for (let q = c - 1; q >= Math.max(inner + f, c - near - f); q--) if (-sign * stepAt(q) > 0.5 * size) return true;
      return false;
    };
    // A stretch's level is the mean of some `stretch` pixels: its noise shrinks by their root.
    const levelNoise = noise / Math.sqrt(stretch);
    const threshold = Math.max(MIN_STEP, 4.5 * levelNoise * Math.sqrt(2 / f));
    let found: { offset: number; sign: number } | null = null;
    // From the outside in: the first step that holds is the paper's edge.
    for (let o = outer - f; o >= inner + far; o--) {
      const step = mean(o + 1, o + f) - mean(o - f, o - 1);
      if (Math.abs(step) < threshold) continue;
      // Its strongest point nearby.
      let best = o;
      let bestStep = Math.abs(step);
      for (let q = o - 1; q >= Math.max(inner + far, o - f); q--) {
        const here = Math.abs(stepAt(q));
        if (here > bestStep) {
          best = q;
          bestStep = here;
        }
      }
      // A sliver of lid at the picture's border, a pixel or two, is too little to tell a level by.
      const outside = best + near + minOutside <= outer ? mean(best + near, Math.min(outer, best + far)) : null;
      const inside = mean(best - far, best - near);
      const sign = Math.sign(step);
      if (outside !== null && Math.sign(outside - inside) === sign && Math.abs(outside - inside) >= threshold && flat(best + near, outer, threshold) && !thinLine(best, sign, bestStep)) {
        found = { offset: halfLevelCrossing(at, best - f, Math.min(outer, best + f), (outside + inside) / 2, best + 0.5), sign };
        break;
      }
      if (outside === null) break;
      o = best - f;
    }
    if (found) {
      steps.ts.push((t0 + t1) / 2);
      steps.offsets.push(found.offset);
      steps.signs.push(found.sign);
    } else if (room <= reach) {
      // Nothing steps before the picture ends: the paper reaches its border.
      steps.ts.push((t0 + t1) / 2);
      steps.offsets.push(room);
      steps.signs.push(0);
    }
  }
  return steps;
}

/** The straight line through a side's steps, when enough of them agree. */
function sideLine(axes: SideAxes, steps: SideSteps, stretches: number, r: number): { line: LineEquation; sign: number } | null {
  const fit = robustLineFit(steps.ts, steps.offsets, Math.max(1, 0.3 * r));
  if (!fit || fit.inlierCount < Math.max(6, MIN_INLIER_SHARE * stretches) || fit.rms > MAX_RMS_MM * r) return null;
  let sign = 0;
  let stepped = 0;
  steps.signs.forEach((s, i) => {
    if (!fit.inliers[i]) return;
    sign += s;
    if (s !== 0) stepped++;
  });
  // A side along which the paper runs into the picture's border shows no edge of its own.
  if (2 * stepped <= fit.inlierCount) return null;
  const line = lineThrough(alongSide(axes, 0, fit.intercept), alongSide(axes, axes.length, fit.slope * axes.length + fit.intercept));
  return line ? { line, sign: Math.sign(sign) } : null;
}

/** Whether both ends of a side lie on the same border of the picture. */
function alongBorder(image: WorkImage, a: Point, b: Point): boolean {
  const on = (u: number, v: number, edge: number) => Math.abs(u - edge) <= 1 && Math.abs(v - edge) <= 1;
  return on(a.x, b.x, 0) || on(a.y, b.y, 0) || on(a.x, b.x, image.width) || on(a.y, b.y, image.height);
}

/**
 * The quad through the paper's edge near an unsure quad, sides without a coherent edge kept as
 * they were; none when no side moved or the result is not a plausible, square cheque.
 * @param pxPerMm work pixels per millimetre, or null when the scale is unknown (a cheque's usual width is assumed)
 * @param noise the work image's pixel noise
 */
export function paperEdgeQuad(image: WorkImage, quad: Quad, pxPerMm: number | null, noise: number): Quad | null {
  const r = pxPerMm ?? quadSides(quad).w / ASSUMED_WIDTH_MM;
  if (!(r > 0)) return null;
  const lines: LineEquation[] = [];
  const signs: number[] = [];
  let moved = 0;
  for (let k = 0; k < 4; k++) {
    const axes = sideAxes(quad[k]!, quad[(k + 1) % 4]!);
    const stretches = Math.floor((0.84 * axes.length) / Math.max(4, STRETCH_MM * r));
    const found = stretches >= 1 ? sideLine(axes, sideSteps(image, axes, r, noise), stretches, r) : null;
    const kept = lineThrough(quad[k]!, quad[(k + 1) % 4]!);
    if (!kept) return null;
    // The detector measured its own side more finely: a side the edge barely moves stays, unless
    // it was only the picture's border.
    const barely = found !== null && !alongBorder(image, quad[k]!, quad[(k + 1) % 4]!) && Math.max(Math.abs(signedDistance(found.line, quad[k]!)), Math.abs(signedDistance(found.line, quad[(k + 1) % 4]!))) < SAME_SIDE_MM * r;
    if (found && found.sign !== 0) signs.push(found.sign);
    if (found && !barely) {
      lines.push(found.line);
      moved++;
    } else lines.push(kept);
  }
  // The lid is lighter, or darker, than the paper all round.
  if (moved === 0 || signs.some((s) => s !== signs[0])) return null;
  const corners: Point[] = [];
  for (let k = 0; k < 4; k++) {
    const p = intersectLines(lines[(k + 3) % 4]!, lines[k]!);
    if (!p) return null;
    corners.push(p);
  }
  const next = corners as Quad;
  const slack = r;
  if (next.some((p) => p.x < -slack || p.y < -slack || p.x > image.width + slack || p.y > image.height + slack)) return null;
  const { w, h } = quadSides(next);
  if (!quadPlausibility(next, pxPerMm, image.width, image.height, w, h).plausible || squarenessDeg(next) > MAX_SQUARENESS_DEG) return null;
  return next;
}
