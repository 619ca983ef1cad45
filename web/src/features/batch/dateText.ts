/**
 * Dates as spreadsheets hold them: day serials, ISO and slashed texts in either day order, and
 * written dates in English and Arabic (with Levantine month names). A date read with day and month
 * swapped is kept but flagged, never silently changed.
 */
import { formatIsoDate, isValidDate, type DateParts } from "@/app/model/dates";
import { toLatinDigits } from "@/app/model/digits";
import { excelSerialToIso } from "./sheets/excelValues";
import { normaliseHeader, stripBidiMarks } from "./headers";
import { errorCellIssue, type SheetCell } from "./sheets/sheet";

export type DateOrder = "DMY" | "MDY";

export interface ParsedDateText {
  iso: string;
  /** True when the text only made a date with day and month in the other order. */
  swapped: boolean;
}

const TRAILING_TIME = /(?:t|\s+)\d{1,2}:\d{2}(?::\d{2}(?:[.,]\d+)?)?\s*(?:am|pm|ص|م)?\s*(?:z|[+-]\d{2}:?\d{2})?$/;
/** "م" (ميلادي, of the Common Era) written after the year. */
const ERA_MARK = /(\d)\s*م$/;
const YEAR_FIRST = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
const SEPARATOR = String.raw`(?:\s*[-/.]\s*|\s+)`;
const DAY_MONTH_FIRST = new RegExp(String.raw`^(\d{1,2})${SEPARATOR}(\d{1,2})${SEPARATOR}(\d{4}|\d{2})$`);
const DAY_MONTH_PREFIX = new RegExp(String.raw`^(\d{1,2})${SEPARATOR}(\d{1,2})${SEPARATOR}(?:\d{4}|\d{2})(?!\d)`);
const EIGHT_DIGITS = /^(\d{4})(\d{2})(\d{2})$/;

const englishMonths = [
  "january", "february", "march", "april", "may", "june",
  "july", "august", "september", "october", "november", "december",
];
const monthNumbers: ReadonlyMap<string, number> = new Map<string, number>([
  ...englishMonths.map((name, i) => [name, i + 1] as const),
  ...englishMonths.map((name, i) => [name.slice(0, 3), i + 1] as const),
  ["sept", 9],
  ...(
    [
      ["يناير", 1], ["فبراير", 2], ["مارس", 3], ["ابريل", 4], ["مايو", 5], ["يونيو", 6], ["يونيه", 6],
      ["يوليو", 7], ["يوليه", 7], ["اغسطس", 8], ["سبتمبر", 9], ["اكتوبر", 10], ["نوفمبر", 11], ["ديسمبر", 12],
      ["شباط", 2], ["اذار", 3], ["نيسان", 4], ["ايار", 5], ["حزيران", 6], ["تموز", 7], ["اب", 8], ["ايلول", 9],
    ] as const
  ).map(([name, month]) => [normaliseHeader(name), month] as const),
]);

/** Levantine months named in two words, written as the one-word names. */
const twoWordMonths: readonly (readonly [string, string])[] = [
  ["كانون الثاني", "يناير"],
  ["تشرين الاول", "اكتوبر"],
  ["تشرين الثاني", "نوفمبر"],
  ["كانون الاول", "ديسمبر"],
].map(([from, to]) => [normaliseHeader(from!), to!] as const);

const ignoredWords: ReadonlySet<string> = new Set([
  "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
  "mon", "tue", "wed", "thu", "fri", "sat", "sun",
  ...["الاحد", "الاثنين", "الثلاثاء", "الاربعاء", "الخميس", "الجمعه", "السبت"].map(normaliseHeader),
  "of", "the",
]);

function dateOf(y: number, m: number, d: number): string | null {
  const parts: DateParts = { y, m, d };
  return isValidDate(parts) ? formatIsoDate(parts) : null;
}

function fullYear(digits: string): number {
  return digits.length === 2 ? 2000 + Number(digits) : Number(digits);
}

function fromWords(text: string): string | null {
  let normal = ` ${normaliseHeader(text)} `;
  for (const [from, to] of twoWordMonths) normal = normal.replaceAll(` ${from} `, ` ${to} `);
  let month: number | null = null;
  const numbers: string[] = [];
  for (const raw of normal.trim().split(" ")) {
    const word = raw.replace(/^(\d+)(?:st|nd|rd|th)$/, "$1");
    if (word === "" || ignoredWords.has(word)) continue;
    if (/^\d+$/.test(word)) {
      numbers.push(word);
      continue;
    }
    const found = monthNumbers.get(word);
    if (found === undefined || month !== null) return null;
    month = found;
  }
  if (month === null || numbers.length !== 2) return null;
  const [first, second] = numbers as [string, string];
  const [yearText, dayText] = first.length === 4 ? [first, second] : [second, first];
  if (dayText.length > 2 || (yearText.length !== 4 && yearText.length !== 2)) return null;
  return dateOf(fullYear(yearText), month, Number(dayText));
}

