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
  kind: "white-lid" | "dark-lid";
  seed: number;
  tiltDeg: number;
  noise: number;
  centreMm: { x: number; y: number };
  /** Where the cheque lies across and along the page: against a border, a few mm from it, or free. */
  across: string;
  along: string;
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

/** The 100 dpi scan of a placement. */
export function placementScan(placement: Pick<Placement, "kind" | "seed" | "tiltDeg" | "noise" | "centreMm">): SyntheticScan {
  const { kind, seed, tiltDeg, noise, centreMm } = placement;
  return makeScan(kind, { dpi: 100, pageMm: SWEEP_PAGE_MM, seed, tiltDeg, noise, centreMm });
}
