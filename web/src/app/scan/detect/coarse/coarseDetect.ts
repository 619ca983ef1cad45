/**
 * The coarse stage: the cheque as a rotated rectangle, from the difference between the picture's
 * background (scanner lid, paper around the cheque) and everything else.
 */
import { fallbackInset } from "../fallback";
import { across, along, rectangleCorners, rotation, roundTo2 } from "../geometry";
import { estimateSkew } from "../skew";
import { SIDE_NAMES, type CoarseResult, type SideName, type SideScan, type WorkImage } from "../types";
import { boxBlur } from "../workImage";
import { FRESH, type Scratch } from "../scratch";
import { backgroundLevel, backgroundNoise, foregroundThreshold } from "./background";
import { coarseConfidence, coarseMethodName } from "./confidence";
import { denseBandEnd, foregroundBox, foregroundMask } from "./foreground";
import { findScannerFrame, paintBorderBands, trimFrameShadow } from "./frame";
import { angleFromSides, depthFromFrame, perpendicularReach, placeEdgeSide, placePageSides, type Offsets } from "./placeSides";
import { scanSide } from "./scanSide";

const MIN_SIDE = 16;
/** Beyond this width-to-height ratio a rectangle has surely lost its bottom. */
const ASPECT_LIMIT = 2.5;
const COVERAGE_LIMIT = 0.75;

/**
 * @param W, H the picture's size in work pixels, not rounded
 * @param mmPerPx millimetres per work pixel, or null when the picture's scale is unknown
 */
export function coarseDetect(image: WorkImage, W: number, H: number, mmPerPx: number | null, scratch: Scratch = FRESH): CoarseResult {
  const { width: w, height: h } = image;
  if (w < MIN_SIDE || h < MIN_SIDE) return fallbackInset(W, H);
  // Without a scale the picture is taken for an A4 page.
  const l = mmPerPx !== null ? 1 / mmPerPx : Math.max(W, H) / 297;
  const mm = (value: number, atLeast: number) => Math.max(atLeast, value * l);

  const raw = boxBlur(image, 1, 1, scratch);
  const bg = backgroundLevel(raw);
  const threshold = foregroundThreshold(backgroundNoise(raw, bg, scratch));
  const frame = trimFrameShadow(raw, findScannerFrame(raw, bg, threshold), bg, threshold, l);
  // A lid's shadow that wanders along a border is no frame line: it is painted as lid instead.
  const lidImage = paintBorderBands(image, raw, frame, bg, threshold, l, scratch);
  const painted = lidImage !== image;
  const smooth = painted ? boxBlur(lidImage, 1, 1, scratch) : raw;
  const withImage = <T extends object>(result: T) => ({ ...result, ...(painted ? { image: lidImage } : {}), smooth });

  const mask = foregroundMask(smooth, frame, bg, threshold, scratch);
  const gap = Math.max(4, Math.round(15 * l));
  const box = foregroundBox(mask, frame, gap, scratch);
  if (!box || box.x1 - box.x0 < 0.08 * (frame.x1 - frame.x0) || box.y1 - box.y0 < 0.04 * (frame.y1 - frame.y0)) {
    return withImage(fallbackInset(W, H, bg, frame));
  }

  const touch = mm(4, 3);
  const sideOptions = {
    background: bg,
    threshold,
    frame,
    box,
    gap,
    touch,
    coverageTolerance: mm(1, 3),
    runLength: mm(2, 5),
    missLimit: mm(1, 3),
    // Each side reads the image blurred along itself by 2 pixels.
    alongRadius: 2,
  };
  const scans = Object.fromEntries(
    SIDE_NAMES.map((side) => [side, scanSide(side, lidImage, sideOptions)]),
  ) as Record<SideName, SideScan>;
  const list = SIDE_NAMES.map((side) => scans[side]);
  const atBorder = (s: SideScan) => s.kind === "page" || s.touching;

  if (list.filter(atBorder).length >= 3) {
    return withImage({
      quad: [
        { x: 0, y: 0 },
        { x: W, y: 0 },
        { x: W, y: H },
        { x: 0, y: H },
      ],
      confidence: 0.4,
      method: "full-image",
      angleDeg: 0,
      bg,
      frame,
    });
  }

  const skew = estimateSkew(smooth, box, Math.min(bg, 255) - 60, undefined, scratch);
  const fromSides = angleFromSides(list);
  const fromRules = fromSides === null && skew !== null && skew.sharpness > 1.5;
  const angle = fromSides ?? (fromRules && skew ? skew.angleDeg : 0);
  const r = rotation(angle);

  const midX = (box.x0 + box.x1) / 2;
  const midY = (box.y0 + box.y1) / 2;
  const boxSide: Offsets = {
    top: across(r, midX, box.y0),
    bottom: across(r, midX, box.y1),
    left: along(r, box.x0, midY),
    right: along(r, box.x1, midY),
  };
  const offsets = { ...boxSide };
  for (const s of list) if (s.kind === "edge") offsets[s.side] = placeEdgeSide(r, s);

  // Edges that run on past a side they meet: that side is the picture's border, or lies at their ends.
  const reaches = SIDE_NAMES.map((side) => (scans[side].kind === "page" ? null : perpendicularReach(r, side, offsets[side], scans)));
  SIDE_NAMES.forEach((side, i) => {
    const reach = reaches[i];
    if (!reach || reach.beyond <= 2.5 * l) return;
    if (depthFromFrame(side, frame, reach.point) <= touch) scans[side] = { ...scans[side], kind: "page" };
    else {
      scans[side] = { ...scans[side], kind: "extent" };
      offsets[side] = reach.coordinate;
    }
  });
  const page = { top: false, right: false, bottom: false, left: false };
  for (const side of SIDE_NAMES) page[side] = scans[side].kind === "page";
  placePageSides(r, offsets, page, W, H);

  let extended = false;
  const bottom = scans.bottom;
  if (bottom.kind === "coarse" || (bottom.kind === "edge" && bottom.coverage < COVERAGE_LIMIT)) {
    const bandEnd = denseBandEnd(mask, box);
    if (bandEnd !== null) {
      const candidate = offsets.top + 1.25 * (across(r, midX, bandEnd) - offsets.top);
      if (candidate > offsets.bottom + 2.5 * l) {
        offsets.bottom = candidate;
        extended = true;
      }
    }
  }
  const width = offsets.right - offsets.left;
  const height = offsets.bottom - offsets.top;
  if (!page.bottom && height > 0 && width / height > ASPECT_LIMIT) {
    offsets.bottom += height / 4;
    extended = true;
  }
  if (extended) placePageSides(r, offsets, page, W, H);

  const final = SIDE_NAMES.map((side) => scans[side]);
  const confidence = coarseConfidence({
    sides: final,
    width,
    height: offsets.bottom - offsets.top,
    mmPerPx,
    extended,
    angleDeg: angle,
    skewDeg: skew ? skew.angleDeg : null,
  });
  const border = { top: false, right: false, bottom: false, left: false };
  for (const s of final) border[s.side] = atBorder(s);
  return withImage({
    quad: rectangleCorners(r, offsets, W, H),
    confidence,
    method: coarseMethodName(border, extended, fromRules),
    angleDeg: roundTo2(angle),
    bg,
    frame,
  });
}
