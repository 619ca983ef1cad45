/**
 * The amount as the user types it: the text stays as typed, the values get the exact amount, and an
 * amount in words the user wrote by hand is never thrown away by a later change of the figures.
 */
import type { ChequeValues, CurrencyCode } from "@/app/model/cheque";
import { formatAmountText, parseAmount, type AmountProblem } from "@/app/model/money";

export interface AmountEntry {
  values: ChequeValues;
  /** The amount typed after the words were edited by hand, waiting for Replace or Keep mine. */
  pendingAmount: string | null;
  /** The amount the hand-written words were written for ("" when none had been read then). */
  wordsAmount: string;
}

export const freshAmountEntry = (values: ChequeValues): AmountEntry => ({ values, pendingAmount: null, wordsAmount: "" });

/**
 * Applies a new amount text. `wordsFieldIds` are the amount-in-words fields whose overrides are
 * hand-written words. Without such an override the words follow the figures. With one, the words
 * stay: while the text reads as no amount (being retyped, or not readable, like "100.005"), when it
 * reads as the amount they were written for, and as a pending amount the user settles with
 * Replace or Keep mine when it reads as another.
 */
export function typeAmount(entry: AmountEntry, text: string, wordsFieldIds: readonly string[]): AmountEntry {
  const amount = parseAmount(text).amount ?? "";
  if (amount === entry.values.amount) return entry;
  const edited = wordsFieldIds.some((id) => entry.values.overrides[id] !== undefined);
  if (!edited) return { values: { ...entry.values, amount, overrides: {} }, pendingAmount: null, wordsAmount: "" };
  const pendingAmount = amount === "" || amount === entry.wordsAmount ? null : amount;
  return { ...entry, values: { ...entry.values, amount }, pendingAmount };
}

/** Words typed by hand into one amount-in-words field: they stand for the amount shown now. */
export function writeWords(entry: AmountEntry, fieldId: string, text: string): AmountEntry {
  return {
    values: { ...entry.values, overrides: { ...entry.values.overrides, [fieldId]: text } },
    pendingAmount: null,
    wordsAmount: entry.values.amount,
  };
}

/** Replace: the words follow the new amount; every hand-written text goes. */
export function takePendingAmount(entry: AmountEntry): AmountEntry {
  if (entry.pendingAmount === null) return entry;
  return { values: { ...entry.values, amount: entry.pendingAmount, overrides: {} }, pendingAmount: null, wordsAmount: "" };
}

/** Keep mine: the hand-written words stay, and now stand for the amount shown. */
export function keepOwnWords(entry: AmountEntry): AmountEntry {
  return { ...entry, pendingAmount: null, wordsAmount: entry.values.amount };
}

/** Why a typed text gives no amount; null when it gives one or nothing was typed. */
export function amountTextProblem(text: string): AmountProblem | null {
  if (text.trim() === "") return null;
  const parsed = parseAmount(text);
  return parsed.amount === null ? (parsed.problem ?? "invalid") : null;
}

/** The amount as the hint under the field shows it: grouped, two decimals, Latin digits. */
export function amountFigures(amount: string): string {
  return formatAmountText(amount);
}

export function amountHint(amount: string, currency: CurrencyCode, translate: (key: string, options?: Record<string, unknown>) => string): string {
  if (amount === "") return translate("fill:amountCaption", { currency });
  return `${amountFigures(amount)} ${currency}`;
}

/** Setting n starts an instalment (its total the old one, else n); clearing n ends it. */
export function withInstalmentNumber(values: ChequeValues, n: number | null): ChequeValues {
  if (n === null) return { ...values, instalment: null };
  return { ...values, instalment: { n, total: values.instalment?.total ?? n } };
}

/** The total exists only beside a number. */
export function withInstalmentTotal(values: ChequeValues, total: number | null): ChequeValues {
  if (values.instalment === null || total === null) return values;
  return { ...values, instalment: { ...values.instalment, total } };
}
