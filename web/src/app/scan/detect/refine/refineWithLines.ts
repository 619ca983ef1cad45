/**
 * The refinement: scores the coarse rectangle and the candidate quadrilaterals made of straight
 * lines, keeps the coarse rectangle unless a candidate is clearly better, and says whether the
 * user must check the corners, why, and which ones.
 */
import { clampNumber } from "../../../ui/numberText";
import { roundTo2 } from "../geometry";
import { borderLines } from "../lines/borderLines";
import { candidateQuads, quadDistance, quadSides } from "../lines/candidates";
import { edgeMap } from "../lines/edges";
import { houghLines } from "../lines/hough";
import { lineThrough, signedDistance } from "../lines/line";
import type { CoarseResult, DetectionContext, DetectionResult, Point, Quad, ReasonCode, WorkImage } from "../types";
import { boxBlur } from "../workImage";
import { FRESH, type Scratch } from "../scratch";
import { detectionContext } from "./context";
import { refineCorners, type RefinedSides } from "./refineCorners";
import { ASSUMED_WIDTH_MM, scoreQuad, type QuadCandidate } from "./scoreQuad";
import { snapTargets } from "./snapTargets";

const MAX_CANDIDATES = 24;
/** A fallback gives way to a plausible candidate scoring above this. */
const FALLBACK_SCORE = 0.3;
/** A rival this close to the chosen score makes the choice ambiguous. */
const AMBIGUOUS_MARGIN = 0.08;
const MAX_SNAP_QUADS = 6;
const SNAP_SCORE = 0.35;

/** No doubts beats doubts; then the higher score; the first at equal score. */
function pickBest(gathered: readonly QuadCandidate[]): QuadCandidate | null {
  let best: QuadCandidate | null = null;
  for (const q of gathered) {
    if (!best) best = q;
    else {
      const clean = q.doubts.length === 0;
      const bestClean = best.doubts.length === 0;
      if ((clean && !bestClean) || (clean === bestClean && q.score > best.score)) best = q;
    }
  }
  return best;
}

const distanceToSide = (p: Point, quad: Quad, k: number): number => {
  const line = lineThrough(quad[k]!, quad[(k + 1) % 4]!);
  return line ? Math.abs(signedDistance(line, p)) : Infinity;
};

/**
 * Whether the best candidate b should replace a coarse result that found something (c is the
 * coarse quad scored): only when it is clearly elsewhere, plausible, and the coarse quad has a
 * plain fault.
 */
export function prefersCandidate(coarse: CoarseResult, c: QuadCandidate, b: QuadCandidate, m: number, ctx: DetectionContext): boolean {
  const extended = coarse.method.includes("+extended");
  if (quadDistance(b.quad, coarse.quad) <= m) return false;
  if (extended) {
    // An extended bottom was a guess: a candidate that agrees with the coarse quad elsewhere is that guess again.
    let agreeing = 0;
    for (let k = 0; k < 4; k++) {
      if (distanceToSide(coarse.quad[k]!, b.quad, k) <= m && distanceToSide(coarse.quad[(k + 1) % 4]!, b.quad, k) <= m) agreeing++;
    }
    if (agreeing >= 3) return false;
  }
  if (!b.plausible) return false;
  if (b.doubts.length > 0 && !(b.score > c.score + 0.1)) return false;
  if (coarse.method === "full-image" && !(ctx.pxPerMm !== null && c.plausible)) return true;
  if (!c.plausible || c.doubts.includes("cut-by-border")) return true;
  const judged = c.sides.filter((s) => !s.page && !(extended && s.side === "bottom"));
  if (judged.some((s) => s.evidence < 0.35)) return true;
  return judged.filter((s) => s.outer || s.evidence < 0.6).length >= 2;
}

