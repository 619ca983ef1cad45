/** The printer records' defaults and rules: profiles, per-template corrections and their limits. */
import { DEFAULT_PAGE_MODE, type PrinterProfile } from "../data/repos/printerProfiles";
import type { PrintAdjustment } from "../data/repos/printAdjustments";

/** The profile that stands for the system's default printer. */
export const DEFAULT_PROFILE_NAME = "Default";

export function defaultPrinterProfile(printerName: string = DEFAULT_PROFILE_NAME): PrinterProfile {
  return {
    printerName,
    offsetXMm: 0,
    offsetYMm: 0,
    scaleX: 100,
    scaleY: 100,
    pageMode: DEFAULT_PAGE_MODE,
    rotation: 0,
    registration: "top_left",
  };
}

/** The text shown for a profile: the default one in the user's language, any other by its name. */
export function profileLabel(printerName: string, translate: (key: string) => string): string {
  return printerName === DEFAULT_PROFILE_NAME ? translate("batch:printDialog.defaultProfile") : printerName;
}

export const neutralAdjustment: Readonly<PrintAdjustment> = Object.freeze({
  offsetXMm: 0,
  offsetYMm: 0,
  scaleX: 100,
  scaleY: 100,
});

export function isNeutralAdjustment(adjustment: PrintAdjustment | null | undefined): boolean {
  return (
    adjustment === null ||
    adjustment === undefined ||
    (adjustment.offsetXMm === neutralAdjustment.offsetXMm &&
      adjustment.offsetYMm === neutralAdjustment.offsetYMm &&
      adjustment.scaleX === neutralAdjustment.scaleX &&
      adjustment.scaleY === neutralAdjustment.scaleY)
  );
}

/** How far an alignment correction may move (mm, either way) and scale (percent) a cheque. */
export const adjustmentLimits = Object.freeze({ moveMm: 20, scaleMin: 95, scaleMax: 105 });

const withinMove = (mm: number) => Number.isFinite(mm) && Math.abs(mm) <= adjustmentLimits.moveMm;
const withinScale = (percent: number) =>
  Number.isFinite(percent) && percent >= adjustmentLimits.scaleMin && percent <= adjustmentLimits.scaleMax;

export function isValidAdjustment(adjustment: PrintAdjustment): boolean {
  return (
    withinMove(adjustment.offsetXMm) &&
    withinMove(adjustment.offsetYMm) &&
    withinScale(adjustment.scaleX) &&
    withinScale(adjustment.scaleY)
  );
}
