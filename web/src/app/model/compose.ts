/**
 * Composition: the one text a field prints on a given cheque, before fitting. It picks
 * the value (payee, amount, words, date, fixed or typed text, formula), writes numbers and dates
 * the field's way, applies its digits, prefix and suffix, and keeps dates in order inside
 * mixed-direction lines.
 */
import {
  BIDI_MARKS,
  MARK_PLACEHOLDERS,
  hasMarkPlaceholders,
  isFormattedDate,
  isolateDateParts,
  type BidiMarks,
  type TextPart,
} from "./bidi";
import { emptyChequeValues, type ChequeValues, type WordsSettings } from "./cheque";
import { DEFAULT_DATE_PATTERN, formatDate, type FormattedDate } from "./dates";
import { applyDigits } from "./digits";
import { digitsForText, resolveDigits, resolveDirection, textDirection } from "./language";
import { formatNumber, normaliseAmount, toMinorUnits } from "./money";
import type { Field, NumberFormat } from "./template";
import { amountToWords, defaultWordsStyles } from "./words";

/** A map of texts by field id as stored with a cheque. */
type TextsById = Readonly<Record<string, string>> | ReadonlyMap<string, string>;

/**
 * The text stored under a field id, read as an own entry only: an id such as "toString" or
 * "__proto__" finds nothing rather than something inherited.
 */
export function textById(texts: TextsById | null | undefined, id: string): string | undefined {
  if (texts == null) return undefined;
  const value = texts instanceof Map ? texts.get(id) : Object.hasOwn(texts, id) ? (texts as Record<string, unknown>)[id] : undefined;
  return typeof value === "string" ? value : undefined;
}

const DEFAULT_NUMBER_FORMAT: NumberFormat = { decimals: 2, grouping: true, separators: "auto" };

/** The amount in figures for a field; the empty text when the amount cannot be read. */
export function formatFieldAmount(field: Field, amount: string): string {
  const minor = toMinorUnits(amount);
  if (minor === null) return "";
  const format = field.number ?? DEFAULT_NUMBER_FORMAT;
  // Never hide piastres: a fraction prints with two decimals even in a field set to none.
  const decimals = minor % 100n !== 0n ? Math.max(format.decimals, 2) : format.decimals;
  return formatNumber(amount, {
    decimals,
    grouping: format.grouping,
    separators: format.separators,
    digits: resolveDigits(field.digits, field.lang),
  });
}

/** The cheque's date the field's way; a legacy date field prints its pieces without marks. */
export function fieldDate(field: Field, iso: string): FormattedDate | string | null {
  const formatted = formatDate(iso, {
    format: field.date?.pattern ?? DEFAULT_DATE_PATTERN,
    lang: field.lang,
    digits: resolveDigits(field.digits, field.lang),
  });
  if (formatted === null) return null;
  return field.date?.legacy ? formatted.pieces.join("") : formatted;
}

/** The amount in words for an amount-in-words field; the empty text for anything it cannot write. */
export function wordsForField(field: Field, amount: string, settings: WordsSettings): string {
  if (normaliseAmount(amount) === null) return "";
  try {
    return amountToWords(amount, {
      lang: field.lang,
      currency: field.words?.currency ?? settings.defaultCurrency,
      style: field.words?.style ?? settings.wordsStyle[field.lang],
    });
  } catch {
    return "";
  }
}

export function fixedFieldText(field: Field): string {
  if (field.source.kind !== "fixed") return "";
  const { value, valueAr } = field.source;
  return field.lang === "ar" && valueAr ? valueAr : value;
}

const PLACEHOLDER = /\{(?:(n|N|date|amount|payee)|field:([^}]+))\}/g;

function partText(part: TextPart): string {
  return isFormattedDate(part) ? part.text : part;
}

/**
 * The parts of a formula, or null when any placeholder comes out empty: a formula such as
 * "Instalment {n} of {N}" prints nothing at all on a cheque that is not an instalment.
 */
