/**
 * A cheque is what the user fills in (`ChequeValues`) plus the frozen layout it prints with
 * (`ChequeSnapshot`). Every stored cheque keeps both, so editing a template later never changes a
 * cheque that was already printed.
 */
import { z } from "zod";
import { isNormalAmount, toMinorUnits } from "./money";
import {
  TEMPLATE_SCHEMA_VERSION,
  currencyCodes,
  fieldSchema,
  type CurrencyCode,
  type Field,
  type FieldLanguage,
  type Template,
  type WordsStyle,
} from "./template";

export { currencyCodes, TEMPLATE_SCHEMA_VERSION };
export type { CurrencyCode };

// ---------------------------------------------------------------------------------------------
// Values

const textMap = z.record(z.string(), z.string());

/** Only the types are checked: the form of amount and date is up to the screens that fill them. */
export const chequeValuesSchema = z.object({
  payee: z.string(),
  amount: z.string(),
  date: z.string(),
  fields: textMap,
  overrides: textMap,
  instalment: z.object({ n: z.int().positive(), total: z.int().positive() }).nullable(),
});
export type ChequeValues = z.infer<typeof chequeValuesSchema>;

export function emptyChequeValues(): ChequeValues {
  return { payee: "", amount: "", date: "", fields: {}, overrides: {}, instalment: null };
}

// ---------------------------------------------------------------------------------------------
// Snapshots and jobs

/** Only what prints: no bank, tile pictures, background scan or keep-clear areas. */
export const snapshotSchema = z.object({
  templateId: z.string(),
  name: z.string(),
  widthMm: z.number().positive(),
  heightMm: z.number().positive(),
  fields: z.array(fieldSchema),
  schemaVersion: z.int().positive(),
});
export type ChequeSnapshot = z.infer<typeof snapshotSchema>;

export interface ChequeJob {
  snapshot: ChequeSnapshot;
  values: ChequeValues;
  /** The stored cheque this job stands for, so the print or export outcome lands on that row. */
  chequeId?: string;
}

export function snapshotOf(template: Template): ChequeSnapshot {
  return {
    templateId: template.id,
    name: template.name,
    widthMm: template.widthMm,
    heightMm: template.heightMm,
    // A copy, so that later edits of the template cannot reach into the snapshot.
    fields: structuredClone(template.fields),
    schemaVersion: template.schemaVersion,
  };
}

// ---------------------------------------------------------------------------------------------
// Status

export const chequeStatuses = ["draft", "printed", "reprinted", "exported_pdf", "void"] as const;
export const chequeStatusSchema = z.enum(chequeStatuses);
export type ChequeStatus = z.infer<typeof chequeStatusSchema>;

/** What the history shows for each stored status. */
export const chequeStatusLabels: Readonly<Record<ChequeStatus, string>> = {
  draft: "Not printed",
  printed: "Printed",
  reprinted: "Reprinted",
  exported_pdf: "Exported PDF",
  void: "Void",
};

// ---------------------------------------------------------------------------------------------
// Words settings

export interface WordsSettings {
  defaultCurrency: CurrencyCode;
  wordsStyle: Record<FieldLanguage, WordsStyle>;
}

/**
 * Freezes the currency and words style of every amount-in-words field, so a later change of the
 * user's settings never changes a stored cheque.
 */
export function resolveWordsSettings(snapshot: ChequeSnapshot, settings: WordsSettings): ChequeSnapshot {
  return {
    ...snapshot,
    fields: snapshot.fields.map((field) => {
      if (field.type !== "amount_words") return field;
      const style = field.words?.style ?? settings.wordsStyle[field.lang];
      return {
        ...field,
        words: {
          currency: field.words?.currency ?? settings.defaultCurrency,
          style: { ...style },
        },
      };
    }),
  };
}

/** The currency shown beside the amount: that of the amount-in-words field that prints. */
export function chequeCurrency(fields: readonly Field[], settings: Pick<WordsSettings, "defaultCurrency">): CurrencyCode {
  const words = fields.filter((field) => field.type === "amount_words");
  const chosen = words.find((field) => !field.hidden) ?? words[0];
  return chosen?.words?.currency ?? settings.defaultCurrency;
}

// ---------------------------------------------------------------------------------------------
// Amount range

export type AmountRangeProblem = "negative" | "tooLarge";

/** 1,000,000,000,000.00 in minor units: from here on an amount cannot be written in words. */
const WORDS_LIMIT_MINOR = 10n ** 14n;
/** Whole digits an amount within that limit has at most. */
const WORDS_LIMIT_DIGITS = 12;

/** Null also for text that is not an amount: reading it is the business of `parseAmount`. */
export function amountProblem(amount: string): AmountRangeProblem | null {
  // A normalised amount tells by its sign and its number of whole digits (a batch checks
  // hundreds of thousands).
  if (isNormalAmount(amount)) return amount.startsWith("-") ? "negative" : amount.length - 3 > WORDS_LIMIT_DIGITS ? "tooLarge" : null;
  const minor = toMinorUnits(amount);
  if (minor === null) return null;
  if (minor < 0n) return "negative";
  if (minor >= WORDS_LIMIT_MINOR) return "tooLarge";
  return null;
}

/**
 * Whether a cheque has an amount to print: one that reads as money and is above zero. Without it
 * a cheque would go out with its payee, date and signature and no figures or words, so no road
 * (print, PDF, reprint) lets it reach paper.
 */
export function hasAmountToPrint(amount: string): boolean {
  if (isNormalAmount(amount)) return !amount.startsWith("-") && amount !== "0.00";
  const minor = toMinorUnits(amount.trim());
  return minor !== null && minor > 0n;
}
