/**
 * What the canvas shows while a template is designed: sample values for the cheque, and the
 * template as the chosen sample mode shows it (never the stored one).
 */
import { emptyChequeValues, type ChequeValues } from "@/app/model/cheque";
import { todayIso } from "@/app/model/dates";
import { labelIn, printsTextInLines } from "@/app/model/fields";
import type { Field, FieldLanguage, Template } from "@/app/model/template";

export const sampleModes = ["typical", "longest", "labels"] as const;
export type SampleMode = (typeof sampleModes)[number];

/** The translation function of one language, for the `editor` texts. */
export type Translate = (key: string) => string;

/** Late September has the longest month names in both languages. */
const LONGEST_DATE_SUFFIX = "-09-28";

export function editorSampleValues(
  template: Template | null,
  sampleMode: SampleMode,
  translatorFor: (lang: FieldLanguage) => Translate,
  sampleLang?: FieldLanguage,
  now: Date = new Date(),
): ChequeValues {
  if (!template) return emptyChequeValues();
  const longest = sampleMode === "longest";
  // The payee sample is in the payee field's language, whatever the interface's.
  const lang = sampleLang ?? template.fields.find((field) => field.type === "payee")?.lang ?? "ar";
  const t = translatorFor(lang);
  const fields: Record<string, string> = {};
  for (const field of template.fields) {
    if (field.type === "text") fields[field.id] = labelIn(field.label, sampleLang ?? field.lang);
  }
  return {
    payee: t(longest ? "sample.payeeLong" : "sample.payee"),
    amount: longest ? "8888888.88" : "250000.00",
    date: longest ? `${now.getFullYear()}${LONGEST_DATE_SUFFIX}` : todayIso(now),
    fields,
    overrides: {},
    instalment: longest ? { n: 120, total: 120 } : { n: 12, total: 48 },
  };
}

function shownAsFixed(field: Field, value: string): Field {
  return { ...field, type: "fixed_text", source: { kind: "fixed", value } };
}

/** The template the canvas renders in a sample mode; the same object when nothing changes. */
export function applySampleMode(template: Template, sampleMode: SampleMode, uiLang: FieldLanguage): Template {
  switch (sampleMode) {
    case "labels":
      return {
        ...template,
        fields: template.fields.map((field) =>
          printsTextInLines(field) ? { ...shownAsFixed(field, labelIn(field.label, uiLang)), prefix: "", suffix: "", fillChar: "" } : field,
        ),
      };
    case "typical": {
      const shows = (field: Field): boolean => printsTextInLines(field) && !!field.sample && field.source.kind !== "fixed";
      if (!template.fields.some(shows)) return template;
      return { ...template, fields: template.fields.map((field) => (shows(field) ? shownAsFixed(field, field.sample as string) : field)) };
    }
    case "longest":
      return template;
  }
}
