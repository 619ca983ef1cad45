/**
 * Instalment plans: series of equal cheques and single cheques merged into one schedule sorted by
 * date. Every amount is taken exactly as typed; nothing is divided or rounded. A plan arrives from a
 * form and may hold anything, so reading it never throws: what cannot be used becomes an issue, and
 * the sources without issues still give their rows.
 */
import { exactAmount, sumAmounts, toLatinDigits } from "@/app/model/money";
import { addMonths, formatIsoDate, parseIsoDate, type DateParts } from "@/app/model/dates";

/** The most cheques one series may produce (its count, or its number of chosen dates). */
export const MAX_SERIES_CHEQUES = 1200;

/** The largest step of the every-N-months frequency. */
export const MAX_MONTH_STEP = 120;

export type PlanFrequency =
  | { kind: "monthly" }
  | { kind: "quarterly" }
  | { kind: "semiannual" }
  | { kind: "annual" }
  | { kind: "everyNMonths"; n: number }
  | { kind: "custom"; dates: string[] };

export type PlanAmount = string | number;

export interface PlanSeries {
  id: string;
  label?: string;
  count: number;
  firstDate: string;
  frequency: PlanFrequency;
  amount: PlanAmount;
}

export interface PlanOneOff {
  id: string;
  label?: string;
  date: string;
  amount: PlanAmount;
}

export interface PlanOverride {
  amount?: PlanAmount | null;
  date?: string | null;
}

export interface InstalmentPlan {
  series: PlanSeries[];
  oneOffs: PlanOneOff[];
  /** Row number (digits, from 1) → the row's new amount and/or date. */
  overrides?: Record<string, PlanOverride>;
}

export interface ScheduleRow {
  /** 1-based position. */
  n: number;
  /** Number of rows. */
  total: number;
  date: string;
  /** Two decimals. */
  amount: string;
  sourceId: string;
  /** The row's place among its own source's cheques, from 1 (for chosen dates, in the order given). */
  sourceIndex: number;
  sourceLabel?: string;
  overridden: boolean;
}

export type PlanIssueCode = "custom-dates" | "count" | "date" | "amount" | "override";

export interface PlanIssue {
  sourceId: string;
  code: PlanIssueCode;
  message: string;
}

export interface InstalmentSchedule {
  rows: ScheduleRow[];
  /** The exact sum of the rows' amounts, two decimals. */
  total: string;
  issues: PlanIssue[];
}

