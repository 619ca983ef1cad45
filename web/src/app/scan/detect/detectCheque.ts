/**
 * Finds the four corners of one blank cheque in a picture (a scan of a page, a scan of the cheque
 * alone, a rendered PDF page or a photograph). Pure and deterministic: it runs in a worker or on
 * the page, and the same picture always gives the same result.
 */
import { isPlausibleMmPerPx } from "../picture/scale";
import { classifyScan } from "./classifyScan";
import { coarseDetect } from "./coarse/coarseDetect";
import { clampNumber } from "../../ui/numberText";
import { guessFromPrint } from "./guessFromPrint";
import { pixelNoise } from "./lines/edges";
import { sidesWithoutPaperStep } from "./refine/oneBitEdges";
import { paperEdgeQuad } from "./refine/paperEdge";
import { refineWithLines } from "./refine/refineWithLines";
import { ASSUMED_WIDTH_MM } from "./refine/scoreQuad";
import { quadSides } from "./lines/candidates";
import { withScratch, type Scratch } from "./scratch";
import { snapTargets } from "./refine/snapTargets";
import type { DetectOptions, DetectionResult, Picture, Quad, WorkImage } from "./types";
import { boxBlur, median3x3, toGreyWorkImage } from "./workImage";

/** Work images are at most this many pixels on their longer side. */
const WORK_SIDE = 2000;
const MIN_WORK_SIDE = 16;

export function reductionFactor(width: number, height: number): number {
  return Math.max(1, Math.ceil(Math.max(width, height) / WORK_SIDE));
}

/**
 * An unsure result whose corners the paper's edge puts elsewhere starts the corner check there,
 * still unsure; the corners it had stay offered to snap to.
 */
function startNearPaperEdge(result: DetectionResult, image: WorkImage, pxPerMm: number | null): DetectionResult {
  const nearer = paperEdgeQuad(image, result.quad, pxPerMm, pixelNoise(image));
  if (!nearer) return result;
  const targets = snapTargets([nearer], image.width, image.height);
  return {
    ...result,
    quad: nearer,
    method: `${result.method}+paper-edge`,
    edges: [...targets.edges, ...result.edges],
    corners: [...targets.corners, ...result.corners],
  };
}

export function detectCheque(picture: Picture, options: DetectOptions = {}): DetectionResult | null {
  const { width, height, data } = picture;
  if (!(width > 0 && height > 0) || data.length < width * height * 4) return null;
  return withScratch((scratch) => detectWith(picture, options, scratch));
}

/** The detection, its working buffers taken from `scratch`; what it returns holds none of them. */
function detectWith(picture: Picture, options: DetectOptions, scratch: Scratch): DetectionResult {
  const { width, height } = picture;
  const f = reductionFactor(width, height);
  const W = width / f;
  const H = height / f;
  const scan = classifyScan(picture);

  let work = toGreyWorkImage(picture, f, scratch);
  if (scan.saltPepper) work = median3x3(work, scratch);
  const forGuess = work;
  // Black-and-white print is dithered; a blur turns it into levels the stages can follow.
  const blur = scan.binary ? Math.max(1, Math.ceil(4 / f)) : 0;
  if (blur > 0) work = boxBlur(work, blur, blur, scratch);

  const given = options.mmPerPx;
  const mmPerPx = typeof given === "number" && isPlausibleMmPerPx(width, height, given) ? given * f : null;
  const coarse = coarseDetect(work, W, H, mmPerPx, scratch);

  let result: DetectionResult;
  if (work.width < MIN_WORK_SIDE || work.height < MIN_WORK_SIDE) {
    result = { ...coarse, unsure: true, reasons: ["not-found"], doubtful: [0, 1, 2, 3], edges: [], corners: [] };
  } else {
    result = refineWithLines(coarse.image ?? work, coarse, W, H, mmPerPx, blur, scratch);
  }

  if (scan.binary && mmPerPx !== null && (result.method.startsWith("fallback") || result.reasons.includes("implausible-shape"))) {
    const guess = guessFromPrint(forGuess, W, H, 1 / mmPerPx);
    if (guess) {
      result = {
        quad: guess.quad,
        confidence: 0.05,
        method: "guess:print",
        angleDeg: guess.angleDeg,
        unsure: true,
        reasons: ["not-found", "print-guess"],
        doubtful: [0, 1, 2, 3],
        edges: [],
        corners: [],
      };
    }
  }
  if (scan.oneBit && !result.unsure && coarse.bg >= 128) {
    // The paper's edge of a one-bit scan on a light lid shows only where the paper turned black.
    const r = mmPerPx !== null ? 1 / mmPerPx : quadSides(result.quad).w / ASSUMED_WIDTH_MM;
    const unseen = sidesWithoutPaperStep(work, result.quad, r, coarse.bg, blur);
    if (unseen.length > 0) {
      result = { ...result, unsure: true, reasons: unseen.map((side) => `faint-${side}` as const), doubtful: [0, 1, 2, 3] };
    }
  }
  if (scan.oneBit && result.unsure && coarse.bg >= 128) result = { ...result, reasons: [...result.reasons, "one-bit"] };
  // The picture as scanned: the coarse stage's painted lid would hide a narrow margin's edge.
  if (result.unsure && !scan.binary) result = startNearPaperEdge(result, work, mmPerPx === null ? null : 1 / mmPerPx);

  const scale = (p: { x: number; y: number }) => ({ x: p.x * f, y: p.y * f });
  return {
    quad: result.quad.map((p) => ({ x: clampNumber(p.x * f, 0, width), y: clampNumber(p.y * f, 0, height) })) as Quad,
    confidence: result.confidence,
    method: result.method,
    angleDeg: result.angleDeg,
    unsure: result.unsure,
    reasons: result.reasons,
    doubtful: result.doubtful,
    edges: result.edges.map((e) => ({ a: scale(e.a), b: scale(e.b) })),
    corners: result.corners.map(scale),
  };
}
