/**
 * Dates inside the system are "YYYY-MM-DD" texts in the Gregorian calendar. This module reads and
 * computes them, names the months, prints them through a date pattern and fills date boxes.
 */
import { toArabicDigits, type DigitSet } from "./digits";
import { countDateLetters, parseDatePattern, type DateToken } from "./datePattern";

export {
  DEFAULT_DATE_PATTERN,
  countDateLetters,
  datePatternProblem,
  datePatterns,
  dateSeparators,
  dateTokens,
  isDatePattern,
  legacyDatePatterns,
  parseDatePattern,
} from "./datePattern";
export type {
  DateLetterCounts,
  DatePattern,
  DatePatternPiece,
  DatePatternProblem,
  DateToken,
  ParsedDatePattern,
} from "./datePattern";

export interface DateParts {
  y: number;
  m: number;
  d: number;
}

/** The language a date is printed in; anything but "ar" prints English month names. */
export type DateLanguage = "ar" | "en";

export const LEFT_TO_RIGHT_MARK = "\u200E";
const ARABIC_COMMA = "\u060C";

export const englishMonthNames: readonly string[] = [
  "January", "February", "March", "April", "May", "June",
  "July", "August", "September", "October", "November", "December",
];
export const englishShortMonthNames: readonly string[] = [
  "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
];
/** Arabic has no short month names: the full name serves both. */
export const arabicMonthNames: readonly string[] = [
  "يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
  "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر",
];

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

