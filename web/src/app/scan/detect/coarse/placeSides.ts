/** Turning side scans into the tilt and the four offsets of a rotated rectangle. */
import { medianOf } from "../lineFit";
import { across, along, type Rotation } from "../geometry";
import type { Box, Point, SideName, SideScan } from "../types";

export type Offsets = Record<SideName, number>;

const horizontal = (side: SideName) => side === "top" || side === "bottom";
/** Whether outward is toward smaller rotated coordinates (top and left) or larger (bottom and right). */
const outwardSense = (side: SideName) => (side === "top" || side === "left" ? -1 : 1);

/** A crossing (position along the side, picture coordinate across it) as a picture point. */
const crossingPoint = (side: SideName, t: number, v: number): Point => (horizontal(side) ? { x: t, y: v } : { x: v, y: t });

/** The rotated coordinate that crosses the side: across for top and bottom, along for left and right. */
export const crossingCoordinate = (r: Rotation, side: SideName, p: Point): number =>
  horizontal(side) ? across(r, p.x, p.y) : along(r, p.x, p.y);

/**
 * The tilt in degrees from the sides that are edges: each side's angle weighted by its inliers
 * over (1 + rms), averaged over those within 0.5° of the heaviest; none without an edge.
 */
export function angleFromSides(sides: readonly SideScan[]): number | null {
  const angles: { angle: number; weight: number }[] = [];
  for (const s of sides) {
    if (s.kind !== "edge" || !s.fit) continue;
    // Left and right fit x over y: their slope runs the other way round.
    const angle = ((horizontal(s.side) ? 1 : -1) * Math.atan(s.fit.slope) * 180) / Math.PI;
    angles.push({ angle, weight: s.fit.inlierCount / (1 + s.fit.rms) });
  }
  if (angles.length === 0) return null;
  let reference = angles[0] as { angle: number; weight: number };
  for (const a of angles) if (a.weight > reference.weight) reference = a;
  let sum = 0;
  let weights = 0;
  for (const a of angles) {
    if (Math.abs(a.angle - reference.angle) > 0.5) continue;
    sum += a.angle * a.weight;
    weights += a.weight;
  }
  return sum / weights;
}

/**
 * Where an edge side lies across its direction: the median of its fit's inlier crossings, unless a
 * group of bright crossings lies further out (paper beyond a dark shadow or rule), which wins.
 */
export function placeEdgeSide(r: Rotation, s: SideScan): number {
  const fit = s.fit;
  if (!fit) throw new Error("placeEdgeSide: the side has no fit");
  const inliers: number[] = [];
  s.ts.forEach((t, i) => {
    if (fit.inliers[i]) inliers.push(crossingCoordinate(r, s.side, crossingPoint(s.side, t, s.vs[i] as number)));
  });
  const median = medianOf(inliers);
  const sense = outwardSense(s.side);
  const bright = s.brightTs
    .map((t, i) => crossingCoordinate(r, s.side, crossingPoint(s.side, t, s.brightVs[i] as number)))
    .filter((c) => sense * (c - median) > 1.5)
    .sort((a, b) => sense * (b - a));
  const needed = Math.max(5, Math.round(0.04 * s.lines));
  if (bright.length >= needed) {
    for (let i = 0; i < bright.length; i++) {
      const outermost = bright[i] as number;
      let j = i;
      while (j < bright.length && Math.abs((bright[j] as number) - outermost) <= 4) j++;
      if (j - i >= needed) return medianOf(bright.slice(i, j));
    }
  }
  return median;
}

/** For each side, the two sides that meet it and which end of theirs touches it. */
const NEIGHBOURS: Record<SideName, { sides: [SideName, SideName]; end: "start" | "end" }> = {
  top: { sides: ["left", "right"], end: "start" },
  bottom: { sides: ["left", "right"], end: "end" },
  left: { sides: ["top", "bottom"], end: "start" },
  right: { sides: ["top", "bottom"], end: "end" },
};

/**
 * How far the neighbouring edges run past this side: the end point of their extents lying farthest
 * outward of the side's offset, with that distance; none when no neighbour has an extent.
 */
export function perpendicularReach(
  r: Rotation,
  side: SideName,
  offset: number,
  scans: Readonly<Record<SideName, SideScan>>,
): { point: Point; beyond: number; coordinate: number } | null {
  const { sides, end } = NEIGHBOURS[side];
  let best: { point: Point; beyond: number; coordinate: number } | null = null;
  for (const name of sides) {
    const n = scans[name];
    if (n.kind !== "edge" || !n.fit || !n.extent) continue;
    const t = end === "start" ? n.extent.start : n.extent.end;
    const point = crossingPoint(n.side, t, n.fit.slope * t + n.fit.intercept);
    const coordinate = crossingCoordinate(r, side, point);
    const beyond = outwardSense(side) * (coordinate - offset);
    if (!best || beyond > best.beyond) best = { point, beyond, coordinate };
  }
  return best;
}

/** How far a point lies inside the frame from the frame's border on this side. */
export function depthFromFrame(side: SideName, frame: Box, p: Point): number {
  switch (side) {
    case "top":
      return p.y - frame.y0;
    case "bottom":
      return frame.y1 - p.y;
    case "left":
      return p.x - frame.x0;
    case "right":
      return frame.x1 - p.x;
  }
}

/**
 * Page sides go on the picture's border so that the nearer corner on that side lies on it; four
 * passes, because each side's place depends on its neighbours'.
 */
export function placePageSides(r: Rotation, offsets: Offsets, page: Readonly<Record<SideName, boolean>>, W: number, H: number): void {
  const { sin, cos } = r;
  for (let pass = 0; pass < 4; pass++) {
    if (page.top) offsets.top = -Math.min(offsets.left * sin, offsets.right * sin) / cos;
    if (page.bottom) offsets.bottom = (H - Math.max(offsets.left * sin, offsets.right * sin)) / cos;
    if (page.left) offsets.left = Math.max(offsets.top * sin, offsets.bottom * sin) / cos;
    if (page.right) offsets.right = (W + Math.min(offsets.top * sin, offsets.bottom * sin)) / cos;
  }
}
