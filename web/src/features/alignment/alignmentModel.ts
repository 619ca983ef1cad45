/** The alignment dialog's rules as plain functions: its steps, the candidate correction and how it reads. */
import type { PrintAdjustment } from "../../app/data/repos/printAdjustments";
import type { Field } from "../../app/model/template";
import { formatDayText, todayIso } from "../../app/model/dates";
import { labelIn } from "../../app/model/fields";
import { roundDecimal } from "../../app/ui/numberText";
import { isValidAdjustment, scaleFromRuler } from "../../app/print";

export const alignmentSteps = ["print", "face", "hold", "adjust", "save"] as const;
export type AlignmentStep = (typeof alignmentSteps)[number];

/** The steps the indicator shows: the face step only while it is asked. */
export function visibleSteps(askFace: boolean): AlignmentStep[] {
  return alignmentSteps.filter((step) => step !== "face" || askFace);
}

/** The nominal lengths of the printed rulers, in mm. */
export const RULER_ACROSS_NOMINAL = 100;
export const RULER_DOWN_NOMINAL = 50;

export const OFFSET_STEP_MM = 0.5;

export interface MeasuredRulers {
  across: number | null;
  down: number | null;
}

export const noRulers: Readonly<MeasuredRulers> = Object.freeze({ across: null, down: null });

/**
 * The working correction with the scales the rulers call for. The rulers are measured on a sheet
 * printed with the working correction, so each axis corrects its working scale. The down axis
 * follows the across ruler until a down length is entered; a length that gives no scale keeps the
 * working value.
 */
export function candidateAdjustment(working: PrintAdjustment, rulers: MeasuredRulers): PrintAdjustment {
  const fromAcross = (printedAt: number) =>
    rulers.across === null ? null : scaleFromRuler(rulers.across, RULER_ACROSS_NOMINAL, printedAt);
  const down = rulers.down === null ? null : scaleFromRuler(rulers.down, RULER_DOWN_NOMINAL, working.scaleY);
  const scaleX = fromAcross(working.scaleX) ?? working.scaleX;
  const scaleY = (rulers.down !== null ? down : fromAcross(working.scaleY)) ?? working.scaleY;
  return { ...working, scaleX, scaleY };
}

export function candidateIsValid(candidate: PrintAdjustment): boolean {
  return isValidAdjustment(candidate);
}

/** One press of a less or more button: 0.5 mm, rounded to one decimal. */
export function stepOffset(value: number, direction: 1 | -1): number {
  const next = roundDecimal(value + direction * OFFSET_STEP_MM, 1);
  return next === 0 ? 0 : next;
}

export function scaleText(percent: number): string {
  return percent.toFixed(2);
}

/**
 * A field's name on the test page: its label in the interface language (as `labelIn` falls
 * back), with the zone's letter for a field of several zones.
 */
export function testPageFieldName(field: Field, zoneIndex: number, lang: "en" | "ar", zoneLetters: string): string {
  const label = labelIn(field.label, lang);
  if (field.zones.length <= 1) return label;
  const letter = Array.from(zoneLetters)[zoneIndex] ?? String(zoneIndex + 1);
  return `${label} (${letter})`;
}

/** Today as the test page's title writes it, whatever the interface language. */
export function testPageDate(now: Date = new Date()): string {
  return formatDayText(todayIso(now));
}
