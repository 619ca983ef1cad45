// Runs in the extraction test page (served by Vite from source, OpenCV.js loaded as a classic
// script): times detectCheque, on the page's thread and through the extraction worker, against
// OpenCV's usual outline recipe on the same pictures, and measures both against the synthetic
// scans' true corners.
import { detectCheque, type Point } from "@/app/scan/detect";
import { placements, placementScan, widenedPlacements, type Placement } from "@/app/scan/detect/testing/placementSweep";
import { cornerErrorMm, makeScan, SCAN_CLASSES, scanOptions, type ScanClassName, type SyntheticScan } from "@/app/scan/detect/testing/scanHarness";
import { worker } from "../extract/extractPage";
import { median } from "./benchFigures";

// OpenCV.js is loaded as a classic script and typed loosely here: the bench only calls a dozen functions.
declare const cv: any;

export async function openCvReady(): Promise<void> {
  if (cv instanceof Promise) {
    (globalThis as any).cv = await cv;
    return;
  }
  if (!cv.Mat) await new Promise<void>((resolve) => (cv.onRuntimeInitialized = () => resolve()));
}

/** Corners in the usual order: top-left has the smallest x + y, bottom-right the largest, and so on. */
function ordered(points: Point[]): Point[] {
  const by = (score: (p: Point) => number, pick: "min" | "max") =>
    points.reduce((best, p) => ((pick === "min" ? score(p) < score(best) : score(p) > score(best)) ? p : best));
  return [by((p) => p.x + p.y, "min"), by((p) => p.y - p.x, "min"), by((p) => p.x + p.y, "max"), by((p) => p.y - p.x, "max")];
}

/**
 * The usual outline recipe: grey, Gaussian blur 5 × 5, Canny 75/200, external contours, each
 * simplified by approxPolyDP at 2 % of its perimeter; the largest convex quadrilateral, else the
 * minimum-area rectangle of the largest contour. None when there is no contour at all.
 */
export function openCvOutline(pixels: Uint8ClampedArray<ArrayBuffer>, width: number, height: number): Point[] | null {
  const mats: any[] = [];
  const keep = <T>(mat: T): T => (mats.push(mat), mat);
  try {
    const src = keep(cv.matFromImageData(new ImageData(pixels, width, height)));
    const grey = keep(new cv.Mat());
    cv.cvtColor(src, grey, cv.COLOR_RGBA2GRAY);
    const blurred = keep(new cv.Mat());
    cv.GaussianBlur(grey, blurred, new cv.Size(5, 5), 0);
    const edges = keep(new cv.Mat());
    cv.Canny(blurred, edges, 75, 200);
    const contours = keep(new cv.MatVector());
    const hierarchy = keep(new cv.Mat());
    cv.findContours(edges, contours, hierarchy, cv.RETR_EXTERNAL, cv.CHAIN_APPROX_SIMPLE);
    let bestQuad: Point[] | null = null;
    let bestQuadArea = 0;
    let largest = -1;
    let largestArea = -1;
    for (let i = 0; i < contours.size(); i++) {
      const contour = contours.get(i);
      const area = cv.contourArea(contour);
      if (area > largestArea) {
        largestArea = area;
        largest = i;
      }
      const approx = new cv.Mat();
      cv.approxPolyDP(contour, approx, 0.02 * cv.arcLength(contour, true), true);
      if (approx.rows === 4 && cv.isContourConvex(approx)) {
        const quadArea = cv.contourArea(approx);
        if (quadArea > bestQuadArea) {
          bestQuadArea = quadArea;
          bestQuad = [0, 1, 2, 3].map((k) => ({ x: approx.data32S[2 * k], y: approx.data32S[2 * k + 1] }));
        }
      }
      approx.delete();
      contour.delete();
    }
    if (bestQuad) return ordered(bestQuad);
    if (largest < 0) return null;
    const contour = contours.get(largest);
    const box = cv.minAreaRect(contour);
    contour.delete();
    return ordered(cv.RotatedRect.points(box).map((p: Point) => ({ x: p.x, y: p.y })));
  } finally {
    for (const mat of mats) mat.delete();
  }
}

export interface SpeedFigures {
  width: number;
  height: number;
  runs: number;
  oursMedianMs: number;
  oursRoundTripMedianMs: number;
  openCvMedianMs: number;
}

/** A 300 dpi A4 white-lid scan, detected `runs` times by each after one warm-up run. */
export async function speed(runs = 9): Promise<SpeedFigures> {
  const scan = makeScan("white-lid", { seed: 1, dpi: 300 });
  const picture = { width: scan.width, height: scan.height, data: scan.pixels };
  const ours: number[] = [];
  const trips: number[] = [];
  const openCv: number[] = [];
  for (let i = 0; i <= runs; i++) {
    const start = performance.now();
    detectCheque(picture, scanOptions(scan));
    const ms = performance.now() - start;
    const tripStart = performance.now();
    await worker.detect(picture, scanOptions(scan));
    const trip = performance.now() - tripStart;
    const cvStart = performance.now();
    openCvOutline(scan.pixels, scan.width, scan.height);
    const cvMs = performance.now() - cvStart;
    if (i === 0) continue;
    ours.push(ms);
    trips.push(trip);
    openCv.push(cvMs);
  }
  return { width: scan.width, height: scan.height, runs, oursMedianMs: median(ours), oursRoundTripMedianMs: median(trips), openCvMedianMs: median(openCv) };
}

