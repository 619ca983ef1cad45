/** What one filled cheque prints: its job, its label in the print dialog, and its form's fields. */
import { resolveWordsSettings, type ChequeJob, type ChequeSnapshot, type ChequeValues, type WordsSettings } from "@/app/model/cheque";
import type { Field } from "@/app/model/template";
import { amountFigures } from "./amountEntry";

/** The words settings are frozen into the snapshot, so a later change of preferences cannot reach the stored cheque. */
export function fillJob(snapshot: ChequeSnapshot, values: ChequeValues, settings: WordsSettings): ChequeJob {
  return { snapshot: resolveWordsSettings(snapshot, settings), values: { ...values, payee: values.payee.trim() } };
}

/** "payee · 1,250.00"; nothing after the dot without an amount. */
export function chequeLabel(values: Pick<ChequeValues, "payee" | "amount">): string {
  return `${values.payee.trim()} · ${values.amount === "" ? "" : amountFigures(values.amount)}`;
}

const INSTALMENT_PLACEHOLDER = /\{[nN]\}/;

export function usesInstalment(fields: readonly Field[]): boolean {
  return fields.some((field) => field.source.kind === "formula" && INSTALMENT_PLACEHOLDER.test(field.source.expr));
}

/** The amount-in-words fields whose text the user may rewrite. */
export function wordsFields(fields: readonly Field[]): Field[] {
  return fields.filter((field) => field.type === "amount_words" && !field.hidden);
}

/** Text fields the user types, by hand or as a spreadsheet would. */
export function typedTextFields(fields: readonly Field[]): Field[] {
  return fields.filter((field) => !field.hidden && field.type === "text" && (field.source.kind === "input" || field.source.kind === "column"));
}
