/**
 * A seeded sweep of flatbed placements for the rule behind "sure" (tilt up to ±5°, touching the
 * page's border, a few millimetres from it or free, white and dark lids, several noise levels): no
 * result that does not ask the user to check the corners may lie more than 2 mm from the true
 * ones. The bench runs the whole sweep; the unit tests run a table of placements taken from it.
 */
import { mulberry32 } from "../random";
import { makeScan, type SyntheticScan } from "./scanHarness";

/** A5 landscape: the scanner's glass scanned down to the area a cheque can lie in, which halves the pixels of an A4 page. */
export const SWEEP_PAGE_MM = { width: 210, height: 148 };
const CHEQUE = { width: 175, height: 82 };
const NOISE_LEVELS = [0.5, 1.5, 4, 9];

export interface Placement {
  kind: "white-lid" | "dark-lid" | "shadow-band" | "one-bit-white";
  seed: number;
  tiltDeg: number;
  noise: number;
  centreMm: { x: number; y: number };
  /** Where the cheque lies across and along the page: against a border, a few mm from it, or free. */
  across: string;
  along: string;
  /** The scan's resolution; 100 dpi unless said. */
  dpi?: number;
}

const round2 = (value: number) => Math.round(value * 100) / 100;

/** A centre on one axis: against the low or high border, 2 to 12 mm from one, or anywhere between. */
function axis(random: () => number, half: number, page: number): { centre: number; where: string } {
  const pick = random();
  const gap = 2 + 10 * random();
  if (pick < 0.2) return { centre: half, where: "touching start" };
  if (pick < 0.4) return { centre: page - half, where: "touching end" };
  if (pick < 0.5) return { centre: half + gap, where: `${round2(gap)} mm from start` };
  if (pick < 0.6) return { centre: page - half - gap, where: `${round2(gap)} mm from end` };
  const room = page - 2 * half - 4;
  return { centre: half + 2 + room * random(), where: "free" };
}

/** The first `count` placements of the sweep; placement i has the scan seed 100 + i. */
export function placements(count: number): Placement[] {
  const random = mulberry32(2027);
  return Array.from({ length: count }, (_, i) => {
    const tiltDeg = round2(-5 + 10 * random());
    const a = Math.abs((tiltDeg * Math.PI) / 180);
    const halfW = (CHEQUE.width * Math.cos(a) + CHEQUE.height * Math.sin(a)) / 2;
    const halfH = (CHEQUE.width * Math.sin(a) + CHEQUE.height * Math.cos(a)) / 2;
    const x = axis(random, halfW, SWEEP_PAGE_MM.width);
    const y = axis(random, halfH, SWEEP_PAGE_MM.height);
    return {
      kind: random() < 0.5 ? "white-lid" : "dark-lid",
      seed: 100 + i,
      tiltDeg,
      noise: NOISE_LEVELS[Math.floor(random() * NOISE_LEVELS.length)] as number,
      centreMm: { x: round2(x.centre), y: round2(y.centre) },
      across: x.where,
      along: y.where,
    };
  });
}

/**
 * Placements of the kinds of scan that once fooled the detector, after the first sweep: a cheque
 * 1 to 6 mm from a border of a dark lid, just inside a lid's shadow band along the top or left, and
 * one-bit scans of a white lid; at 100 or 150 dpi. Placement i has the scan seed 1000 + i.
 */
export function widenedPlacements(count: number): Placement[] {
  const random = mulberry32(2057);
  return Array.from({ length: count }, (_, i) => {
    const pick = i % 3;
    const tiltDeg = round2(-3 + 6 * random());
    const a = Math.abs((tiltDeg * Math.PI) / 180);
    const halfW = (CHEQUE.width * Math.cos(a) + CHEQUE.height * Math.sin(a)) / 2;
    const halfH = (CHEQUE.width * Math.sin(a) + CHEQUE.height * Math.cos(a)) / 2;
    const noise = NOISE_LEVELS[Math.floor(random() * 3)] as number;
    const dpi = random() < 0.5 ? 100 : 150;
    const base = { seed: 1000 + i, tiltDeg, noise, dpi };
    if (pick === 0) {
      // Near one border (which one and how near, seeded), free or against a border the other way.
      const gap = round2(1 + 5 * random());
      const low = random() < 0.5;
      const horizontal = random() < 0.5;
      const other = horizontal ? axis(random, halfH, SWEEP_PAGE_MM.height) : axis(random, halfW, SWEEP_PAGE_MM.width);
      const near = horizontal ? (low ? halfW + gap : SWEEP_PAGE_MM.width - halfW - gap) : low ? halfH + gap : SWEEP_PAGE_MM.height - halfH - gap;
      const where = `${gap} mm from ${low ? "start" : "end"}`;
      return horizontal
        ? { ...base, kind: "dark-lid", centreMm: { x: round2(near), y: round2(other.centre) }, across: where, along: other.where }
        : { ...base, kind: "dark-lid", centreMm: { x: round2(other.centre), y: round2(near) }, across: other.where, along: where };
    }
    const x = axis(random, halfW, SWEEP_PAGE_MM.width);
    const y = axis(random, halfH, SWEEP_PAGE_MM.height);
    // A shadow band places its cheque itself, just inside the band.
    if (pick === 1) return { ...base, kind: "shadow-band", centreMm: { x: 0, y: 0 }, across: "inside the band", along: "inside the band" };
    return { ...base, kind: "one-bit-white", centreMm: { x: round2(x.centre), y: round2(y.centre) }, across: x.where, along: y.where };
  });
}

/** The scan of a placement (100 dpi unless it says otherwise). */
export function placementScan(placement: Pick<Placement, "kind" | "seed" | "tiltDeg" | "noise" | "centreMm" | "dpi">): SyntheticScan {
  const { kind, seed, tiltDeg, noise, centreMm, dpi = 100 } = placement;
  return makeScan(kind, { dpi, pageMm: SWEEP_PAGE_MM, seed, tiltDeg, noise, ...(kind === "shadow-band" ? {} : { centreMm }) });
}