// Marks that a copied amount or date may carry unseen: zero-width and directional marks, the Arabic
// letter mark, embeddings and overrides, isolates and the byte-order mark.
const INVISIBLE_MARKS = /[\u200B-\u200F\u061C\u202A-\u202E\u2066-\u2069\uFEFF]/g;
const ARABIC_DECIMAL_SEPARATOR = "\u066B";
// Digits in groups of three after a first group of one to three, or plain digits (possibly none),
// then optionally a point and digits. Group separators: comma, Arabic comma, Arabic thousands
// separator, apostrophe, white space.
const PLAN_AMOUNT = /^-?(?:\d{1,3}(?:[,\u060C\u066C'\s]\d{3})+|\d*)(?:\.\d*)?$/;
const GROUP_SEPARATORS = /[,\u060C\u066C'\s]/g;

const AMOUNT_MESSAGE = "amount must be a number of at least 0";
const DATE_MESSAGE = "date is not a valid YYYY-MM-DD date";

function withoutMarks(text: string): string {
  return text.replace(INVISIBLE_MARKS, "");
}

/**
 * A plan amount as two-decimal text, or null when it is refused: not a number, negative, or with a
 * non-zero digit beyond the second decimal (never rounded).
 */
export function planAmount(value: unknown): string | null {
  let decimal: string | number;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    decimal = value;
  } else if (typeof value === "string") {
    const text = withoutMarks(toLatinDigits(value)).replaceAll(ARABIC_DECIMAL_SEPARATOR, ".").trim();
    if (!PLAN_AMOUNT.test(text)) return null;
    decimal = text.replace(GROUP_SEPARATORS, "");
  } else {
    return null;
  }
  const amount = exactAmount(decimal);
  if (amount === null || amount.startsWith("-")) return null;
  return amount;
}

/** A plan date as "YYYY-MM-DD", or null when it is not a real date. */
export function planDate(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const parts = parseIsoDate(withoutMarks(value));
  return parts ? formatIsoDate(parts) : null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function sourceIdOf(source: Record<string, unknown>, fallback: string): string {
  return typeof source.id === "string" && source.id !== "" ? source.id : fallback;
}

/** The source id a series is known by in the schedule and its issues (k from 1). */
export function seriesSourceId(series: unknown, k: number): string {
  return sourceIdOf(isRecord(series) ? series : {}, `series#${k}`);
}

/** The source id a single cheque is known by in the schedule and its issues (k from 1). */
export function oneOffSourceId(oneOff: unknown, k: number): string {
  return sourceIdOf(isRecord(oneOff) ? oneOff : {}, `oneOff#${k}`);
}

/** Months between two cheques of a frequency, or null when the frequency gives no step. */
function monthStep(frequency: Record<string, unknown>): number | null {
  switch (frequency.kind) {
    case "monthly":
      return 1;
    case "quarterly":
      return 3;
    case "semiannual":
      return 6;
    case "annual":
      return 12;
    case "everyNMonths": {
      const n = frequency.n;
      return typeof n === "number" && Number.isInteger(n) && n >= 1 && n <= MAX_MONTH_STEP ? n : null;
    }
    default:
      return null;
  }
}

interface Produced {
  date: string;
  amount: string;
  sourceId: string;
  sourceIndex: number;
  sourceLabel?: string;
}

interface SourceReading {
  dates: string[] | null;
  issues: PlanIssue[];
}

function readCustomDates(sourceId: string, value: unknown): SourceReading {
  const issue = (code: PlanIssueCode, text: string): PlanIssue => ({ sourceId, code, message: `${sourceId}: ${text}` });
  const list = listOf(value);
  const issues: PlanIssue[] = [];
  if (list.length === 0) issues.push(issue("custom-dates", "custom frequency needs at least one date"));
  if (list.length > MAX_SERIES_CHEQUES) issues.push(issue("count", `a series can have at most ${MAX_SERIES_CHEQUES} cheques`));
  const dates: string[] = [];
  list.forEach((item, i) => {
    const date = planDate(item);
    if (date === null) issues.push(issue("custom-dates", `custom date #${i + 1} is not a valid YYYY-MM-DD date`));
    else dates.push(date);
  });
  return { dates: issues.length === 0 ? dates : null, issues };
}

function readSteppedDates(sourceId: string, series: Record<string, unknown>, frequency: Record<string, unknown>): SourceReading {
  const issue = (code: PlanIssueCode, text: string): PlanIssue => ({ sourceId, code, message: `${sourceId}: ${text}` });
  const issues: PlanIssue[] = [];
  const step = monthStep(frequency);
  if (step === null) {
    issues.push(
      frequency.kind === "everyNMonths"
        ? issue("count", `"every N months" needs a whole number N from 1 to ${MAX_MONTH_STEP}`)
        : issue("count", "unknown frequency"),
    );
  }
  const count = series.count;
  const countGood = typeof count === "number" && Number.isInteger(count) && count >= 1 && count <= MAX_SERIES_CHEQUES;
  if (!countGood) issues.push(issue("count", `number of cheques must be a whole number from 1 to ${MAX_SERIES_CHEQUES}`));
  const first: DateParts | null = typeof series.firstDate === "string" ? parseIsoDate(withoutMarks(series.firstDate)) : null;
  if (first === null) issues.push(issue("date", "first date is not a valid YYYY-MM-DD date"));
  if (issues.length > 0 || step === null || first === null) return { dates: null, issues };

  const dates: string[] = [];
  for (let i = 0; i < (count as number); i++) {
    const date = addMonths(first, i * step, first.d);
    if (date.y > 9999) {
      issues.push(issue("date", "the series runs past the year 9999"));
      return { dates: null, issues };
    }
    dates.push(formatIsoDate(date));
  }
  return { dates, issues };
}

function labelOf(source: Record<string, unknown>): { sourceLabel?: string } {
  return typeof source.label === "string" && source.label !== "" ? { sourceLabel: source.label } : {};
}

function isBlank(value: unknown): boolean {
  return value === undefined || value === null || (typeof value === "string" && value.trim() === "");
}

/** Merges a plan's series and single cheques into one schedule sorted by date, numbered n of total. */
export function buildSchedule(plan: unknown): InstalmentSchedule {
  const source = isRecord(plan) ? plan : {};
  const produced: Produced[] = [];
  const issues: PlanIssue[] = [];

  listOf(source.series).forEach((item, index) => {
    const series = isRecord(item) ? item : {};
    const sourceId = seriesSourceId(item, index + 1);
    const frequency = isRecord(series.frequency) ? series.frequency : {};
    const reading =
      frequency.kind === "custom" ? readCustomDates(sourceId, frequency.dates) : readSteppedDates(sourceId, series, frequency);
    issues.push(...reading.issues);
    const amount = planAmount(series.amount);
    if (amount === null) issues.push({ sourceId, code: "amount", message: `${sourceId}: ${AMOUNT_MESSAGE}` });
    if (reading.dates === null || amount === null) return;
    const label = labelOf(series);
    reading.dates.forEach((date, i) => produced.push({ date, amount, sourceId, sourceIndex: i + 1, ...label }));
  });

  listOf(source.oneOffs).forEach((item, index) => {
    const oneOff = isRecord(item) ? item : {};
    const sourceId = oneOffSourceId(item, index + 1);
    const date = planDate(oneOff.date);
    const amount = planAmount(oneOff.amount);
    if (date === null) issues.push({ sourceId, code: "date", message: `${sourceId}: ${DATE_MESSAGE}` });
    if (amount === null) issues.push({ sourceId, code: "amount", message: `${sourceId}: ${AMOUNT_MESSAGE}` });
    if (date !== null && amount !== null) produced.push({ date, amount, sourceId, sourceIndex: 1, ...labelOf(oneOff) });
  });

  // Array sort is stable: rows on one date keep the order in which they were produced.
  produced.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const rows: ScheduleRow[] = produced.map((row, i) => ({ n: i + 1, total: produced.length, ...row, overridden: false }));

  const overrides = isRecord(source.overrides) ? source.overrides : {};
  for (const [key, entry] of Object.entries(overrides)) {
    const change = isRecord(entry) ? entry : {};
    if (isBlank(change.amount) && isBlank(change.date)) continue;
    const sourceId = `row:${key}`;
    const issue = (text: string): PlanIssue => ({ sourceId, code: "override", message: `row ${key}: ${text}` });
    const position = /^\d+$/.test(key) ? Number(key) : 0;
    const row = position >= 1 && position <= rows.length ? rows[position - 1] : undefined;
    if (!row) {
      issues.push(issue(`no such row (the schedule has ${rows.length} rows)`));
      continue;
    }
    if (!isBlank(change.amount)) {
      const amount = planAmount(change.amount);
      if (amount === null) {
        issues.push(issue(AMOUNT_MESSAGE));
      } else {
        row.amount = amount;
        row.overridden = true;
      }
    }
    if (!isBlank(change.date)) {
      const date = planDate(change.date);
      if (date === null) {
        issues.push(issue(DATE_MESSAGE));
      } else {
        row.date = date;
        row.overridden = true;
      }
    }
  }

  return { rows, total: sumAmounts(rows.map((row) => row.amount)), issues };
}