export function expandFormula(expr: string, field: Field, values: ChequeValues): TextPart[] | null {
  const parts: TextPart[] = [];
  let last = 0;
  for (const match of expr.matchAll(PLACEHOLDER)) {
    if (match.index > last) parts.push(expr.slice(last, match.index));
    last = match.index + match[0].length;
    let value: TextPart | null;
    switch (match[1]) {
      case "n":
        value = values.instalment ? String(values.instalment.n) : "";
        break;
      case "N":
        value = values.instalment ? String(values.instalment.total) : "";
        break;
      case "date":
        value = fieldDate(field, values.date);
        break;
      case "amount":
        value = formatFieldAmount(field, values.amount);
        break;
      case "payee":
        value = values.payee;
        break;
      default:
        value = textById(values.fields, match[2] as string) ?? "";
    }
    if (value === null || partText(value).trim() === "") return null;
    parts.push(value);
  }
  if (last < expr.length) parts.push(expr.slice(last));
  return parts;
}

/** The value parts of a "text" or "fixed_text" field. */
export function sourceParts(field: Field, values: ChequeValues): TextPart[] {
  switch (field.source.kind) {
    case "fixed":
      return [fixedFieldText(field)];
    case "formula":
      return expandFormula(field.source.expr, field, values) ?? [];
    default:
      return [textById(values.fields, field.id) ?? ""];
  }
}

function valueParts(field: Field, values: ChequeValues, settings: WordsSettings): TextPart[] | null {
  switch (field.type) {
    case "payee":
      return [field.source.kind === "fixed" ? fixedFieldText(field) : values.payee];
    case "amount_number":
      return [formatFieldAmount(field, values.amount)];
    case "amount_words":
      // An override wins even when empty: the user chose to print nothing there.
      return [textById(values.overrides, field.id) ?? wordsForField(field, values.amount, settings)];
    case "date": {
      if (field.source.kind === "formula") return expandFormula(field.source.expr, field, values) ?? [];
      const date = fieldDate(field, values.date);
      return date === null ? [] : [date];
    }
    case "text":
    case "fixed_text":
      return sourceParts(field, values);
    default:
      return null;
  }
}

/** Outer white space of the whole list goes; a formatted date stops the trimming. */
function trimParts(parts: readonly TextPart[]): TextPart[] {
  const out = [...parts];
  for (let i = 0; i < out.length; i += 1) {
    const part = out[i] as TextPart;
    if (isFormattedDate(part)) break;
    out[i] = part.trimStart();
    if (out[i] !== "") break;
  }
  for (let i = out.length - 1; i >= 0; i -= 1) {
    const part = out[i] as TextPart;
    if (isFormattedDate(part)) break;
    out[i] = part.trimEnd();
    if (out[i] !== "") break;
  }
  return out;
}

/**
 * The text a field prints on a cheque. `marks` are the placeholders only while a date field is
 * composed for fitting.
 */
export function composeFieldText(
  field: Field,
  values: ChequeValues,
  settings: WordsSettings,
  marks: Readonly<BidiMarks> = BIDI_MARKS,
): string {
  const raw = valueParts(field, values, settings);
  if (raw === null) return "";
  const parts = trimParts(raw);
  // Nothing to print means no prefix or suffix either: never a lone "Pay to" or currency sign.
  if (parts.every((part) => partText(part) === "")) return "";
  const digits = digitsForText(field.digits, field.lang);
  const convert = (text: string) => (digits === null ? text : applyDigits(text, digits));
  const all: TextPart[] = [
    convert(field.prefix),
    ...parts.map((part) => (isFormattedDate(part) ? part : convert(part))),
    convert(field.suffix),
  ];
  return isolateDateParts(all, (text) => resolveDirection(field, text, textDirection), marks);
}

export interface FittingText {
  text: string;
  /** True when the text carries the mark placeholders, to be realised line by line after fitting. */
  placeholders: boolean;
}

/**
 * The text handed to the fitter. A date field is composed with the mark placeholders, so its
 * marks can be measured as nothing and put back after the lines are cut; not when the text or
 * the fill character already holds a placeholder, which could not be told apart afterwards.
 */
export function composeForFitting(field: Field, values: ChequeValues, settings: WordsSettings): FittingText {
  const text = composeFieldText(field, values, settings);
  if (field.type !== "date" || hasMarkPlaceholders(text) || hasMarkPlaceholders(field.fillChar)) {
    return { text, placeholders: false };
  }
  return { text: composeFieldText(field, values, settings, MARK_PLACEHOLDERS), placeholders: true };
}

/** The designer's preview of a date pattern: the field composed for that date alone. */
export function sampleDateText(field: Field, iso: string): string {
  const values = { ...emptyChequeValues(), date: iso };
  const settings: WordsSettings = {
    defaultCurrency: "EGP",
    wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
  };
  return composeFieldText(field, values, settings);
}
