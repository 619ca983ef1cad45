/**
 * The rows of a batch: made from a sheet or a schedule, merged with the rows they replace so that
 * hand edits, printed rows and saved drafts survive a new mapping or plan, edited one cell at a
 * time, and turned into the values of one cheque.
 */
import type { ChequeValues } from "@/app/model/cheque";
import { formatIsoDate, parseIsoDate } from "@/app/model/dates";
import { detectLanguage } from "@/app/model/language";
import { normaliseAmount, parseAmount } from "@/app/model/money";
import type { FieldLanguage } from "@/app/model/template";
import type { ExtractedRow, ImportIssue } from "./extractRows";
import { FIELD_TARGET_PREFIX } from "./mapping";
import type { ScheduleRow } from "./plan";

/**
 * "sent": its cheque went to the printer and the user has not yet said whether it came out right
 * (the program may have closed meanwhile). Neither printable nor editable until that is answered.
 */
export type BatchRowStatus = "pending" | "sent" | "printed";

/** A row whose cheque is on paper, or may be: printed, or sent and not yet answered for. */
export function isOnPaper(row: Pick<BatchRow, "status">): boolean {
  return row.status !== "pending";
}

/** "payee", "amount", "date", or "field:" + a field id. */
export type RowKey = "payee" | "amount" | "date" | `field:${string}`;

export interface BatchRow {
  /** Unique within the page. */
  id: string;
  /** The row's identity across re-imports and new plans. */
  origin: string;
  /** The 1-based sheet row (sheet rows only). */
  sourceRow: number | null;
  /** The series letter, or "1×" for a single cheque (plan rows only). */
  series: string | null;
  payee: string;
  /** Decimal text, or "". */
  amount: string;
  /**
   * The amount cell's own text when it could not be read as an amount ("12O0"): the review shows
   * it where the amount stands, so it can be corrected there. Absent otherwise.
   */
  amountCell?: string | undefined;
  /** "YYYY-MM-DD", or "". */
  date: string;
  /** The row's own print language (sheet rows with a language column). */
  language: FieldLanguage | null;
  /** Field id → text, for the batch fields. */
  fields: Record<string, string>;
  instalment: { n: number; total: number } | null;
  importIssues: readonly ImportIssue[];
  /** The keys the user changed by hand. */
  edited: readonly RowKey[];
  status: BatchRowStatus;
  /** The stored cheque (a draft, or the printed or exported one) once there is one. */
  chequeId: string | null;
}

export interface BatchDefaults {
  payee: string;
  /** Field id → text. */
  fields: Record<string, string>;
}

let rowCounter = 0;
// The time part of the last id, kept: a sheet of 200,000 rows takes its ids at one time.
let lastNow = Number.NaN;
let lastPrefix = "";

export function newRowId(now: number = Date.now()): string {
  rowCounter += 1;
  if (now !== lastNow) {
    lastNow = now;
    lastPrefix = `r${now.toString(36)}`;
  }
  return `${lastPrefix}${rowCounter.toString(36)}`;
}

// ---------------------------------------------------------------------------------------------
// Language of a row

const ARABIC_NAMES = ["ar", "ara", "arabic", "عرب", "عربي", "العربية"];
const ENGLISH_NAMES = ["en", "eng", "english", "انجل", "إنجل", "الإنجليزية"];

/** A language cell read as "ar", "en" or null: by its name in either language, else by its script. */
export function rowLanguage(text: string): FieldLanguage | null {
  const t = text.trim().toLowerCase();
  if (t === "") return null;
  if (ARABIC_NAMES.some((name) => t.startsWith(name))) return "ar";
  if (ENGLISH_NAMES.some((name) => t.startsWith(name))) return "en";
  return detectLanguage(t);
}

// ---------------------------------------------------------------------------------------------
// Making rows

function sheetOrigin(sourceRow: number, payee: string, amount: string, date: string): string {
  return `s${sourceRow}|${payee}|${amount}|${date}`;
}

/**
 * A plan row is known by its source and its place among that source's cheques: adding a series or a
 * single cheque dated earlier renumbers the schedule, and must not make a printed row a stranger.
 */
function planOrigin(sourceId: string, sourceIndex: number): string {
  return `g${sourceId}#${sourceIndex}`;
}

// Lists that are replaced, never changed in place: the rows of a large sheet share one empty list
// rather than hold two each.
const NO_ISSUES: readonly ImportIssue[] = Object.freeze([]);
const NOT_EDITED: readonly RowKey[] = Object.freeze([]);
const NO_TEXTS: Record<string, string> = Object.freeze({}) as Record<string, string>;

