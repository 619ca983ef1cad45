/**
 * The checks that mark a batch's rows for attention before printing: each row's warnings (danger
 * first), cheques with the same date, amount and payee already printed or sent and never answered
 * for, Fridays, and the review filters with their counts.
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
  | "amountUnread"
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
  | "duplicateSent"
  | "import";

export type WarningTone = "danger" | "warning";

export const reviewWarningTones: Readonly<Record<ReviewWarning, WarningTone>> = {
  payee: "warning",
  amount: "danger",
  amountUnread: "danger",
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
  duplicateSent: "danger",
  import: "warning",
};

/** The warnings of a row without an amount above zero: such a cheque never reaches paper. */
export const amountBlockingWarnings: ReadonlySet<ReviewWarning> = new Set(["amount", "amountUnread", "decimals", "zero", "negative"]);

/** Warnings that stop a row from printing and from export. */
export const blockingWarnings: ReadonlySet<ReviewWarning> = new Set(["overflow", ...amountBlockingWarnings]);

/** Whether a row with these warnings is left out of printing and of the PDF. */
export function isBlocked(warnings: readonly ReviewWarning[]): boolean {
  return warnings.some((warning) => blockingWarnings.has(warning));
}

/** Warnings the user must explicitly accept before the row prints: it may already be on paper. */
export const repeatWarnings: ReadonlySet<ReviewWarning> = new Set(["duplicate", "duplicateSent"]);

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
  /** None was printed, but one went to a printer and was never answered for. */
  duplicateSent?: boolean;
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
  // A cell that holds something other than an amount ("12O0") is not an empty one.
  else if (issues.includes("amount-invalid") && amount === "") found.push("amountUnread");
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
  else if (context.duplicateSent) found.push("duplicateSent");
  if (context.importIssues.some((issue) => !COVERED_IMPORT_ISSUES.has(issue))) found.push("import");

  if (found.length < 2) return found;
  const danger = found.filter((warning) => reviewWarningTones[warning] === "danger");
  return [...danger, ...found.filter((warning) => reviewWarningTones[warning] !== "danger")];
}

// ---------------------------------------------------------------------------------------------
// Cheques already on paper, or that may be

/** The most printed cheques read for the duplicate check, and the most drafts sent. */
export const PRINTED_KEYS_LIMIT = 10000;

/** Payee, amount as a number and date; null for values without a readable amount. */
export function duplicateKey(values: Pick<ChequeValues, "payee" | "amount" | "date">): string | null {
  const minor = toMinorUnits(values.amount);
  if (minor === null) return null;
  return `${values.payee}|${Number(minor) / 100}|${values.date}`;
}

/** A draft sent to a printer and never answered for. */
export interface SentCheque {
  chequeId: string;
  /** When it was sent. */
  at: string;
}

/** What is known of the cheques with one key that are, or may be, on paper. */
export interface PaperMark {
  /** When the newest printed one was printed (or made, without a printing time); null: none was. */
  printedAt: string | null;
  /** Those sent and never answered for, newest first. */
  sent: readonly SentCheque[];
}

/** Key → its cheques on paper or sent; a key with none is absent. */
export type PrintedKeys = ReadonlyMap<string, PaperMark>;

export async function loadPrintedKeys(cheques: Pick<ChequesRepo, "listPrintedValues" | "listSentDrafts">): Promise<PrintedKeys> {
  const printed = await cheques.listPrintedValues(PRINTED_KEYS_LIMIT);
  const sent = await cheques.listSentDrafts(PRINTED_KEYS_LIMIT);
  const keys = new Map<string, { printedAt: string | null; sent: SentCheque[] }>();
  const markOf = (key: string) => {
    let mark = keys.get(key);
    if (!mark) keys.set(key, (mark = { printedAt: null, sent: [] }));
    return mark;
  };
  for (const cheque of printed) {
    const key = duplicateKey(cheque.values);
    if (key === null) continue;
    const mark = markOf(key);
    if (mark.printedAt === null) mark.printedAt = cheque.printedAt ?? cheque.createdAt;
  }
  for (const draft of sent) {
    const key = duplicateKey(draft.values);
    if (key !== null) markOf(key).sent.push({ chequeId: draft.id, at: draft.sentAt });
  }
  return keys;
}

/** A cheque like a row's that is on paper (`sent` false) or may be (`sent` true), and since when. */
export interface Duplicate {
  at: string;
  sent: boolean;
}

/**
 * The cheque like this row's that is, or may be, on paper: a printed one first, else one sent and
 * never answered for that is not the row's own. A row on paper is never its own duplicate.
 */
export function duplicateOf(row: Pick<BatchRow, "status" | "chequeId">, values: ChequeValues, printed: PrintedKeys): Duplicate | null {
  if (isOnPaper(row)) return null;
  const key = duplicateKey(values);
  const mark = key === null ? undefined : printed.get(key);
  if (!mark) return null;
  if (mark.printedAt !== null) return { at: mark.printedAt, sent: false };
  const other = mark.sent.find((sent) => sent.chequeId !== row.chequeId);
  return other ? { at: other.at, sent: true } : null;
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
  /** When a cheque like this one was printed (or sent), for the duplicate sentence. */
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
    const duplicate = duplicateOf(row, values, input.printed);
    const warnings = reviewWarnings(values, {
      hasPayeeField: payeeField,
      today: input.today,
      overflow: render.fields.some((field) => field.overflow),
      keepClear,
      duplicate: duplicate !== null && !duplicate.sent,
      duplicateSent: duplicate?.sent ?? false,
      importIssues: row.importIssues,
    });
    return { row, values, snapshot, render, warnings, duplicateAt: duplicate?.at ?? null, friday: isFriday(values.date) };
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
