/**
 * Old date fields (before schema version 6) printed a preset format with a prefix and suffix and
 * left the order of the pieces to the bidirectional algorithm. Version 6 prints dates through a
 * pattern with marks and isolates, which can look different on paper. This finds, where it can, a
 * pattern (and prefix and suffix) that prints exactly as the old field did in both languages;
 * otherwise the field keeps the old way of printing, flagged `legacy`.
 */
import bidiFactory from "bidi-js";
import type { TextDirection } from "./bidi";
import { emptyChequeValues, type WordsSettings } from "./cheque";
import { composeFieldText } from "./compose";
import { datePatterns, DEFAULT_DATE_PATTERN, parseDatePattern } from "./datePattern";
import { formatDate } from "./dates";
import { applyDigits, type DigitStyle } from "./digits";
import { newField } from "./fields";
import { resolveDigits, resolveDirection, digitsForText } from "./language";
import { isPlainObject, type PlainObject } from "./plainData";
import type { ArabicDigitStyle, FieldDirection, FieldLanguage } from "./template";
import { defaultWordsStyles } from "./words";

/** Day and month differ and the day is above 12, so every piece can be told apart. */
const SAMPLE_DATE = "2026-09-29";

const DIRECTIONAL_MARKS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

let bidi: ReturnType<typeof bidiFactory> | null = null;
function bidiEngine(): ReturnType<typeof bidiFactory> {
  bidi ??= bidiFactory();
  return bidi;
}

interface Layout {
  /** The logical index of the character at each visual position, left to right. */
  order: number[];
  /** The character as drawn: mirrored when it lies at a right-to-left level. */
  shown: (index: number) => string;
}

function layOut(text: string, direction: TextDirection): Layout {
  const engine = bidiEngine();
  const levels = engine.getEmbeddingLevels(text, direction);
  const mirrored = engine.getMirroredCharactersMap(text, levels.levels);
  return {
    order: engine.getReorderedIndices(text, levels),
    shown: (index) => mirrored.get(index) ?? text.charAt(index),
  };
}

/** The text as it is drawn, left to right, mirrored where right to left, without directional marks. */
export function visualText(text: string, direction: TextDirection): string {
  const { order, shown } = layOut(text, direction);
  return order.map(shown).join("").replace(DIRECTIONAL_MARKS, "");
}

// ---------------------------------------------------------------------------------------------
// Attempts

export interface LegacyDateSettings {
  format: string;
  digits: DigitStyle;
  dir: FieldDirection;
  prefix: string;
  suffix: string;
  fillChar: string;
}

export interface LegacyDateAttempt {
  pattern: string;
  prefix: string;
  suffix: string;
  /** The new text equals the old one character for character (no marks were needed). */
  sameText: boolean;
}

export type LegacyDateMode = "keep" | "fold";

type Element =
  | { kind: "token"; token: string }
  | { kind: "char"; shown: string; plain: string; folded: boolean; inRun?: boolean };

/** Where each character of the old text came from. */
type Origin = { kind: "token"; piece: number; token: string } | { kind: "literal" } | { kind: "affix" };

const RIGHT_TO_LEFT_LETTER = /^[\p{Script=Hebrew}\p{Script=Arabic}]$/u;
const LETTER_OR_MARK = /^[\p{L}\p{M}]$/u;
const LETTER_OR_DIGIT = /^[\p{L}\p{Nd}]$/u;

const isRightToLeftLetter = (ch: string): boolean => RIGHT_TO_LEFT_LETTER.test(ch) && LETTER_OR_MARK.test(ch);

const WORDS_SETTINGS: WordsSettings = {
  defaultCurrency: "EGP",
  wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
};

/**
 * Right-to-left letters (with the single neutral characters between them) appear reversed in
 * visual order; they are put back in reading order and taken in their plain, unmirrored form.
 */
function toReadingOrder(elements: Element[]): Element[] {
  const out = [...elements];
  let i = 0;
  while (i < out.length) {
    const start = out[i]!;
    if (start.kind !== "char" || !isRightToLeftLetter(start.plain)) {
      i += 1;
      continue;
    }
    let last = i;
    let j = i + 1;
    while (j < out.length) {
      const next = out[j]!;
      if (next.kind !== "char") break;
      if (isRightToLeftLetter(next.plain)) last = j;
      else if (LETTER_OR_DIGIT.test(next.plain)) break;
      j += 1;
    }
    const run = out.slice(i, last + 1).reverse().map((element) => ({ ...element, inRun: true }));
    out.splice(i, run.length, ...run);
    i = last + 1;
  }
  return out;
}

/**
 * Tries to find a version-6 pattern that prints the old field's date exactly as it looked in one
 * language. "keep" keeps the field's own prefix and suffix; "fold" moves them into the pattern.
 */