export function rowsFromSheet(extracted: readonly ExtractedRow[]): BatchRow[] {
  // One clock reading for the whole sheet: the counter keeps the ids apart.
  const now = Date.now();
  return extracted.map((row, i) => {
    const payee = row.values.payee ?? "";
    const amount = row.values.amount ?? "";
    const date = row.values.date ?? "";
    let fields = NO_TEXTS;
    for (const key in row.values) {
      if (!key.startsWith(FIELD_TARGET_PREFIX)) continue;
      if (fields === NO_TEXTS) fields = {};
      fields[key.slice(FIELD_TARGET_PREFIX.length)] = row.values[key]!;
    }
    const language = row.values.language;
    return {
      id: newRowId(now),
      origin: sheetOrigin(row.sourceRow, payee, amount, date),
      sourceRow: row.sourceRow,
      series: null,
      payee,
      amount,
      amountCell: row.amountCell,
      date,
      language: language === undefined ? null : rowLanguage(language),
      fields,
      instalment: { n: i + 1, total: extracted.length },
      importIssues: row.issues.length === 0 ? NO_ISSUES : row.issues,
      edited: NOT_EDITED,
      status: "pending",
      chequeId: null,
    };
  });
}

/** `tagOf` names a source: its series letter, or "1×" for a single cheque. */
export function rowsFromSchedule(
  scheduleRows: readonly ScheduleRow[],
  numbered = true,
  tagOf: (sourceId: string) => string | null = () => null,
): BatchRow[] {
  return scheduleRows.map((row) => ({
    id: newRowId(),
    origin: planOrigin(row.sourceId, row.sourceIndex),
    sourceRow: null,
    series: tagOf(row.sourceId),
    payee: "",
    amount: row.amount,
    date: row.date,
    language: null,
    fields: NO_TEXTS,
    instalment: numbered ? { n: row.n, total: row.total } : null,
    importIssues: NO_ISSUES,
    edited: NOT_EDITED,
    status: "pending",
    chequeId: null,
  }));
}

// ---------------------------------------------------------------------------------------------
// Merging

export interface MergedRows {
  rows: BatchRow[];
  /** Drafts of old rows that no new row took over: to be deleted. */
  dropped: string[];
  /** How many new rows took over an old one: none means the new rows are another batch. */
  matched: number;
}

const withoutIssues = (issues: readonly ImportIssue[], prefix: string): ImportIssue[] =>
  issues.filter((issue) => !issue.startsWith(prefix));

/** The new row with what the old row of the same origin lends it. */
function lend(row: BatchRow, old: BatchRow): BatchRow {
  // A row on paper is what went onto paper: no new reading, mapping or plan changes what it says.
  if (isOnPaper(old)) return { ...old, id: row.id, origin: row.origin, sourceRow: row.sourceRow, series: row.series };
  const next: BatchRow = { ...row, fields: { ...row.fields }, status: old.status, chequeId: old.chequeId, edited: [...old.edited] };
  for (const key of old.edited) {
    if (key === "payee") next.payee = old.payee;
    else if (key === "amount") {
      next.amount = old.amount;
      next.amountCell = undefined;
      next.importIssues = withoutIssues(next.importIssues, "amount-");
    } else if (key === "date") {
      next.date = old.date;
      next.importIssues = withoutIssues(next.importIssues, "date-");
    } else {
      const fieldId = key.slice(FIELD_TARGET_PREFIX.length);
      if (Object.hasOwn(old.fields, fieldId)) next.fields[fieldId] = old.fields[fieldId]!;
      else delete next.fields[fieldId];
    }
  }
  return next;
}

const isPlanRow = (row: Pick<BatchRow, "origin">): boolean => row.origin.startsWith("g");

/** What a cheque says, without where its row stands: how a row on paper is known after rows moved. */
const contentKey = (row: Pick<BatchRow, "payee" | "amount" | "date">): string => `${row.payee}\u0000${row.amount}\u0000${row.date}`;

/** Sheet rows stand in sheet order, plan rows in date order. */
function placeBefore(a: BatchRow, b: BatchRow): boolean {
  if (a.sourceRow !== null && b.sourceRow !== null) return a.sourceRow <= b.sourceRow;
  if (a.sourceRow === null && b.sourceRow === null) return a.date <= b.date;
  return a.sourceRow !== null;
}

/** The kept rows placed among the new ones, each before the first new row it stands before. */
function placeAmong(rows: BatchRow[], kept: BatchRow[]): BatchRow[] {
  if (kept.length === 0) return rows;
  const out: BatchRow[] = [];
  const waiting = [...kept];
  for (const row of rows) {
    while (waiting.length > 0 && placeBefore(waiting[0]!, row)) out.push(waiting.shift()!);
    out.push(row);
  }
  return out.concat(waiting);
}

