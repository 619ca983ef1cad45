/**
 * The evidence that a quad's side is the cheque's edge: a step in brightness or a thin dark line
 * across it, or, where the side runs along the picture's border, paper just inside it. An outline
 * test tells the cheque's own outline from an inner border with the outline farther out.
 */
import { medianOf } from "../lineFit";
import { reusedDoubles } from "../scratch";
import type { DetectionContext, Point, SideName, WorkImage } from "../types";
import { sampleInside } from "../workImage";
import { alongSide, borderDistance, sample, crossProfile, crossStrength, probePositions, reusedProfileBuffers, sideConstants, sideAxes, type SideAxes, type SideConstants } from "./profile";

export interface SideEvidence {
  side: SideName;
  /** Most of the side runs within reach of the picture's border. */
  page: boolean;
  /** The share of probed points with evidence, 0 to 1. */
  evidence: number;
  /** A second outline lies outside the side. */
  outer: boolean;
  /** Little contrast across the side. */
  faint: boolean;
  /** The side runs close to the picture's border without reaching it. */
  near: boolean;
}

const sideBuffers = reusedProfileBuffers();

/**
 * @param from, to the side's corners, in clockwise order around the quad
 * @param r pixels per millimetre
 */
export function sideEvidence(ctx: DetectionContext, from: Point, to: Point, r: number, side: SideName): SideEvidence {
  const axes = sideAxes(from, to);
  if (axes.length < 4) return { side, page: false, evidence: 0, outer: false, faint: false, near: false };
  const k = sideConstants(r, ctx.noise);

  const distances = [borderDistance(ctx, from, axes.n), borderDistance(ctx, to, axes.n)];
  let borderPoints = 0;
  let borderHits = 0;
  let interiorPoints = 0;
  let interiorHits = 0;
  let strengthSum = 0;
  const buffers = sideBuffers(k.q);
  for (const t of probePositions(axes.length, k.spacing)) {
    const p = alongSide(axes, t);
    const distance = borderDistance(ctx, p, axes.n);
    distances.push(distance);
    if (distance < k.q + 1) {
      borderPoints++;
      if (paperInside(ctx, axes, p, Math.max(0, -distance), k)) borderHits++;
    } else {
      interiorPoints++;
      crossProfile(ctx.gray, axes, t, buffers);
      const strength = crossStrength(buffers, k.s, k.f);
      strengthSum += strength;
      if (strength >= k.g) interiorHits++;
    }
  }
  const points = borderPoints + interiorPoints;
  const near = Math.min(...distances) > 1.5 && medianOf(distances) < 6 * r;
  const outline =
    interiorPoints > 0 && interiorPoints >= borderPoints
      ? outlineTest(ctx, axes, r, strengthSum / interiorPoints)
      : { outer: false, faint: false };
  return { side, page: borderPoints > interiorPoints, evidence: points > 0 ? (borderHits + interiorHits) / points : 0, near, ...outline };
}

/** A border point has evidence when the grey levels just inside it (past the frame) are not the background. */
function paperInside(ctx: DetectionContext, axes: SideAxes, p: Point, shift: number, k: SideConstants): boolean {
  let sum = 0;
  let count = 0;
  let off = 0;
  for (let depth = k.depthFrom; depth <= k.depthTo + 1e-9; depth++) {
    const inward = depth + shift;
    const v = sample(ctx.gray, p.x - inward * axes.n.x, p.y - inward * axes.n.y);
    sum += v;
    count++;
    if (Math.abs(v - ctx.background) >= k.pixelLimit || v < ctx.background - 40) off++;
  }
  return Math.abs(sum / count - ctx.background) >= k.meanLimit || off >= count / 2;
}

/** The outline test's points along the side (only the first n are read) and its profile. */
const outlineXs = reusedDoubles();
const outlineYs = reusedDoubles();
const outlineProfile = reusedDoubles();

/**
 * Whether another outline lies outside the side (`outer`) and whether the side has little contrast
 * (`faint`), from one profile averaged along the side, reaching 4 mm in and 20 mm out.
 * @param strength the mean strength of the side's interior points
 */
