/**
 * The plan step's rules apart from its screen: names of the sources, what a new series or single
 * cheque starts with, the limits of its number fields, the chosen-dates list, and where the
 * timeline puts its ticks and year labels.
 */
import { addMonths, formatIsoDate, parseIsoDate, type DateParts } from "@/app/model/dates";
import { toLatinDigits } from "@/app/model/money";
import { oneOffSourceId, seriesSourceId, type InstalmentSchedule, type PlanOneOff, type PlanSeries, type ScheduleRow } from "./plan";
import { rowsFromSchedule, type BatchRow } from "./batchRows";

/** The count field's limits: a smaller bound than a series may have, for what one types. */
export const PLAN_COUNT_MIN = 1;
export const PLAN_COUNT_MAX = 600;
export const NEW_SERIES_COUNT = 12;
/** The number of months of the every-N-months frequency. */
export const PLAN_MONTHS_MIN = 1;
export const PLAN_MONTHS_MAX = 120;
export const PLAN_MONTHS_DEFAULT = 2;
/** Months between a chosen date and the one the list proposes after it. */
export const CHOSEN_DATE_STEP = 12;
/** The tag of single cheques in the batch. */
export const ONE_OFF_TAG = "1×";

const CAPITALS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/** The letter of the series at this index (from 0), cycling through the 26 capitals. */
export function seriesLetter(index: number): string {
  return CAPITALS[((index % 26) + 26) % 26]!;
}

export function newSeries(id: string, today: string): PlanSeries {
  return { id, count: NEW_SERIES_COUNT, firstDate: today, frequency: { kind: "monthly" }, amount: "" };
}

export function newOneOff(id: string, today: string): PlanOneOff {
  return { id, date: today, amount: "" };
}

/** The plan as the step opens: one new series when it has neither series nor single cheques. */
export function openedPlan(
  plan: { series: PlanSeries[]; oneOffs: PlanOneOff[] },
  newId: () => string,
  today: string,
): { series: PlanSeries[]; oneOffs: PlanOneOff[] } {
  if (plan.series.length > 0 || plan.oneOffs.length > 0) return plan;
  return { series: [newSeries(newId(), today)], oneOffs: plan.oneOffs };
}

/**
 * What a whole-number field keeps when it is left: the typed number (Arabic-Indic digits read)
 * clamped to its range, or the previous value when nothing readable was typed.
 */
function clampWhole(text: string, previous: number, min: number, max: number): number {
  const latin = toLatinDigits(text).trim();
  if (!/^\d+$/.test(latin)) return previous;
  return Math.min(max, Math.max(min, Number(latin)));
}

export function clampCount(text: string, previous: number): number {
  return clampWhole(text, previous, PLAN_COUNT_MIN, PLAN_COUNT_MAX);
}

export function clampMonths(text: string, previous: number): number {
  return clampWhole(text, previous, PLAN_MONTHS_MIN, PLAN_MONTHS_MAX);
}

function plusChosenStep(date: DateParts): string {
  return formatIsoDate(addMonths(date, CHOSEN_DATE_STEP));
}

/**
 * The series switched to chosen dates: its first date (today when that is not a valid date) and the
 * same date 12 months later.
 */
export function withChosenDates(series: PlanSeries, today: string): PlanSeries {
  const first = parseIsoDate(series.firstDate) ?? parseIsoDate(today);
  if (!first) return series;
  const start = formatIsoDate(first);
  return { ...series, firstDate: start, frequency: { kind: "custom", dates: [start, plusChosenStep(first)] } };
}

/** The chosen dates after "Add date": the last date plus 12 months (today's when none is valid). */
export function withAddedDate(dates: readonly string[], today: string): string[] {
  const last = parseIsoDate(dates[dates.length - 1] ?? "") ?? parseIsoDate(today);
  return last ? [...dates, plusChosenStep(last)] : [...dates];
}

/** The series with new chosen dates; the first of them is also its first date. */
export function withDates(series: PlanSeries, dates: string[]): PlanSeries {
  return { ...series, firstDate: dates[0] ?? series.firstDate, frequency: { kind: "custom", dates } };
}

// ---------------------------------------------------------------------------------------------
// Timeline

function dayNumber(iso: string): number | null {
  const date = parseIsoDate(iso);
  if (!date) return null;
  const at = new Date(0);
  at.setUTCFullYear(date.y, date.m - 1, date.d);
  return Math.round(at.getTime() / 86_400_000);
}

export interface TimelineTick {
  /** Percent of the timeline's width, 0 to 100. */
  at: number;
  /** A tick of the first series. */
  marked: boolean;
}

export interface TimelineYear {
  year: number;
  at: number;
}

export interface Timeline {
  ticks: TimelineTick[];
  years: TimelineYear[];
}

/** Year labels beyond this point of the width would run off the end. */
const LAST_YEAR_LABEL_AT = 85;
const MOST_YEAR_LABELS = 6;

/**
 * One tick per row, placed by its day between the first and the last (a span of one day when all
 * are equal), and labels at 1 January of every few years after the first date. Empty when fewer
 * than two rows have dates.
 */
export function timeline(rows: readonly Pick<ScheduleRow, "date" | "sourceId">[], firstSeriesId: string | null): Timeline {
  const dated = rows.flatMap((row) => {
    const day = dayNumber(row.date);
    return day === null ? [] : [{ day, row }];
  });
  if (dated.length < 2) return { ticks: [], years: [] };
  let first = Infinity;
  let last = -Infinity;
  for (const { day } of dated) {
    first = Math.min(first, day);
    last = Math.max(last, day);
  }
  const span = last - first || 1;
  const at = (day: number) => ((day - first) / span) * 100;
  const ticks = dated.map(({ day, row }) => ({ at: at(day), marked: firstSeriesId !== null && row.sourceId === firstSeriesId }));

  const firstYear = new Date(first * 86_400_000).getUTCFullYear();
  const lastYear = new Date(last * 86_400_000).getUTCFullYear();
  const count = lastYear - firstYear;
  const every = Math.max(1, Math.ceil(count / MOST_YEAR_LABELS));
  const years: TimelineYear[] = [];
  for (let year = firstYear + 1; year <= lastYear; year += every) {
    const position = at(dayNumber(`${String(year).padStart(4, "0")}-01-01`)!);
    if (position <= LAST_YEAR_LABEL_AT) years.push({ year, at: position });
  }
  return { ticks, years };
}

// ---------------------------------------------------------------------------------------------
// From schedule to batch

/** Source id → tag: each series its letter, each single cheque "1×". */
export function planTags(series: readonly unknown[], oneOffs: readonly unknown[]): Map<string, string> {
  const tags = new Map<string, string>();
  series.forEach((item, i) => tags.set(seriesSourceId(item, i + 1), seriesLetter(i)));
  oneOffs.forEach((item, i) => tags.set(oneOffSourceId(item, i + 1), ONE_OFF_TAG));
  return tags;
}

/** The batch rows the create button makes; null while the schedule has no rows or has issues. */
export function planBatchRows(
  plan: { series: readonly unknown[]; oneOffs: readonly unknown[] },
  schedule: InstalmentSchedule,
  numbered: boolean,
): BatchRow[] | null {
  if (schedule.rows.length === 0 || schedule.issues.length > 0) return null;
  const tags = planTags(plan.series, plan.oneOffs);
  return rowsFromSchedule(schedule.rows, numbered, (sourceId) => tags.get(sourceId) ?? null);
}