/** The chosen quad has a page side and its other sides lie on the rival's: they differ only where the picture ends. */
export function differsOnlyOnPageSides(chosen: QuadCandidate, rival: QuadCandidate, m: number): boolean {
  if (!chosen.sides.some((s) => s.page)) return false;
  return chosen.sides.every((s, k) => {
    if (s.page) return true;
    const a = chosen.quad[k]!;
    const b = chosen.quad[(k + 1) % 4]!;
    return distanceToSide({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, rival.quad, k) <= m;
  });
}

/** The first clean rival that scores almost as well as the chosen quad and lies elsewhere. */
export function ambiguousRival(chosen: QuadCandidate, rivals: readonly QuadCandidate[], m: number): QuadCandidate | null {
  return (
    rivals.find(
      (r) =>
        r !== chosen &&
        r.doubts.length === 0 &&
        r.score >= chosen.score - AMBIGUOUS_MARGIN &&
        quadDistance(r.quad, chosen.quad) > m &&
        !differsOnlyOnPageSides(chosen, r, m),
    ) ?? null
  );
}

/** The choice between the scored coarse quad and the gathered candidates, and what the user is told. */
export interface Decision {
  chosen: QuadCandidate;
  /** The coarse result stays (its quad, confidence, method and angle). */
  coarseStays: boolean;
  reasons: ReasonCode[];
  doubtful: number[];
  /** The quads whose sides and corners the corner editor may snap to, chosen first. */
  snapQuads: Quad[];
}

export function decide(coarse: CoarseResult, c: QuadCandidate, gathered: readonly QuadCandidate[], m: number, ctx: DetectionContext): Decision {
  const best = pickBest(gathered);
  const fallback = coarse.method.startsWith("fallback");
  const replace = best !== null && (fallback ? best.plausible && best.score > FALLBACK_SCORE : prefersCandidate(coarse, c, best, m, ctx));
  const chosen = replace && best ? best : c;

  const reasons: ReasonCode[] = [...chosen.doubts];
  if (!replace && coarse.method.includes("+extended")) reasons.push("extended");
  if (!replace && fallback) reasons.push("not-found");
  const all = [c, ...gathered];
  const rival = ambiguousRival(chosen, all, m);
  if (rival) reasons.push("ambiguous");

  let doubtful: number[] = [];
  if (reasons.length > 0) {
    doubtful = [...chosen.doubtful];
    if (doubtful.length === 0 && rival) {
      doubtful = [0, 1, 2, 3].filter((k) => Math.hypot(chosen.quad[k]!.x - rival.quad[k]!.x, chosen.quad[k]!.y - rival.quad[k]!.y) > m);
    }
    if (doubtful.length === 0) doubtful = [0, 1, 2, 3];
  }

  const snapQuads: Quad[] = [chosen.quad];
  for (const q of all) {
    if (snapQuads.length >= MAX_SNAP_QUADS) break;
    if (q !== chosen && q.plausible && q.score >= SNAP_SCORE) snapQuads.push(q.quad);
  }
  return { chosen, coarseStays: !replace, reasons, doubtful, snapQuads };
}

/**
 * @param W, H the picture's size in work pixels, not rounded
 * @param mmPerPx millimetres per work pixel, or null when the scale is unknown
 * @param blur the blur radius a black-and-white scan went through, else 0
 */
export function refineWithLines(image: WorkImage, coarse: CoarseResult, W: number, H: number, mmPerPx: number | null, blur: number, scratch: Scratch = FRESH): DetectionResult {
  const ctx = detectionContext(image, coarse, mmPerPx, blur, scratch);
  const map = edgeMap(coarse.smooth ?? boxBlur(image, 1, 1, scratch), undefined, scratch);
  const minVotes = Math.max(30, 0.08 * Math.min(image.width, image.height));
  const lines = [...houghLines(map, minVotes, scratch), ...borderLines(ctx, W, H)];
  const candidates = candidateQuads(lines, W, H, MAX_CANDIDATES);

  const c = scoreQuad(ctx, coarse.quad);
  const p = ctx.pxPerMm ?? quadSides(coarse.quad).w / ASSUMED_WIDTH_MM;
  const m = Math.max(2, 0.8 * p);
  const gathered: QuadCandidate[] = [];
  const refinedSides: RefinedSides = new Map();
  for (const candidate of candidates) {
    const scored = scoreQuad(ctx, refineCorners(ctx, candidate.quad, refinedSides));
    const close = gathered.findIndex((g) => quadDistance(g.quad, scored.quad) < m);
    if (close < 0) gathered.push(scored);
    else if (scored.score > (gathered[close] as QuadCandidate).score) gathered[close] = scored;
  }

  const { chosen, coarseStays, reasons, doubtful, snapQuads } = decide(coarse, c, gathered, m, ctx);
  const unsure = reasons.length > 0;
  const targets = snapTargets(snapQuads, W, H);
  if (coarseStays) {
    return {
      quad: coarse.quad.map((pt) => ({ ...pt })) as Quad,
      confidence: coarse.confidence,
      method: coarse.method,
      angleDeg: coarse.angleDeg,
      unsure,
      reasons,
      doubtful,
      ...targets,
    };
  }
  const [tl, tr] = chosen.quad;
  return {
    quad: chosen.quad.map((pt) => ({ ...pt })) as Quad,
    confidence: roundTo2(clampNumber(chosen.score, 0.05, 0.99)),
    method: "lines",
    angleDeg: roundTo2((Math.atan2(tr.y - tl.y, tr.x - tl.x) * 180) / Math.PI),
    unsure,
    reasons,
    doubtful,
    ...targets,
  };
}