/**
 * Each new row takes over the state of the old row with the same origin (found through a map of
 * origins, so a batch of thousands merges in one pass). A row on paper that finds no row of its
 * origin is looked for by what it says (its sheet row may have moved); when it is not found at all
 * it stays in the batch, where it stood, as long as the new rows are the same batch (some old row
 * was taken over, or a plan was changed). The drafts of pending old rows that no new row took over
 * are dropped; a sent row's draft never is, for it awaits the user's word.
 */
export function mergeRows(oldRows: readonly BatchRow[], newRows: readonly BatchRow[]): MergedRows {
  const byOrigin = new Map<string, BatchRow[]>();
  for (const old of oldRows) {
    const list = byOrigin.get(old.origin);
    if (list) list.push(old);
    else byOrigin.set(old.origin, [old]);
  }
  const lent = new Set<BatchRow>();
  const taken: (BatchRow | null)[] = newRows.map((row) => {
    // Each old row lends itself once, so two rows never share one stored cheque.
    const old = byOrigin.get(row.origin)?.shift() ?? null;
    if (old) lent.add(old);
    return old;
  });

  const onPaperLeft = oldRows.filter((old) => isOnPaper(old) && !lent.has(old));
  if (onPaperLeft.length > 0) {
    const byContent = new Map<string, BatchRow[]>();
    for (const old of onPaperLeft) {
      const list = byContent.get(contentKey(old));
      if (list) list.push(old);
      else byContent.set(contentKey(old), [old]);
    }
    newRows.forEach((row, i) => {
      if (taken[i]) return;
      const old = byContent.get(contentKey(row))?.shift();
      if (!old) return;
      taken[i] = old;
      lent.add(old);
    });
  }

  const rows = newRows.map((row, i) => {
    const old = taken[i];
    return old ? lend(row, old) : row;
  });
  const matched = lent.size;
  // A plan is changed where it stands: whatever its new rows, its rows on paper stay in it.
  const planChanged = newRows.length > 0 && newRows.every(isPlanRow) && oldRows.some(isPlanRow);
  const kept = matched > 0 || planChanged ? oldRows.filter((old) => isOnPaper(old) && !lent.has(old)) : [];
  const dropped = oldRows
    .filter((old) => old.chequeId !== null && old.status === "pending" && !lent.has(old))
    .map((old) => old.chequeId as string);
  return { rows: placeAmong(rows, kept), dropped, matched };
}

/**
 * The position (from 1) printing goes on from: the first row not printed (one sent and not yet
 * answered for waits there), else the first row.
 */
export function firstOpenPosition(rows: readonly BatchRow[]): number {
  const index = rows.findIndex((row) => row.status !== "printed");
  return index < 0 ? 1 : index + 1;
}

// ---------------------------------------------------------------------------------------------
// Editing one cell

/** Why an edit was refused: the screen shows the matching toast. */
export type EditRefusal = "printed" | "date" | "decimals" | "amount";

export type EditResult = { change: Partial<BatchRow> } | { refused: EditRefusal };

/** The change one typed cell makes to a row, or why it is refused. */
export function editRow(row: BatchRow, key: RowKey, text: string): EditResult {
  if (isOnPaper(row)) return { refused: "printed" };
  const edited = row.edited.includes(key) ? [...row.edited] : [...row.edited, key];
  if (key === "date") {
    const date = parseIsoDate(text);
    if (!date) return { refused: "date" };
    return { change: { date: formatIsoDate(date), edited, importIssues: withoutIssues(row.importIssues, "date-") } };
  }
  if (key === "amount") {
    const parsed = parseAmount(text);
    if (parsed.amount === null) return { refused: parsed.problem === "decimals" ? "decimals" : "amount" };
    return { change: { amount: parsed.amount, amountCell: undefined, edited, importIssues: withoutIssues(row.importIssues, "amount-") } };
  }
  if (key === "payee") return { change: { payee: text, edited } };
  return { change: { fields: { ...row.fields, [key.slice(FIELD_TARGET_PREFIX.length)]: text }, edited } };
}

// ---------------------------------------------------------------------------------------------
// Values of one cheque

/**
 * Values are made anew, never changed in place: a batch without batch fields shares one empty set of
 * texts, and each row's values its own instalment, so 200,000 rows make one object each here.
 */
export function toBatchValues(row: BatchRow, defaults: BatchDefaults): ChequeValues {
  let fields: Record<string, string> = NO_TEXTS;
  for (const id in defaults.fields) {
    fields = { ...defaults.fields };
    break;
  }
  for (const id in row.fields) {
    const text = row.fields[id]!;
    if (text.trim() === "") continue;
    if (fields === NO_TEXTS) fields = {};
    fields[id] = text;
  }
  return {
    payee: row.payee.trim() || defaults.payee.trim(),
    amount: normaliseAmount(row.amount) ?? "",
    date: row.date,
    fields,
    overrides: NO_TEXTS,
    instalment: row.instalment,
  };
}
