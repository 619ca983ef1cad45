import type { ChequeStatus } from "../../model/cheque";
import { toLatinDigits } from "../../model/digits";
import type { SqlParam } from "../dbClient";
import type { PrintedLanguage } from "./chequeRow";
import { containsPattern, placeholders } from "./shared";

export type HistoryScope = "all" | "single" | "batched" | { batchId: string };

export interface HistoryQuery {
  /** "all" when not given. */
  scope?: HistoryScope;
  search?: string;
  /** Cheque dates "YYYY-MM-DD", both inclusive. */
  chequeFrom?: string;
  chequeTo?: string;
  /** Done times (ISO): from inclusive, before exclusive. */
  doneFrom?: string;
  doneBefore?: string;
  templateId?: string;
  statuses?: readonly ChequeStatus[];
  language?: PrintedLanguage;
  /** Inclusive; ignored unless a finite number. */
  amountMin?: number;
  amountMax?: number;
}

export interface HistoryWhere {
  /** "WHERE …", or the empty text when nothing is filtered. */
  sql: string;
  params: SqlParam[];
}

/**
 * When a cheque was done: when its print was confirmed, else when it was exported. A cheque
 * never done has none.
 */
export const DONE_TIME_SQL =
  "COALESCE(c.printed_at, CASE WHEN c.status = 'exported_pdf' OR COALESCE(c.output_path, '') <> '' THEN c.created_at END)";

export interface DoneTimeFields {
  status: ChequeStatus;
  printedAt: string | null;
  outputPath: string | null;
  createdAt: string;
}

export function doneTime(entry: DoneTimeFields): string | null {
  if (entry.printedAt) return entry.printedAt;
  if (entry.status === "exported_pdf" || (entry.outputPath ?? "") !== "") return entry.createdAt;
  return null;
}

const AMOUNT_TEXT = /^\d+(\.\d*)?$/;
const AMOUNT_GROUPING = /[,\u066C\u060C\s]/g;

/** The search condition: the payee contains the text as typed or with Latin digits, or the
 * amount's two-decimal text contains the number typed (any digits, grouping ignored). */
function searchCondition(search: string): { sql: string; params: SqlParam[] } | null {
  const typed = search.trim();
  if (typed === "") return null;
  const latin = toLatinDigits(typed).replaceAll("\u066B", ".");
  const parts: string[] = [];
  const params: SqlParam[] = [];
  for (const text of new Set([typed, latin])) {
    parts.push("c.payee LIKE ? ESCAPE '\\'");
    params.push(containsPattern(text));
  }
  const amount = latin.replace(AMOUNT_GROUPING, "");
  if (AMOUNT_TEXT.test(amount)) {
    // amount_text is SQLite's own printf('%.2f', amount), kept in the history's indexes. The
    // number typed holds only digits and a point, which LIKE compares as themselves, so finding
    // it anywhere in the text is the same test as LIKE "%" + number + "%", done faster.
    parts.push("instr(c.amount_text, ?) > 0");
    params.push(amount);
  }
  return { sql: `(${parts.join(" OR ")})`, params };
}

/**
 * Whether the query filters on anything beyond its scope and statuses: only such queries need the
 * cheques' own columns, the rest can be answered from the kept totals.
 */
export function filtersRows(query: HistoryQuery): boolean {
  return Boolean(
    (query.search ?? "").trim() !== "" ||
      query.chequeFrom ||
      query.chequeTo ||
      query.doneFrom ||
      query.doneBefore ||
      query.templateId ||
      query.language ||
      Number.isFinite(query.amountMin) ||
      Number.isFinite(query.amountMax),
  );
}

/** The WHERE text of a history query over `cheques c`, or null when it can match nothing. */
export function buildHistoryWhere(query: HistoryQuery): HistoryWhere | null {
  const conditions: string[] = [];
  const params: SqlParam[] = [];
  const add = (sql: string, ...values: SqlParam[]) => {
    conditions.push(sql);
    params.push(...values);
  };

  const scope = query.scope ?? "all";
  if (scope === "single") add("c.batch_id IS NULL");
  else if (scope === "batched") add("c.batch_id IS NOT NULL");
  else if (typeof scope === "object") add("c.batch_id = ?", scope.batchId);

  const search = searchCondition(query.search ?? "");
  if (search) add(search.sql, ...search.params);

  if (query.chequeFrom || query.chequeTo) {
    add("c.cheque_date <> ''");
    if (query.chequeFrom) add("c.cheque_date >= ?", query.chequeFrom);
    if (query.chequeTo) add("c.cheque_date <= ?", query.chequeTo);
  }
  if (query.doneFrom) add(`${DONE_TIME_SQL} >= ?`, query.doneFrom);
  if (query.doneBefore) add(`${DONE_TIME_SQL} < ?`, query.doneBefore);
  if (query.templateId) add("c.template_id = ?", query.templateId);
  if (query.statuses) {
    if (query.statuses.length === 0) return null;
    add(`c.status IN (${placeholders(query.statuses.length)})`, ...query.statuses);
  }
  if (query.language) add("c.language = ?", query.language);
  if (Number.isFinite(query.amountMin)) add("c.amount >= ?", query.amountMin);
  if (Number.isFinite(query.amountMax)) add("c.amount <= ?", query.amountMax);

  return { sql: conditions.length ? `WHERE ${conditions.join(" AND ")}` : "", params };
}