export function legacyDateToPattern(
  settings: LegacyDateSettings,
  lang: FieldLanguage,
  arabicDigits: ArabicDigitStyle,
  mode: LegacyDateMode,
): LegacyDateAttempt | null {
  const digits: DigitStyle = settings.digits === "auto" ? resolveDigits("auto", lang, arabicDigits) : settings.digits;
  const formatted = formatDate(SAMPLE_DATE, { format: settings.format, lang, digits: resolveDigits(digits, lang) });
  const parsed = parseDatePattern(settings.format);
  if (!formatted || parsed.problem !== null || parsed.pieces.length !== formatted.pieces.length) return null;

  const textDigits = digitsForText(digits, lang);
  const convert = (text: string) => (textDigits === null ? text : applyDigits(text, textDigits));
  const prefix = convert(settings.prefix);
  const suffix = convert(settings.suffix);
  // One entry per UTF-16 unit, as the layout counts them.
  const origins: Origin[] = [];
  for (let k = 0; k < prefix.length; k += 1) origins.push({ kind: "affix" });
  formatted.pieces.forEach((text, piece) => {
    const source = parsed.pieces[piece]!;
    const origin: Origin = source.kind === "part" ? { kind: "token", piece, token: source.token } : { kind: "literal" };
    for (let k = 0; k < text.length; k += 1) origins.push(origin);
  });
  for (let k = 0; k < suffix.length; k += 1) origins.push({ kind: "affix" });

  const oldText = prefix + formatted.pieces.join("") + suffix;
  const fill = settings.fillChar.repeat(3);
  const direction = resolveDirection({ dir: settings.dir, lang }, oldText);
  const oldLook = visualText(oldText + fill, direction);

  const { order, shown } = layOut(oldText + fill, direction);
  const seenPieces = new Set<number>();
  const elements: Element[] = [];
  for (const index of order) {
    const origin = origins[index];
    if (!origin) continue;
    if (origin.kind === "token") {
      if (!seenPieces.has(origin.piece)) elements.push({ kind: "token", token: origin.token });
      seenPieces.add(origin.piece);
    } else if (origin.kind === "literal" || mode === "fold") {
      elements.push({ kind: "char", shown: shown(index), plain: oldText.charAt(index), folded: origin.kind === "affix" });
    }
  }

  let pattern = "";
  for (const element of toReadingOrder(elements)) {
    if (element.kind === "token") {
      pattern += element.token;
      continue;
    }
    if (element.folded && (element.shown === "D" || element.shown === "M" || element.shown === "Y")) return null;
    const ch = element.inRun ? element.plain : element.shown;
    pattern += lang === "ar" && !element.folded && ch === "\u060C" ? "," : ch;
  }
  if (parseDatePattern(pattern).problem !== null) return null;

  const attempt = { pattern, prefix: mode === "keep" ? settings.prefix : "", suffix: mode === "keep" ? settings.suffix : "" };
  const field = newField("date", {
    id: "legacy-date",
    lang,
    patch: {
      digits,
      dir: settings.dir,
      prefix: attempt.prefix,
      suffix: attempt.suffix,
      fillChar: settings.fillChar,
      source: { kind: "input" },
      date: { pattern },
    },
  });
  const newText = composeFieldText(field, { ...emptyChequeValues(), date: SAMPLE_DATE }, WORDS_SETTINGS);
  if (visualText(newText + fill, resolveDirection(field, newText)) !== oldLook) return null;
  return { ...attempt, sameText: newText === oldText };
}

// ---------------------------------------------------------------------------------------------
// Fields

const DIGIT_STYLES: ReadonlySet<string> = new Set(["latin", "arabic", "auto", "typed"]);
const DIRECTIONS: ReadonlySet<string> = new Set(["auto", "lang", "ltr", "rtl"]);
const textOr = (value: unknown): string => (typeof value === "string" ? value : "");

function legacySettings(field: PlainObject, date: PlainObject): LegacyDateSettings {
  const format = typeof date.format === "string" && datePatterns.includes(date.format) ? date.format : DEFAULT_DATE_PATTERN;
  return {
    format,
    digits: typeof field.digits === "string" && DIGIT_STYLES.has(field.digits) ? (field.digits as DigitStyle) : "auto",
    dir: typeof field.dir === "string" && DIRECTIONS.has(field.dir) ? (field.dir as FieldDirection) : "ltr",
    prefix: textOr(field.prefix),
    suffix: textOr(field.suffix),
    fillChar: textOr(field.fillChar),
  };
}

/**
 * An old "date" field in version 6: converted to a plain pattern only when English and Arabic
 * both succeed, print the same text as before and give the same pattern; otherwise it keeps the
 * old way of printing (`legacy`).
 */
export function upgradeLegacyDateField(field: PlainObject, arabicDigits: ArabicDigitStyle): PlainObject {
  const date = isPlainObject(field.date) ? field.date : {};
  const settings = legacySettings(field, date);
  const rest: PlainObject = { ...date };
  delete rest.format;
  delete rest.legacy;
  const fallback = { ...field, date: { ...rest, pattern: settings.format, legacy: true } };
  if (isPlainObject(field.source) && field.source.kind === "formula") return fallback;

  let en = legacyDateToPattern(settings, "en", arabicDigits, "keep");
  let ar = legacyDateToPattern(settings, "ar", arabicDigits, "keep");
  let folded = false;
  if ((!en || !ar) && (settings.prefix !== "" || settings.suffix !== "")) {
    const foldEn = legacyDateToPattern(settings, "en", arabicDigits, "fold");
    const foldAr = legacyDateToPattern(settings, "ar", arabicDigits, "fold");
    if (foldEn && foldAr) {
      en = foldEn;
      ar = foldAr;
      folded = true;
    }
  }
  if (!en || !ar || !en.sameText || !ar.sameText || en.pattern !== ar.pattern) return fallback;
  const converted: PlainObject = { ...field, date: { ...rest, pattern: en.pattern } };
  if (folded) {
    converted.prefix = "";
    converted.suffix = "";
  }
  return converted;
}
