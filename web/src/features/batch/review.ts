/**
 * The checks that mark a batch's rows for attention before printing: each row's warnings (danger
 * first), cheques already printed with the same date, amount and payee, Fridays, and the review
 * filters with their counts.
 */
import type { ChequesRepo } from "@/app/data/repos";
import { amountProblem, type ChequeJob, type ChequeValues, type WordsSettings } from "@/app/model/cheque";
import { parseIsoDate } from "@/app/model/dates";
import { keepClearOverlaps } from "@/app/model/geometry";
import type { RunLanguage } from "@/app/model/language";
import { isNormalAmount, toMinorUnits } from "@/app/model/money";
import type { FieldLanguage, Template } from "@/app/model/template";
import { renderCheques, type ChequeRender, type TextMeasurer } from "@/app/render";
import { isOnPaper, toBatchValues, type BatchDefaults, type BatchRow } from "./batchRows";
import type { ImportIssue } from "./extractRows";
import { createRowSnapshots, type RowSnapshot } from "./rowRun";

export type ReviewWarning =
  | "payee"
  | "amount"
  | "zero"
  | "negative"
  | "tooLarge"
  | "ambiguous"
  | "decimals"
  | "date"
  | "pastDate"
  | "overflow"
  | "keepClear"
  | "duplicate"
  | "import";

export type WarningTone = "danger" | "warning";

export const reviewWarningTones: Readonly<Record<ReviewWarning, WarningTone>> = {
  payee: "warning",
  amount: "danger",
  zero: "warning",
  negative: "danger",
  tooLarge: "danger",
  ambiguous: "danger",
  decimals: "danger",
  date: "danger",
  pastDate: "warning",
  overflow: "danger",
  keepClear: "warning",
  duplicate: "danger",
  import: "warning",
};

/** Warnings that stop a row from printing and from export. */
export const blockingWarnings: ReadonlySet<ReviewWarning> = new Set(["overflow"]);

/** Import issues the amount and date checks already cover; any other one is "import". */
const COVERED_IMPORT_ISSUES: ReadonlySet<ImportIssue> = new Set([
  "amount-decimals",
  "amount-missing",
  "amount-invalid",
  "amount-zero",
  "amount-negative",
  "amount-too-large",
  "amount-ambiguous-separator",
  "date-missing",
]);

export interface ReviewContext {
  /** The template has a payee field that prints. */
  hasPayeeField: boolean;
  /** "YYYY-MM-DD". */
  today: string;
  /** Some field of the row's render runs past its lines. */
  overflow: boolean;
  /** Some visible field of the template overlaps a keep-clear area. */
  keepClear: boolean;
  /** A cheque with the same date, amount and payee was printed. */
  duplicate: boolean;
  importIssues: readonly ImportIssue[];
}

/** One row's warnings: danger first, otherwise in the order they are found. */
export function reviewWarnings(values: ChequeValues, context: ReviewContext): ReviewWarning[] {
  const found: ReviewWarning[] = [];
  // A row has a few issues at most: looked through in place, nothing made per row.
  const issues = context.importIssues;
  if (context.hasPayeeField && values.payee.trim() === "") found.push("payee");

  const amount = values.amount.trim();
  if (issues.includes("amount-decimals") && amount === "") found.push("decimals");
  else if (amount === "") found.push("amount");
  else {
    const problem = amountProblem(amount);
    if (problem !== null) found.push(problem);
    else if (isNormalAmount(amount) ? amount === "0.00" : toMinorUnits(amount) === 0n) found.push("zero");
  }
  if (issues.includes("amount-ambiguous-separator")) found.push("ambiguous");

  if (values.date.trim() === "") found.push("date");
  else if (values.date < context.today) found.push("pastDate");

  if (context.overflow) found.push("overflow");
  if (context.keepClear) found.push("keepClear");
  if (context.duplicate) found.push("duplicate");
  if (context.importIssues.some((issue) => !COVERED_IMPORT_ISSUES.has(issue))) found.push("import");

  if (found.length < 2) return found;
  const danger = found.filter((warning) => reviewWarningTones[warning] === "danger");
  return [...danger, ...found.filter((warning) => reviewWarningTones[warning] !== "danger")];
}

// ---------------------------------------------------------------------------------------------
// Cheques already printed

/** The most printed cheques read for the duplicate check. */
export const PRINTED_KEYS_LIMIT = 10000;

/** Payee, amount as a number and date; null for values without a readable amount. */
export function duplicateKey(values: Pick<ChequeValues, "payee" | "amount" | "date">): string | null {
  const minor = toMinorUnits(values.amount);
  if (minor === null) return null;
  return `${values.payee}|${Number(minor) / 100}|${values.date}`;
}

/** Key → when the newest cheque with that key was printed (or made, when it has no printing time). */
export type PrintedKeys = ReadonlyMap<string, string>;

