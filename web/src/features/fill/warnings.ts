/**
 * What the fill screen warns about before a cheque is printed, in the order the user should see
 * it. A text that does not fit blocks printing and is not listed here; so does a missing or
 * non-positive amount, which is listed too, for the user to see why.
 */
import { amountProblem, type ChequeValues } from "@/app/model/cheque";
import { compareIso } from "@/app/model/dates";
import { keepClearOverlaps } from "@/app/model/geometry";
import { toMinorUnits } from "@/app/model/money";
import { labelIn } from "@/app/model/fields";
import type { Template } from "@/app/model/template";

export interface FillWarning {
  /** A translation key with its namespace. */
  key: string;
  params?: Record<string, string>;
}

export interface FillWarningInput {
  template: Pick<Template, "fields" | "keepClear">;
  values: Pick<ChequeValues, "payee" | "amount" | "date">;
  /** The image fields still without a picture, named and joined; empty when none. */
  missingImageLabels: string;
  lang: "en" | "ar";
  today: string;
  duplicate: boolean;
  /** When a cheque like it was sent to a printer and never answered for (as shown); null: none was. */
  sentDuplicate?: string | null;
}

export function fillWarnings(input: FillWarningInput): FillWarning[] {
  const { template, values, lang } = input;
  const warnings: FillWarning[] = [];
  if (input.missingImageLabels !== "") warnings.push({ key: "transfer:missingImage.warning", params: { labels: input.missingImageLabels } });
  if (values.payee.trim() === "" && template.fields.some((field) => field.type === "payee")) warnings.push({ key: "fill:warnings.payee" });
  const range = values.amount === "" ? null : amountProblem(values.amount);
  if (values.amount === "" || toMinorUnits(values.amount) === 0n) warnings.push({ key: "fill:warnings.amount" });
  else if (range === "negative") warnings.push({ key: "fill:warnings.negative" });
  else if (range === "tooLarge") warnings.push({ key: "fill:warnings.tooLarge" });
  if (values.date === "") warnings.push({ key: "fill:warnings.date" });
  else if (compareIso(values.date, input.today) < 0) warnings.push({ key: "fill:warnings.pastDate" });
  const fields = new Map(template.fields.map((field) => [field.id, field]));
  for (const overlap of keepClearOverlaps(template)) {
    const field = fields.get(overlap.fieldId);
    if (field) warnings.push({ key: "fill:warnings.keepClear", params: { label: labelIn(field.label, lang) } });
  }
  if (input.duplicate) warnings.push({ key: "fill:warnings.duplicate" });
  else if (input.sentDuplicate) warnings.push({ key: "fill:warnings.duplicateSent", params: { date: input.sentDuplicate } });
  return warnings;
}
