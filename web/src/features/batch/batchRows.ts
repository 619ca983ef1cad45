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

export type BatchRowStatus = "pending" | "printed";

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
  /** "YYYY-MM-DD", or "". */
  date: string;
  /** The row's own print language (sheet rows with a language column). */
  language: FieldLanguage | null;
  /** Field id → text, for the batch fields. */
  fields: Record<string, string>;
  instalment: { n: number; total: number } | null;
  importIssues: ImportIssue[];
  /** The keys the user changed by hand. */
  edited: RowKey[];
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

export function newRowId(now: number = Date.now()): string {
  rowCounter += 1;
  return `r${now.toString(36)}${rowCounter.toString(36)}`;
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

function planOrigin(n: number, date: string, amount: string): string {
  return `g${n}|${date}|${amount}`;
}

export function rowsFromSheet(extracted: readonly ExtractedRow[]): BatchRow[] {
  return extracted.map((row, i) => {
    const payee = row.values.payee ?? "";
    const amount = row.values.amount ?? "";
    const date = row.values.date ?? "";
    const fields: Record<string, string> = {};
    for (const [key, value] of Object.entries(row.values)) {
      if (key.startsWith(FIELD_TARGET_PREFIX)) fields[key.slice(FIELD_TARGET_PREFIX.length)] = value;
    }
    const language = row.values.language;
    return {
      id: newRowId(),
      origin: sheetOrigin(row.sourceRow, payee, amount, date),
      sourceRow: row.sourceRow,
      series: null,
      payee,
      amount,
      date,
      language: language === undefined ? null : rowLanguage(language),
      fields,
      instalment: { n: i + 1, total: extracted.length },
      importIssues: [...row.issues],
      edited: [],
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
    origin: planOrigin(row.n, row.date, row.amount),
    sourceRow: null,
    series: tagOf(row.sourceId),
    payee: "",
    amount: row.amount,
    date: row.date,
    language: null,
    fields: {},
    instalment: numbered ? { n: row.n, total: row.total } : null,
    importIssues: [],
    edited: [],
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
}

const withoutIssues = (issues: readonly ImportIssue[], prefix: string): ImportIssue[] =>
  issues.filter((issue) => !issue.startsWith(prefix));

/** The new row with what the old row of the same origin lends it. */
function lend(row: BatchRow, old: BatchRow): BatchRow {
  const next: BatchRow = { ...row, fields: { ...row.fields }, status: old.status, chequeId: old.chequeId, edited: [...old.edited] };
  for (const key of old.edited) {
    if (key === "payee") next.payee = old.payee;
    else if (key === "amount") {
      next.amount = old.amount;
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
  // A printed row is what went onto paper: a new mapping cannot change what it says it printed.
  if (old.status === "printed") next.fields = { ...old.fields };
  return next;
}

/**
 * Each new row takes over the state of the old row with the same origin (found through a map of
 * origins, so a batch of thousands merges in one pass); the drafts of old rows that no new row
 * took over, and that were not printed, are dropped.
 */
export function mergeRows(oldRows: readonly BatchRow[], newRows: readonly BatchRow[]): MergedRows {
  const byOrigin = new Map<string, BatchRow[]>();
  for (const old of oldRows) {
    const list = byOrigin.get(old.origin);
    if (list) list.push(old);
    else byOrigin.set(old.origin, [old]);
  }
  const lent = new Set<BatchRow>();
  const rows = newRows.map((row) => {
    // Each old row lends itself once, so two rows never share one stored cheque.
    const old = byOrigin.get(row.origin)?.shift();
    if (!old) return row;
    lent.add(old);
    return lend(row, old);
  });
  const dropped = oldRows
    .filter((old) => old.chequeId !== null && old.status !== "printed" && !lent.has(old))
    .map((old) => old.chequeId as string);
  return { rows, dropped };
}

// ---------------------------------------------------------------------------------------------
// Editing one cell

/** Why an edit was refused: the screen shows the matching toast. */
export type EditRefusal = "printed" | "date" | "decimals" | "amount";

export type EditResult = { change: Partial<BatchRow> } | { refused: EditRefusal };

/** The change one typed cell makes to a row, or why it is refused. */
export function editRow(row: BatchRow, key: RowKey, text: string): EditResult {
  if (row.status === "printed") return { refused: "printed" };
  const edited = row.edited.includes(key) ? [...row.edited] : [...row.edited, key];
  if (key === "date") {
    const date = parseIsoDate(text);
    if (!date) return { refused: "date" };
    return { change: { date: formatIsoDate(date), edited, importIssues: withoutIssues(row.importIssues, "date-") } };
  }
  if (key === "amount") {
    const parsed = parseAmount(text);
    if (parsed.amount === null) return { refused: parsed.problem === "decimals" ? "decimals" : "amount" };
    return { change: { amount: parsed.amount, edited, importIssues: withoutIssues(row.importIssues, "amount-") } };
  }
  if (key === "payee") return { change: { payee: text, edited } };
  return { change: { fields: { ...row.fields, [key.slice(FIELD_TARGET_PREFIX.length)]: text }, edited } };
}

// ---------------------------------------------------------------------------------------------
// Values of one cheque

export function toBatchValues(row: BatchRow, defaults: BatchDefaults): ChequeValues {
  const fields: Record<string, string> = { ...defaults.fields };
  for (const [id, text] of Object.entries(row.fields)) if (text.trim() !== "") fields[id] = text;
  return {
    payee: row.payee.trim() || defaults.payee.trim(),
    amount: normaliseAmount(row.amount) ?? "",
    date: row.date,
    fields,
    overrides: {},
    instalment: row.instalment ? { ...row.instalment } : null,
  };
}