export async function loadPrintedKeys(cheques: Pick<ChequesRepo, "listPrintedValues">): Promise<PrintedKeys> {
  const printed = await cheques.listPrintedValues(PRINTED_KEYS_LIMIT);
  const keys = new Map<string, string>();
  for (const cheque of printed) {
    const key = duplicateKey(cheque.values);
    if (key !== null && !keys.has(key)) keys.set(key, cheque.printedAt ?? cheque.createdAt);
  }
  return keys;
}

/** When a cheque like this row's was printed, or null; a printed row is never its own duplicate. */
export function duplicateOf(row: Pick<BatchRow, "status">, values: ChequeValues, printed: PrintedKeys): string | null {
  if (isOnPaper(row)) return null;
  const key = duplicateKey(values);
  return key === null ? null : (printed.get(key) ?? null);
}

// ---------------------------------------------------------------------------------------------
// Fridays

/** Whether the date falls on a Friday (the weekday of the calendar date, in UTC). */
export function isFriday(date: string): boolean {
  const parts = parseIsoDate(date);
  if (!parts) return false;
  const at = new Date(0);
  at.setUTCFullYear(parts.y, parts.m - 1, parts.d);
  return at.getUTCDay() === 5;
}

// ---------------------------------------------------------------------------------------------
// The review of a whole batch

export interface ReviewEntry {
  row: BatchRow;
  values: ChequeValues;
  snapshot: RowSnapshot;
  render: ChequeRender;
  warnings: readonly ReviewWarning[];
  /** When a cheque like this one was printed, for the duplicate sentence. */
  duplicateAt: string | null;
  friday: boolean;
}

export interface ReviewInput {
  rows: readonly BatchRow[];
  defaults: BatchDefaults;
  template: Template;
  run: RunLanguage;
  interfaceLanguage: FieldLanguage;
  words: WordsSettings;
  measure: TextMeasurer;
  today: string;
  printed: PrintedKeys;
}

/** The template prints a payee: rows then need one, and their payees are remembered. */
export function hasPayeeField(template: Pick<Template, "fields">): boolean {
  return template.fields.some((field) => field.type === "payee" && !field.hidden);
}

export function reviewBatch(input: ReviewInput): ReviewEntry[] {
  const { template } = input;
  const snapshotOfRow = createRowSnapshots(template, input.run, input.interfaceLanguage, input.words);
  const prepared = input.rows.map((row) => ({ row, values: toBatchValues(row, input.defaults), snapshot: snapshotOfRow(row) }));
  const jobs: ChequeJob[] = prepared.map(({ values, snapshot }) => ({ snapshot: snapshot.snapshot, values }));
  const renders = renderCheques(jobs, { ...input.words, measure: input.measure });
  const payeeField = hasPayeeField(template);
  const keepClear = keepClearOverlaps(template).length > 0;
  return prepared.map(({ row, values, snapshot }, i) => {
    const render = renders[i]!;
    const duplicateAt = duplicateOf(row, values, input.printed);
    const warnings = reviewWarnings(values, {
      hasPayeeField: payeeField,
      today: input.today,
      overflow: render.fields.some((field) => field.overflow),
      keepClear,
      duplicate: duplicateAt !== null,
      importIssues: row.importIssues,
    });
    return { row, values, snapshot, render, warnings, duplicateAt, friday: isFriday(values.date) };
  });
}

// ---------------------------------------------------------------------------------------------
// Filters

export type ReviewFilter = "all" | "attention" | "fridays";

export function needsAttention(entry: Pick<ReviewEntry, "row" | "warnings">): boolean {
  return !isOnPaper(entry.row) && entry.warnings.length > 0;
}

export interface ReviewCounts {
  all: number;
  attention: number;
  fridays: number;
}

export function reviewCounts(entries: readonly Pick<ReviewEntry, "row" | "warnings" | "friday">[]): ReviewCounts {
  let attention = 0;
  let fridays = 0;
  for (const entry of entries) {
    if (needsAttention(entry)) attention++;
    if (entry.friday) fridays++;
  }
  return { all: entries.length, attention, fridays };
}

/** The filters offered: "fridays" only when some row falls on a Friday. */
export function reviewFilters(counts: ReviewCounts): ReviewFilter[] {
  return counts.fridays > 0 ? ["all", "attention", "fridays"] : ["all", "attention"];
}

/** The entries a filter shows; a Fridays filter with no Friday shows them all. */
export function filterEntries<T extends Pick<ReviewEntry, "row" | "warnings" | "friday">>(entries: readonly T[], filter: ReviewFilter): T[] {
  if (filter === "attention") return entries.filter(needsAttention);
  if (filter === "fridays" && entries.some((entry) => entry.friday)) return entries.filter((entry) => entry.friday);
  return [...entries];
}
