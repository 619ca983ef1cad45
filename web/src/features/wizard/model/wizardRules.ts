/** The wizard's plain rules: steps, what blocks Next, sizes read from a scan. */
import type { Quad } from "../../../app/scan/detect";
import type { Raster } from "../../../app/scan/picture";
import { quadSize } from "../../../app/scan/picture";

/** 0 bank, 1 picture, 2 corners, 3 size and name. */
export type WizardStep = 0 | 1 | 2 | 3;

export interface SizeMm {
  widthMm: number;
  heightMm: number;
}

/** In the order the size step offers them; the first is the default. */
export const chequeSizePresets: readonly SizeMm[] = [
  { widthMm: 175, heightMm: 82 },
  { widthMm: 172, heightMm: 82 },
  { widthMm: 170, heightMm: 82 },
  { widthMm: 169, heightMm: 76 },
  { widthMm: 203, heightMm: 89 },
];

export const DEFAULT_CHEQUE_SIZE: SizeMm = chequeSizePresets[0]!;

/** The limits of the width and height fields; a template outside them is refused. */
export const SIZE_LIMITS = { minWidthMm: 50, maxWidthMm: 400, minHeightMm: 30, maxHeightMm: 300 } as const;

export type ScanSourceKind = "pdf" | "scan" | "photo";

export function scanSourceKind(raster: Pick<Raster, "kind" | "scaleSource">): ScanSourceKind {
  if (raster.kind === "pdf") return "pdf";
  return raster.scaleSource === "image-dpi" ? "scan" : "photo";
}

export interface PageSize {
  widthMm: number;
  heightMm: number;
  a4: boolean;
}

const A4 = { short: 210, long: 297 };
const A4_TOLERANCE_MM = 3;
const round1 = (value: number) => Math.round(value * 10) / 10;
const roundHalf = (value: number) => Math.round(value * 2) / 2;

/** The picture's size on paper, or null without a scale. */
export function scanPageSize(widthPx: number, heightPx: number, mmPerPx: number | null): PageSize | null {
  if (mmPerPx === null || !(mmPerPx > 0)) return null;
  const widthMm = round1(widthPx * mmPerPx);
  const heightMm = round1(heightPx * mmPerPx);
  const near = (w: number, h: number) => Math.abs(widthMm - w) <= A4_TOLERANCE_MM && Math.abs(heightMm - h) <= A4_TOLERANCE_MM;
  return { widthMm, heightMm, a4: near(A4.short, A4.long) || near(A4.long, A4.short) };
}

export type BlockReason = "bank" | "otherName" | "scan" | "size" | "name";

export interface BlockInput {
  step: WizardStep;
  bankChosen: boolean;
  otherBank: boolean;
  otherName: string;
  hasCorners: boolean;
  widthMm: number | null;
  heightMm: number | null;
  name: string;
}

/** Why Next (or Create) cannot go on yet; null when nothing blocks it. */
export function wizardBlockReason(input: BlockInput): BlockReason | null {
  switch (input.step) {
    case 0:
      if (!input.bankChosen) return "bank";
      return input.otherBank && input.otherName.trim() === "" ? "otherName" : null;
    case 1:
      return input.hasCorners ? null : "scan";
    case 2:
      return null;
    case 3:
      if (!sizeWithinLimits(input.widthMm, input.heightMm)) return "size";
      return input.name.trim() === "" ? "name" : null;
  }
}

/**
 * Both bounds count: a height that follows the corners' proportion or a width measured from a
 * landscape A3 scan can pass the fields' upper limits without being typed there.
 */
export function sizeWithinLimits(widthMm: number | null, heightMm: number | null): boolean {
  if (widthMm === null || heightMm === null || !Number.isFinite(widthMm) || !Number.isFinite(heightMm)) return false;
  const { minWidthMm, maxWidthMm, minHeightMm, maxHeightMm } = SIZE_LIMITS;
  return widthMm >= minWidthMm && widthMm <= maxWidthMm && heightMm >= minHeightMm && heightMm <= maxHeightMm;
}

// ---------------------------------------------------------------------------------------------
// Moving between steps

export function nextStep(step: WizardStep, hasPicture: boolean): WizardStep {
  if (step === 1 && hasPicture) return 2;
  return Math.min(3, step + 1) as WizardStep;
}

export function backStep(step: WizardStep, hasPicture: boolean): WizardStep {
  if (step === 3) return hasPicture ? 2 : 1;
  return Math.max(0, step - 1) as WizardStep;
}

export const stepperIds = ["cheque", "corners", "size", "fields"] as const;
export type StepperId = (typeof stepperIds)[number];

/** The stepper's place for a step: the bank and the picture are both "cheque". */
export function stepperIndex(step: WizardStep): number {
  return step <= 1 ? 0 : step - 1;
}

export function stepperTarget(id: StepperId, hasPicture: boolean): WizardStep {
  if (id === "cheque") return 0;
  if (id === "corners") return hasPicture ? 2 : 1;
  return 3;
}

/**
 * Whether the stepper offers a step: any that leads elsewhere, also ahead ("fields" is never a
 * finished step, yet it leads to the size). Ahead only once the bank is settled: the size step has
 * nothing to show without one.
 */
export function stepperClickable(id: StepperId, at: { step: WizardStep; hasPicture: boolean; bankSettled: boolean }): boolean {
  const target = stepperTarget(id, at.hasPicture);
  return target < at.step || (target > at.step && at.bankSettled);
}

// ---------------------------------------------------------------------------------------------
// Sizes from the corners

/** The corners' size on paper, each side to 0.5 mm; null without a scale. */
export function measuredSize(quad: Quad, mmPerPx: number | null): SizeMm | null {
  if (mmPerPx === null || !(mmPerPx > 0)) return null;
  const size = quadSize(quad);
  return { widthMm: roundHalf(size.width * mmPerPx), heightMm: roundHalf(size.height * mmPerPx) };
}

/** The corners' width over their height; null when they enclose nothing. */
export function quadProportion(quad: Quad): number | null {
  const size = quadSize(quad);
  const ratio = size.width / size.height;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : null;
}

/** The other side, following the proportion, to 0.1 mm. */
export function followingSide(typed: "width" | "height", value: number, proportion: number): number {
  return round1(typed === "width" ? value / proportion : value * proportion);
}
