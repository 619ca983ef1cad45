/** A quad's score from the evidence along its sides, its shape and how it meets the picture's border. */
import { quadSides } from "../lines/candidates";
import { SIDE_NAMES, type DetectionContext, type Point, type Quad, type ReasonCode } from "../types";
import { quadPlausibility } from "./plausibility";
import { sideEvidence, type SideEvidence } from "./sideEvidence";

export interface QuadCandidate {
  quad: Quad;
  /** Top, right, bottom, left. */
  sides: SideEvidence[];
  score: number;
  plausible: boolean;
  typical: boolean;
  /** Every corner within half a pixel of the picture. */
  inside: boolean;
  doubts: ReasonCode[];
  /** Corner indices the user should check. */
  doubtful: number[];
}

/** Without a scale a quad is taken to be this many millimetres wide. */
export const ASSUMED_WIDTH_MM = 175;
const WEAK = 0.6;

/** Pixels per millimetre: the scale's, else as if the quad were 175 mm wide. */
export const quadPxPerMm = (ctx: DetectionContext, quad: Quad): number => ctx.pxPerMm ?? quadSides(quad).w / ASSUMED_WIDTH_MM;

const cornerInside = (ctx: DetectionContext, p: Point) =>
  p.x >= -0.5 && p.y >= -0.5 && p.x <= ctx.gray.width + 0.5 && p.y <= ctx.gray.height + 0.5;

const sideBadness = (s: SideEvidence) => (s.outer || s.near || s.faint ? 1 : 1 - Math.min(1, s.evidence / WEAK));

export function scoreQuad(ctx: DetectionContext, quad: Quad): QuadCandidate {
  const r = quadPxPerMm(ctx, quad);
  const sides = SIDE_NAMES.map((name, k) => sideEvidence(ctx, quad[k]!, quad[(k + 1) % 4]!, r, name));
  const cornersInside = quad.map((p) => cornerInside(ctx, p));
  const inside = cornersInside.every(Boolean);
  const { w, h } = quadSides(quad);
  const { plausible, typical } = quadPlausibility(quad, ctx.pxPerMm, ctx.gray.width, ctx.gray.height, w, h);
  const pageSides = sides.filter((s) => s.page).length;

  const doubts: ReasonCode[] = [];
  if (!inside) doubts.push("corner-outside");
  if (!plausible) doubts.push("implausible-shape");
  else if (!typical) doubts.push("unusual-shape");
  if (pageSides >= 3) doubts.push("whole-picture");
  else if (pageSides >= 1 && ctx.pxPerMm === null) doubts.push("cut-by-border");
  for (const s of sides) {
    if (s.evidence < WEAK) doubts.push(`weak-${s.side}`);
    if (s.outer) doubts.push(`outer-${s.side}`);
    if (s.faint) doubts.push(`faint-${s.side}`);
    if (s.near) doubts.push(`near-${s.side}`);
  }

  // A corner is as doubtful as the worse of its two sides; a corner outside the picture more so.
  const badness = sides.map(sideBadness);
  const corners = quad.map((_, k) => {
    if (!cornersInside[k]) return 2;
    const a = badness[(k + 3) % 4] as number;
    const b = badness[k] as number;
    return Math.max(a, b) + 0.01 * (a + b);
  });
  const worst = Math.max(...corners);
  const doubtful = worst > 0.3 ? corners.flatMap((v, k) => (Math.abs(v - worst) <= 1e-6 ? [k] : [])) : [];

  const meanEvidence = sides.reduce((sum, s) => sum + s.evidence, 0) / 4;
  const shape = typical ? 1 : plausible ? 0.8 : 0.45;
  const penalties = sides.reduce((sum, s) => sum + (s.outer ? 0.2 : 0) + (s.near ? 0.1 : 0) + (s.faint ? 0.05 : 0), 0);
  const score = Math.max(0, meanEvidence * shape * (inside ? 1 : 0.8) * (pageSides >= 3 ? 0.7 : 1) - penalties);
  return { quad, sides, score, plausible, typical, inside, doubts, doubtful };
}