/** Reads a date text in the given day order; a reading only possible in the other order is marked swapped. */
export function parseDateText(text: string, order: DateOrder = "DMY"): ParsedDateText | null {
  let t = toLatinDigits(stripBidiMarks(text)).trim().toLowerCase();
  t = t.replace(TRAILING_TIME, "").replace(ERA_MARK, "$1").trim();

  const yearFirst = YEAR_FIRST.exec(t);
  if (yearFirst) {
    const iso = dateOf(Number(yearFirst[1]), Number(yearFirst[2]), Number(yearFirst[3]));
    return iso ? { iso, swapped: false } : null;
  }
  const dayMonth = DAY_MONTH_FIRST.exec(t);
  if (dayMonth) {
    const a = Number(dayMonth[1]);
    const b = Number(dayMonth[2]);
    const y = fullYear(dayMonth[3]!);
    const [d, m] = order === "DMY" ? [a, b] : [b, a];
    const iso = dateOf(y, m, d);
    if (iso) return { iso, swapped: false };
    const other = dateOf(y, d, m);
    return other ? { iso: other, swapped: true } : null;
  }
  const eight = EIGHT_DIGITS.exec(t);
  if (eight) {
    const iso = dateOf(Number(eight[1]), Number(eight[2]), Number(eight[3]));
    return iso ? { iso, swapped: false } : null;
  }
  const iso = fromWords(t);
  return iso ? { iso, swapped: false } : null;
}

export type DateIssue = "date-missing" | "date-invalid" | "date-order-swapped" | "formula-no-cache" | "cell-error";

export interface DateCellReading {
  /** "YYYY-MM-DD", or null. */
  value: string | null;
  issue: DateIssue | null;
}

/** Day serials that a sheet may hold without a date format: 1954-10-03 to 2119-01-10. */
const SERIAL_MIN = 20_000;
const SERIAL_MAX = 80_000;
const SERIAL_TEXT = /^\d{5}(?:\.\d+)?$/;

function fromSerial(serial: number): DateCellReading {
  const iso = excelSerialToIso(serial);
  return iso ? { value: iso, issue: null } : { value: null, issue: "date-invalid" };
}

function fromText(text: string, order: DateOrder): DateCellReading {
  const parsed = parseDateText(text, order);
  if (!parsed) return { value: null, issue: "date-invalid" };
  return { value: parsed.iso, issue: parsed.swapped ? "date-order-swapped" : null };
}

export function readDateCell(cell: SheetCell, order: DateOrder): DateCellReading {
  switch (cell.kind) {
    case "empty":
      return { value: null, issue: "date-missing" };
    case "number":
      if (cell.isDate || (cell.value >= SERIAL_MIN && cell.value <= SERIAL_MAX)) return fromSerial(cell.value);
      // 20250213 typed into a number cell is a date written without separators.
      if (Number.isInteger(cell.value)) return fromText(String(cell.value), order);
      return { value: null, issue: "date-invalid" };
    case "text": {
      const text = toLatinDigits(cell.text).trim();
      if (text === "") return { value: null, issue: "date-missing" };
      if (SERIAL_TEXT.test(text)) {
        const serial = Number(text);
        if (serial >= SERIAL_MIN && serial <= SERIAL_MAX) return fromSerial(serial);
      }
      return fromText(text, order);
    }
    case "error":
      return { value: null, issue: errorCellIssue(cell) };
    default:
      return { value: null, issue: "date-invalid" };
  }
}

/**
 * The day order a column can only be read in: a day above 12 standing first (and never second)
 * says DMY, the reverse says MDY; no evidence, or both, says nothing.
 */
export function detectDateOrder(cells: readonly SheetCell[]): DateOrder | null {
  let dmy = false;
  let mdy = false;
  // A column of 200,000 dates holds a few hundred different ones: each is looked at once.
  const seen = new Set<string>();
  for (const cell of cells) {
    if (cell.kind !== "text" || seen.has(cell.text)) continue;
    seen.add(cell.text);
    const match = DAY_MONTH_PREFIX.exec(toLatinDigits(stripBidiMarks(cell.text)).trim());
    if (!match) continue;
    const a = Number(match[1]);
    const b = Number(match[2]);
    if (a > 12 && b <= 12) dmy = true;
    else if (a <= 12 && b > 12) mdy = true;
    if (dmy && mdy) return null;
  }
  return dmy ? "DMY" : mdy ? "MDY" : null;
}
