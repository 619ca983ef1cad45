import type { SqlRow } from "../dbClient";
import { errorText } from "@/app/model/errorText";

/** Where record ids and times come from; tests put fixed ones in their place. */
export interface Clock {
  newId(): string;
  nowIso(): string;
}

export const systemClock: Clock = {
  newId: () => crypto.randomUUID(),
  nowIso: () => new Date().toISOString(),
};

/** The longest part of an error message a list warning carries. */
export const WARNING_MESSAGE_LIMIT = 200;

/** Most parameters one IN list carries. */
export const IN_LIST_CHUNK = 400;

/**
 * Whole minor units of a cheque's stored amount, as every total in SQL counts them: the column
 * SQLite computes as CAST(ROUND(amount * 100) AS INTEGER), which the history's indexes hold.
 */
export const MINOR_UNITS_SQL = "c.amount_minor";

/** `text` with the LIKE escape character, "%" and "_" escaped by a backslash. */
export function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, "\\$&");
}

/** A LIKE pattern that finds `text` anywhere, taken literally. */
export function containsPattern(text: string): string {
  return `%${escapeLike(text)}%`;
}

export function placeholders(count: number): string {
  return Array.from({ length: count }, () => "?").join(", ");
}

export function chunks<T>(items: readonly T[], size = IN_LIST_CHUNK): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

/** The console warning for a list row that could not be read; the list goes on without it. */
export function warnUnreadable(prefix: string, id: unknown, error: unknown): void {
  console.warn(`${prefix}: record ${String(id)} could not be read: ${errorText(error).slice(0, WARNING_MESSAGE_LIMIT)}`);
}

/** The rows `read` can turn into records; each one it cannot is left out with the warning above. */
export function readRows<T>(prefix: string, rows: readonly SqlRow[], read: (row: SqlRow) => T): T[] {
  const out: T[] = [];
  for (const row of rows) {
    try {
      out.push(read(row));
    } catch (error) {
      warnUnreadable(prefix, row.id, error);
    }
  }
  return out;
}

/** The number stored for a cheque's amount text: 0 unless it reads as a finite number. */
export function storedAmount(amount: string): number {
  const value = Number(amount);
  return Number.isFinite(value) ? value : 0;
}

export function parseJson(text: unknown): unknown {
  return JSON.parse(String(text));
}

export const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);