export function outlineTest(ctx: DetectionContext, axes: SideAxes, r: number, strength: number): { outer: boolean; faint: boolean } {
  const neither = { outer: false, faint: false };
  const L = axes.length;
  if (L < 8 || !(strength > 0)) return neither;
  const { width: w, height: h } = ctx.gray;
  const first = -Math.ceil(4 * r);
  const last = Math.ceil(20 * r);
  const needed = 0.8 * ((0.8 * L) / 2);
  // Typed arrays of a known length: the sums read them without checking what each element holds.
  const capacity = Math.floor((0.8 * L) / 2) + 2;
  const xs = outlineXs(capacity);
  const ys = outlineYs(capacity);
  let n = 0;
  for (let t = 0.1 * L; t <= 0.9 * L; t += 2) {
    // `alongSide(axes, t)`, without a point made for each.
    xs[n] = axes.a.x + t * axes.d.x + 0 * axes.n.x;
    ys[n] = axes.a.y + t * axes.d.y + 0 * axes.n.y;
    n++;
  }
  const gray = ctx.gray;
  const bothEndsInside = (dx: number, dy: number): boolean =>
    n > 0 && interpolatesInside(gray, (xs[0] as number) + dx, (ys[0] as number) + dy) && interpolatesInside(gray, (xs[n - 1] as number) + dx, (ys[n - 1] as number) + dy);
  // The profile ends at the first offset with too few samples inside the picture. Counting them
  // needs no grey levels, so the end is found first and each offset's mean is read only when the
  // test below asks for it: a second outline found early leaves the offsets past it unread.
  let end = first;
  let lastCount = 0;
  for (; end <= last; end++) {
    const dx = end * axes.n.x;
    const dy = end * axes.n.y;
    let count = 0;
    // The samples lie on a segment: when both its ends lie where every sample interpolates
    // between four pixels of the picture, so does every sample between them (nearly always).
    if (bothEndsInside(dx, dy)) count = n;
    else {
      for (let i = 0; i < n; i++) {
        const x = (xs[i] as number) + dx;
        const y = (ys[i] as number) + dy;
        if (!(x < 0 || y < 0 || x > w || y > h)) count++;
      }
    }
    if (count < needed) break;
    lastCount = count;
  }
  const profile = outlineProfile(Math.max(0, end - first)).fill(Number.NaN);
  const at = (o: number): number => {
    const known = profile[o - first] as number;
    if (!Number.isNaN(known)) return known;
    const dx = o * axes.n.x;
    const dy = o * axes.n.y;
    let sum = 0;
    let count = 0;
    if (bothEndsInside(dx, dy)) {
      sum = sumInside(gray, xs, ys, n, dx, dy);
      count = n;
    } else {
      for (let i = 0; i < n; i++) {
        const x = (xs[i] as number) + dx;
        const y = (ys[i] as number) + dy;
        if (x < 0 || y < 0 || x > w || y > h) continue;
        sum += sample(gray, x, y);
        count++;
      }
    }
    const mean = sum / count;
    profile[o - first] = mean;
    return mean;
  };
  /** The mean over the integer offsets from lo to hi that the profile holds; none when it holds none. */
  const meanOver = (lo: number, hi: number): number | null => {
    let sum = 0;
    let n = 0;
    for (let o = Math.max(first, Math.ceil(lo)); o <= Math.min(end - 1, Math.floor(hi)); o++) {
      sum += at(o);
      n++;
    }
    return n > 0 ? sum / n : null;
  };
  const inside = meanOver(-4 * r, -Math.max(2, 0.9 * r));
  if (inside === null) return neither;
  const far = meanOver(10 * r, 20 * r) ?? ctx.background;
  const noise = ctx.noise / Math.sqrt(lastCount);
  const x = Math.max(3 + ctx.blur, Math.ceil(0.9 * r));
  const level = Math.max(2.5, 7 * noise);

  const inner = meanOver(-2.5 * r, -Math.max(1, 0.7 * r));
  const outerBand = meanOver(Math.max(x, 0.7 * r), Math.max(x + 2, 2.5 * r));
  const faint = inner !== null && outerBand !== null && Math.abs(inner - outerBand) < Math.max(4, 1.5 * level);

  const sense = inside >= far ? 1 : -1;
  const nearLimit = Math.ceil(6 * r);
  for (let e = x; e <= end - 3; e++) {
    const limit = e <= nearLimit ? level : Math.max(level, 0.3 * strength);
    const step = sense * (at(e - 2) - at(e + 2));
    const line = Math.min(at(e - 2), at(e + 2)) - at(e);
    if (step >= limit || line >= limit) return { outer: true, faint };
  }
  // No second edge, but the change from inside to far has not happened near the side either.
  const nearOutside = meanOver(Math.max(x, 0.9 * r), 4 * r);
  if (nearOutside === null) return { outer: false, faint };
  const change = Math.abs(inside - far);
  return { outer: change >= Math.max(6, 8 * noise) && Math.abs(nearOutside - inside) < 0.35 * change, faint };
}

/** Within a safe margin of where `sample` interpolates between four pixels without clamping. */
const SAFE = 1e-6;
const interpolatesInside = (image: WorkImage, x: number, y: number): boolean =>
  x >= 0.5 + SAFE && y >= 0.5 + SAFE && x < image.width - 0.5 - SAFE && y < image.height - 0.5 - SAFE;

/** The sum of `sample` at the first n points (xs[i] + dx, ys[i] + dy), all of them known to lie inside, in order. */
function sumInside(image: WorkImage, xs: Float64Array, ys: Float64Array, n: number, dx: number, dy: number): number {
  const { width: w, data } = image;
  let sum = 0;
  for (let i = 0; i < n; i++) sum += sampleInside(data, w, (xs[i] as number) + dx - 0.5, (ys[i] as number) + dy - 0.5);
  return sum;
}