export interface ClassFigures {
  kind: ScanClassName;
  scans: number;
  /** The resolutions the scans were made at (photos: their own size). */
  dpis: string;
  oursMedianMm: number;
  oursMaxMm: number;
  oursSure: number;
  oursUnsure: number;
  /** The largest corner error among results that do not ask the user to check (NaN when none is sure). */
  oursMaxSureMm: number;
  /** Results that do not ask for a check and lie more than 1.5 mm off: the worst outcome, 0 is the rule. */
  sureOver1_5: number;
  openCvMedianMm: number;
  openCvMaxMm: number;
  openCvNone: number;
}

/** The kinds of scan that real users made: several of each across dpi, and the harness's seeded tilt, noise and distance from the border. */
const USER_KINDS = new Set<ScanClassName>(["shadow-band", "dark-lid-near", "one-bit-white", "cheque-margin", "faint-paper"]);
const USER_DPIS = [300, 200, 150];

/**
 * Per class, `seeds` scans (photos 2000 × 1500): corner errors of both against the truth. The
 * classes users made run at 300, 200 and 150 dpi in turn, the others at 300 dpi.
 */
export async function accuracy(seeds = 5): Promise<ClassFigures[]> {
  const rows: ClassFigures[] = [];
  for (const kind of SCAN_CLASSES) {
    const ours: number[] = [];
    const oursSure: number[] = [];
    const theirs: number[] = [];
    const dpis = new Set<number>();
    let sure = 0;
    let unsure = 0;
    let none = 0;
    let sureOff = 0;
    const count = USER_KINDS.has(kind) ? Math.max(seeds, 6) : seeds;
    for (let seed = 1; seed <= count; seed++) {
      const dpi = USER_KINDS.has(kind) ? (USER_DPIS[(seed - 1) % USER_DPIS.length] as number) : 300;
      dpis.add(dpi);
      const scan: SyntheticScan = makeScan(kind, { seed, dpi });
      const found = openCvOutline(scan.pixels, scan.width, scan.height);
      const result = await worker.detect({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan));
      if (result?.unsure) unsure++;
      else if (result) sure++;
      if (!found) none++;
      if (!scan.corners) continue;
      const error = result ? cornerErrorMm(scan, result.quad) : Number.POSITIVE_INFINITY;
      ours.push(error);
      if (result && !result.unsure) {
        oursSure.push(error);
        if (error > 1.5) sureOff++;
      }
      theirs.push(found ? cornerErrorMm(scan, found) : Number.POSITIVE_INFINITY);
    }
    const round = (mm: number) => Math.round(mm * 100) / 100;
    rows.push({
      kind,
      scans: count,
      dpis: kind === "photo" ? "photo" : [...dpis].join("/"),
      oursMedianMm: ours.length ? round(median(ours)) : Number.NaN,
      oursMaxMm: ours.length ? round(Math.max(...ours)) : Number.NaN,
      oursSure: sure,
      oursUnsure: unsure,
      oursMaxSureMm: oursSure.length ? round(Math.max(...oursSure)) : Number.NaN,
      sureOver1_5: sureOff,
      openCvMedianMm: theirs.length ? round(median(theirs)) : Number.NaN,
      openCvMaxMm: theirs.length ? round(Math.max(...theirs)) : Number.NaN,
      openCvNone: none,
    });
  }
  return rows;
}

export interface SweepFigures {
  /** Which sweep: the first placements, or the kinds that once fooled the detector. */
  name: string;
  placements: number;
  sure: number;
  unsure: number;
  /** The largest corner error among sure results, and among unsure ones. */
  maxSureMm: number;
  maxUnsureMm: number;
  /** Sure results more than 1.5 mm off, with what they were. */
  sureMisses: (Placement & { method: string; errorMm: number })[];
  meanMs: number;
}

async function sweepOf(name: string, list: Placement[]): Promise<SweepFigures> {
  const figures: SweepFigures = { name, placements: list.length, sure: 0, unsure: 0, maxSureMm: 0, maxUnsureMm: 0, sureMisses: [], meanMs: 0 };
  let totalMs = 0;
  for (const placement of list) {
    const scan = placementScan(placement);
    const start = performance.now();
    const result = await worker.detect({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan));
    totalMs += performance.now() - start;
    const errorMm = result ? cornerErrorMm(scan, result.quad) : Number.POSITIVE_INFINITY;
    if (result && !result.unsure) {
      figures.sure++;
      figures.maxSureMm = Math.max(figures.maxSureMm, errorMm);
      if (errorMm > 1.5) figures.sureMisses.push({ ...placement, method: result.method, errorMm: Math.round(errorMm * 100) / 100 });
    } else {
      figures.unsure++;
      figures.maxUnsureMm = Math.max(figures.maxUnsureMm, errorMm);
    }
  }
  figures.meanMs = totalMs / list.length;
  return figures;
}

/**
 * The seeded sweep of flatbed placements at 100 dpi, then the widened one (a dark lid 1 to 6 mm
 * from a border, shadow bands, one-bit scans; 100 or 150 dpi): how many results are sure, and how
 * far off the sure ones lie.
 */
export async function sweep(count = 200, widened = 120): Promise<SweepFigures[]> {
  return [await sweepOf("placements", placements(count)), await sweepOf("widened", widenedPlacements(widened))];
}
