/**
 * Whether a row's cheque has a text that runs past its lines, without drawing the cheque. A batch
 * of 200,000 rows repeats its payees, amounts and dates many times over, so each field's answer is
 * kept per value it prints: a value fitted once is not composed (amount in words included) or
 * measured again. The answers hold what their fitting charged, so a cheque whose fields together
 * could come near the fitting budget's limits is fitted field by field as `renderCheque` fits it:
 * the answer is always the one its render gives.
 */
import type { ChequeSnapshot, ChequeValues } from "@/app/model/cheque";
import { textById } from "@/app/model/compose";
import { chargeAgain, chargeOf, newFitBudget, ordinaryTogether, type FitCharge } from "@/app/model/fit";
import type { Field } from "@/app/model/template";
import { renderField, type RenderContext } from "@/app/render";

interface Known {
  overflow: boolean;
  /** Null when its fitting was not ordinary: then it is fitted again in each cheque's budget. */
  charge: FitCharge | null;
}

/** A visible field and its answers by the value it prints. */
interface FieldAnswers {
  field: Field;
  byValue: Map<string, Known>;
  /** An amount in words typed over (by the value typed). */
  byOverride: Map<string, Known>;
}

/**
 * The one value a field's render is made from ("" when it prints the same on every cheque), or
 * null for a formula, whose text may be made from several.
 */
function printedFrom(field: Field, values: ChequeValues): string | null {
  switch (field.type) {
    case "payee":
      return field.source.kind === "fixed" ? "" : values.payee;
    case "amount_number":
    case "amount_words":
      return values.amount;
    case "date":
      return field.source.kind === "formula" ? null : values.date;
    case "text":
    case "fixed_text":
      if (field.source.kind === "fixed") return "";
      if (field.source.kind === "formula") return null;
      return textById(values.fields, field.id) ?? "";
    default:
      // Crossings, lines, pictures and date boxes never run past their place whatever they print;
      // only a crossing charges the budget, for its fixed text.
      return "";
  }
}

export type OverflowCheck = (snapshot: ChequeSnapshot, values: ChequeValues) => boolean;

/** A check for one render context (fonts, words settings); answers are kept per snapshot field. */
export function createOverflowCheck(context: RenderContext): OverflowCheck {
  const bySnapshot = new WeakMap<ChequeSnapshot, FieldAnswers[]>();

  const answersOf = (snapshot: ChequeSnapshot): FieldAnswers[] => {
    let answers = bySnapshot.get(snapshot);
    if (!answers) {
      answers = snapshot.fields.filter((field) => !field.hidden).map((field) => ({ field, byValue: new Map(), byOverride: new Map() }));
      bySnapshot.set(snapshot, answers);
    }
    return answers;
  };

  /** The field's kept answer for these values, found alone on a fresh budget the first time. */
  const answerFor = (entry: FieldAnswers, values: ChequeValues): Known | null => {
    const { field } = entry;
    const override = field.type === "amount_words" ? textById(values.overrides, field.id) : undefined;
    const from = override ?? printedFrom(field, values);
    if (from === null) return null;
    const answers = override === undefined ? entry.byValue : entry.byOverride;
    let known = answers.get(from);
    if (known === undefined) {
      const fresh = newFitBudget();
      const overflow = renderField(field, values, context, fresh).overflow;
      known = { overflow, charge: chargeOf(fresh) };
      answers.set(from, known);
    }
    return known;
  };

  /** The fields fitted one after another under one budget, as a render fits them. */
  const inOneBudget = (answers: readonly FieldAnswers[], values: ChequeValues): boolean => {
    const budget = newFitBudget();
    let overflow = false;
    for (const entry of answers) {
      const known = answerFor(entry, values);
      const kept = known?.charge ? chargeAgain(budget, known.charge) : false;
      if (kept ? known!.overflow : renderField(entry.field, values, context, budget).overflow) overflow = true;
    }
    return overflow;
  };

  return (snapshot, values) => {
    const answers = answersOf(snapshot);
    let work = 0;
    let ink = 0;
    let overflow = false;
    for (const entry of answers) {
      const known = answerFor(entry, values);
      if (!known?.charge) return inOneBudget(answers, values);
      work += known.charge.freshWork;
      ink += known.charge.ink;
      if (known.overflow) overflow = true;
    }
    return ordinaryTogether(work, ink) ? overflow : inOneBudget(answers, values);
  };
}