export function isLeapYear(y: number): boolean {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

export function daysInMonth(y: number, m: number): number {
  if (m === 2) return isLeapYear(y) ? 29 : 28;
  return m === 4 || m === 6 || m === 9 || m === 11 ? 30 : 31;
}

/** A real Gregorian day with a year from 1 to 9999. */
export function isValidDate(parts: DateParts): boolean {
  const { y, m, d } = parts;
  if (!Number.isInteger(y) || !Number.isInteger(m) || !Number.isInteger(d)) return false;
  if (y < 1 || y > 9999 || m < 1 || m > 12) return false;
  return d >= 1 && d <= daysInMonth(y, m);
}

export function parseIsoDate(text: unknown): DateParts | null {
  if (typeof text !== "string") return null;
  const match = ISO_DATE.exec(text.trim());
  if (!match) return null;
  const parts = { y: Number(match[1]), m: Number(match[2]), d: Number(match[3]) };
  return isValidDate(parts) ? parts : null;
}

export function isIsoDate(text: unknown): boolean {
  return parseIsoDate(text) !== null;
}

export function formatIsoDate(parts: DateParts): string {
  const pad = (n: number, width: number) => String(n).padStart(width, "0");
  return `${pad(parts.y, 4)}-${pad(parts.m, 2)}-${pad(parts.d, 2)}`;
}

/**
 * Moves a date by whole months. The day is `day` (the date's own day by default) clamped to the
 * new month's length, so a monthly plan started on the 31st can keep the 31st where it exists.
 * The result is not checked against the year range: callers that care test it.
 */
export function addMonths(date: DateParts, months: number, day: number = date.d): DateParts {
  const count = date.y * 12 + (date.m - 1) + months;
  const y = Math.floor(count / 12);
  const m = count - y * 12 + 1;
  return { y, m, d: Math.min(day, daysInMonth(y, m)) };
}

export function addMonthsIso(iso: string, months: number, day?: number): string {
  const date = parseIsoDate(iso);
  if (!date) throw new Error(`invalid ISO date: ${iso}`);
  return formatIsoDate(addMonths(date, months, day ?? date.d));
}

/** The UTC calendar day of a count of days since 1970-01-01 (fractions count as that day). */
export function dayNumberToDate(days: number): DateParts {
  const date = new Date(Math.floor(days) * 86_400_000);
  return { y: date.getUTCFullYear(), m: date.getUTCMonth() + 1, d: date.getUTCDate() };
}

export function compareIso(a: string, b: string): -1 | 0 | 1 {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Today's local calendar date. */
export function todayIso(now: Date = new Date()): string {
  return formatIsoDate({ y: now.getFullYear(), m: now.getMonth() + 1, d: now.getDate() });
}

export function monthName(m: number, lang: DateLanguage | string, short = false): string {
  if (!Number.isInteger(m) || m < 1 || m > 12) return "";
  if (lang === "ar") return arabicMonthNames[m - 1] ?? "";
  return (short ? englishShortMonthNames : englishMonthNames)[m - 1] ?? "";
}

export interface FormatDateOptions {
  format: string;
  lang: DateLanguage | string;
  digits: DigitSet;
}

/** A printed date: its text and the pieces it was joined from, in left-to-right order. */
export interface FormattedDate {
  text: string;
  pieces: string[];
}

function tokenText(token: DateToken, date: DateParts, lang: string): string {
  const pad2 = (n: number) => String(n).padStart(2, "0");
  switch (token) {
    case "D":
      return String(date.d);
    case "DD":
      return pad2(date.d);
    case "M":
      return String(date.m);
    case "MM":
      return pad2(date.m);
    case "MMM":
      return monthName(date.m, lang, true);
    case "MMMM":
      return monthName(date.m, lang);
    case "YY":
      return pad2(date.y % 100);
    case "YYYY":
      return String(date.y).padStart(4, "0");
  }
}

// Right-to-left letters (Hebrew and Arabic blocks and their presentation forms) apart from the
// Arabic-Indic digits, the Arabic decimal and thousands separators and the Arabic comma, which
// keep a left-to-right run in order.
const RTL_LETTER = /(?![\u0660-\u0669\u066B\u066C\u060C])[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/u;
const DIRECTIONAL_CONTROL = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/u;
const ARABIC_INDIC_DIGIT = /[\u0660-\u0669]/u;
const LETTER = /\p{L}/u;
const SAFE_DIGIT_SEPARATORS: ReadonlySet<string> = new Set([
  ",", ".", "/", ":", "\u00A0", "\u060C", " ", "\u2044", "\uFE50", "\uFE52", "\uFE55", "\uFF0C", "\uFF0E", "\uFF0F", "\uFF1A",
]);

/**
 * Whether a date text keeps its order without marks under the bidirectional algorithm: no
 * right-to-left letter, no directional control, and Arabic-Indic digit runs broken only by one
 * common separator (which the algorithm keeps between numbers).
 */
function isSafeFromReordering(text: string): boolean {
  if (RTL_LETTER.test(text) || DIRECTIONAL_CONTROL.test(text)) return false;
  let previousDigit = -1;
  const chars = Array.from(text);
  for (let i = 0; i < chars.length; i += 1) {
    if (!ARABIC_INDIC_DIGIT.test(chars[i] as string)) continue;
    if (previousDigit >= 0) {
      const between = chars.slice(previousDigit + 1, i);
      const separatedByLetter = between.some((ch) => LETTER.test(ch));
      if (!separatedByLetter && between.length > 0) {
        if (between.length !== 1 || !SAFE_DIGIT_SEPARATORS.has(between[0] as string)) return false;
      }
    }
    previousDigit = i;
  }
  return true;
}

const isBlank = (text: string) => text.trim() === "";

/**
 * Prints a date through a pattern in English or Arabic, in Latin or Arabic-Indic digits. When the
 * bidirectional algorithm could reorder the pieces (Arabic month names, some Arabic-Indic runs),
 * they are joined with left-to-right marks so the date reads in the pattern's order.
 */
export function formatDate(iso: unknown, options: FormatDateOptions): FormattedDate | null {
  const date = parseIsoDate(iso);
  const pattern = parseDatePattern(options.format);
  if (!date || pattern.problem !== null) return null;
  const arabic = options.lang === "ar";
  let pieces = pattern.pieces.map((piece) => {
    const text =
      piece.kind === "part"
        ? tokenText(piece.token, date, arabic ? "ar" : "en")
        : arabic
          ? piece.text.replaceAll(",", ARABIC_COMMA)
          : piece.text;
    return options.digits === "arabic" ? toArabicDigits(text) : text;
  });
  let start = 0;
  let end = pieces.length;
  while (start < end && isBlank(pieces[start] as string)) start += 1;
  while (end > start && isBlank(pieces[end - 1] as string)) end -= 1;
  pieces = pieces.slice(start, end);
  if (pieces.length > 0) {
    pieces[0] = (pieces[0] as string).trimStart();
    pieces[pieces.length - 1] = (pieces[pieces.length - 1] as string).trimEnd();
  }
  const plain = pieces.join("");
  const text = isSafeFromReordering(plain) ? plain : pieces.join(LEFT_TO_RIGHT_MARK);
  return { text, pieces };
}

export function formatDateText(iso: unknown, options: FormatDateOptions): string {
  return formatDate(iso, options)?.text ?? "";
}

/** A date "YYYY-MM-DD" as lists, dialogs and the test page write it: "DD/MM/YYYY", Latin digits; empty when unreadable. */
export function formatDayText(iso: string | null | undefined): string {
  return formatDateText(iso ?? "", { format: "DD/MM/YYYY", lang: "en", digits: "latin" });
}

/**
 * The computer's calendar day of an ISO time (when a cheque was printed or sent) as `formatDayText`
 * writes it, so that it reads like every other date of the screens; empty when unreadable.
 */
export function formatTimeDayText(time: string | null | undefined): string {
  const at = new Date(time ?? "");
  return Number.isNaN(at.getTime()) ? "" : formatDayText(todayIso(at));
}

/** The digits of one date part spread over `count` boxes. */
function boxDigits(value: number, count: number, keepLast: boolean): string[] {
  if (count === 0) return [];
  const text = String(value).padStart(count, "0");
  if (text.length === count) return Array.from(text);
  // A year keeps its last digits (YY of 2026 is 26); a day or month never loses a digit, so the
  // extra leading digits share the first box.
  if (keepLast) return Array.from(text.slice(text.length - count));
  const extra = text.length - count;
  return [text.slice(0, extra + 1), ...Array.from(text.slice(extra + 1))];
}

/** One text per character of a boxes format: a date digit for D, M and Y, else an empty box. */
export function dateBoxChars(iso: unknown, format: string, digits: DigitSet = "latin"): string[] {
  const chars = Array.from(format);
  const date = parseIsoDate(iso);
  if (!date) return chars.map(() => "");
  const counts = countDateLetters(format);
  const lists: Record<"D" | "M" | "Y", string[]> = {
    D: boxDigits(date.d, counts.day, false),
    M: boxDigits(date.m, counts.month, false),
    Y: boxDigits(date.y, counts.year, true),
  };
  return chars.map((ch) => {
    if (ch !== "D" && ch !== "M" && ch !== "Y") return "";
    const digit = lists[ch].shift() ?? "";
    return digits === "arabic" ? toArabicDigits(digit) : digit;
  });
}
