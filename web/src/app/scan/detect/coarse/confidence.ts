/** How much the coarse rectangle can be trusted, and the name of how it was found. */
import { clampNumber } from "../../../ui/numberText";
import { roundTo2 } from "../geometry";
import { SIDE_NAMES, type SideName, type SideScan } from "../types";

export interface ConfidenceInput {
  sides: readonly SideScan[];
  /** The rectangle's size in work pixels. */
  width: number;
  height: number;
  mmPerPx: number | null;
  extended: boolean;
  angleDeg: number;
  /** The print's measured tilt, when it could be measured. */
  skewDeg: number | null;
}

function sideConfidence(s: SideScan): number {
  switch (s.kind) {
    case "page":
      return 0.85;
    case "coarse":
      return 0.3;
    case "extent":
      return 0.55;
    case "edge": {
      const fit = s.fit;
      if (!fit) return 0.3;
      return (0.5 + 0.5 * Math.min(1, fit.inlierCount / Math.max(1, s.lines))) / (1 + fit.rms / 4);
    }
  }
}

export function coarseConfidence(input: ConfidenceInput): number {
  const { width, height, mmPerPx } = input;
  let confidence = input.sides.reduce((sum, s) => sum + sideConfidence(s), 0) / input.sides.length;
  const aspect = height > 0 ? width / height : Number.NaN;
  if (!(aspect >= 1.7 && aspect <= 2.8)) confidence *= 0.6;
  if (mmPerPx !== null) {
    const w = width * mmPerPx;
    const h = height * mmPerPx;
    if (w < 120 || w > 240 || h < 50 || h > 120) confidence *= 0.6;
  }
  if (input.extended) confidence *= 0.7;
  if (input.skewDeg !== null && Math.abs(input.skewDeg - input.angleDeg) > 0.4) confidence *= 0.85;
  return roundTo2(clampNumber(confidence, 0.05, 0.99));
}

/** "floating", "corner:<top|bottom>-<left|right>" or "edges:" + the sides at the border, then the suffixes. */
export function coarseMethodName(atBorder: Readonly<Record<SideName, boolean>>, extended: boolean, fromRules: boolean): string {
  const sides = SIDE_NAMES.filter((side) => atBorder[side]);
  let method: string;
  if (sides.length === 0) method = "floating";
  else if (sides.length === 2 && (atBorder.top || atBorder.bottom) && (atBorder.left || atBorder.right)) {
    method = `corner:${atBorder.top ? "top" : "bottom"}-${atBorder.left ? "left" : "right"}`;
  } else method = `edges:${sides.join("+")}`;
  if (extended) method += "+extended";
  if (fromRules) method += "+rules";
  return method;
}
