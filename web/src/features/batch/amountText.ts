/**
 * Amounts as spreadsheets hold them: typed with grouping, decimal commas, currency words, Arabic
 * digits and separators, or as numbers. Nothing is rounded silently: an amount with more decimals
 * than a cheque takes is refused, unless the sheet itself shows it rounded.
 */
import { fromMinorUnits, toMinorUnits, toLatinDigits } from "@/app/model/money";
import { numberToDecimalText } from "./sheets/excelValues";
import { stripBidiMarks } from "./headers";
import { errorCellIssue, type SheetCell } from "./sheets/sheet";

export interface ParsedAmountText {
  /** Sign, whole part and, when there are decimals, "." and the decimals: "-1500.25". */
  decimal: string;
  /** True when the separator could be read either way ("1.500", "12,5"). */
  ambiguous: boolean;
}

/** Removed from amount texts, the longest first so "egyptian pounds" goes before "pounds". */
export const currencyWords: readonly string[] = [
  "egyptian pounds", "egyptian pound", "جنيه مصري", "جنيه مصرى", "جنيهات", "جنيهاً", "جنيها", "جنيه", "مصري", "مصرى",
  "pounds", "pound", "لا غير", "لاغير", "فقط", "only", "ج.م.", "ج.م", "ج م", "l.e.", "l.e", "us$", "usd", "egp", "eur",
  "gbp", "sar", "aed", "ر.س", "د.إ", "le", "$", "€", "£",
];
const currencyWordsLongestFirst = [...currencyWords].sort((a, b) => b.length - a.length);
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
/** Any currency word at all: most amounts have none, and then nothing needs replacing. */
const ANY_CURRENCY_WORD = new RegExp(currencyWordsLongestFirst.map(escapeRegExp).join("|"));

const TRAILING_DASH = /\s*(?:\/-|\.-|,-)$/;
const SPACED = /\d \d/;
const SPACED_GROUPS = /^\d{1,3}(?: \d{3})+(?:[.,]\d*)?$/;
const NUMBER_CHARS = /^[\d.,]*\d[\d.,]*$/;

/** A first group of 1 to 3 digits not starting with 0, then groups of three after `mark`. */
function groupedBy(text: string, mark: "," | "."): boolean {
  const group = mark === "," ? /^[1-9]\d{0,2}(?:,\d{3})+$/ : /^[1-9]\d{0,2}(?:\.\d{3})+$/;
  return group.test(text);
}

interface Split {
  whole: string;
  decimals: string;
  ambiguous: boolean;
}

function splitSeparators(text: string): Split | null {
  const comma = text.lastIndexOf(",");
  const dot = text.lastIndexOf(".");
  if (comma >= 0 && dot >= 0) {
    const point = Math.max(comma, dot);
    const group = point === comma ? "." : ",";
    const before = text.slice(0, point);
    const after = text.slice(point + 1);
    if (!/^\d+$/.test(after) || !groupedBy(before, group)) return null;
    return { whole: before.replaceAll(group, ""), decimals: after, ambiguous: false };
  }
  if (comma >= 0) {
    if (groupedBy(text, ",")) return { whole: text.replaceAll(",", ""), decimals: "", ambiguous: false };
    const match = /^(\d*),(\d+)$/.exec(text);
    if (!match) return null;
    return { whole: match[1]!, decimals: match[2]!, ambiguous: match[2]!.length !== 2 };
  }
  if (dot >= 0) {
    if (text.indexOf(".") !== dot) return groupedBy(text, ".") ? { whole: text.replaceAll(".", ""), decimals: "", ambiguous: false } : null;
    const match = /^(\d*)\.(\d+)$/.exec(text);
    if (!match) return null;
    // "1.500" is one and a half to a machine and fifteen hundred to half the world.
    return { whole: match[1]!, decimals: match[2]!, ambiguous: /^[1-9]\d{0,2}\.\d{3}$/.test(text) };
  }
  return { whole: text, decimals: "", ambiguous: false };
}

/** Reads an amount text; null when it is not one. */
export function parseAmountText(text: string): ParsedAmountText | null {
  let t = toLatinDigits(stripBidiMarks(text))
    .toLowerCase()
    .trim()
    .replaceAll("\u066B", ".")
    .replace(/[\u066C\u060C]/g, ",")
    .replaceAll("\u2212", "-");
  if (ANY_CURRENCY_WORD.test(t)) for (const word of currencyWordsLongestFirst) t = t.replaceAll(word, " ");
  t = t.replace(/[#*=]/g, " ").trim();
  if (t.startsWith("'")) t = t.slice(1);
  t = t.trim().replace(TRAILING_DASH, "");

  let negative = false;
  const parenthesised = /^\((.*)\)$/s.exec(t);
  if (parenthesised) {
    negative = true;
    t = parenthesised[1]!.trim();
  }
  if (t.startsWith("-")) {
    negative = !negative;
    t = t.slice(1).trimStart();
  } else if (t.startsWith("+")) {
    t = t.slice(1).trimStart();
  }
  t = t.replace(/\s+/g, " ").trim();

  const spaced = SPACED.test(t);
  if (spaced && !SPACED_GROUPS.test(t)) return null;
  t = t.replaceAll(" ", "");
  if (/\d\.$/.test(t)) t = t.slice(0, -1);
  if (!NUMBER_CHARS.test(t)) return null;

  const split = splitSeparators(t);
  if (!split) return null;
  const whole = split.whole.replace(/^0+(?=\d)/, "") || "0";
  const decimal = (negative ? "-" : "") + whole + (split.decimals ? `.${split.decimals}` : "");
  return { decimal, ambiguous: split.ambiguous && !spaced };
}

export type AmountIssue =
  | "amount-missing"
  | "amount-invalid"
  | "amount-decimals"
  | "amount-zero"
  | "amount-negative"
  | "amount-too-large"
  | "amount-ambiguous-separator"
  | "formula-no-cache"
  | "cell-error";

export interface AmountCellReading {
  /** Two-decimal text, or null when the cell gives no amount. */
  value: string | null;
  /** True when the amount had more decimals than kept and was rounded. */
  rounded: boolean;
  issue: AmountIssue | null;
}

const MAX_WHOLE_DIGITS = 12;

function significantDecimals(decimal: string): number {
  const point = decimal.indexOf(".");
  return point < 0 ? 0 : decimal.slice(point + 1).replace(/0+$/, "").length;
}

/** The sheet shows exactly the rounded amount (a number cell formatted with at most two decimals). */
function showsRoundedValue(cell: SheetCell, minor: bigint): boolean {
  if (cell.kind !== "number" || cell.display === undefined) return false;
  const shown = parseAmountText(cell.display);
  if (!shown || shown.ambiguous || significantDecimals(shown.decimal) > 2) return false;
  return toMinorUnits(shown.decimal, 2) === minor;
}

function refused(issue: AmountIssue): AmountCellReading {
  return { value: null, rounded: false, issue };
}

/** Reads one amount cell at 2 decimals (piastres) or 0 (whole pounds). */
export function readAmountCell(cell: SheetCell, decimals: 2 | 0): AmountCellReading {
  let text: string | null;
  let ambiguous = false;
  switch (cell.kind) {
    case "empty":
      return refused("amount-missing");
    case "number":
      text = numberToDecimalText(cell.value);
      break;
    case "text": {
      if (cell.text.trim() === "") return refused("amount-missing");
      const parsed = parseAmountText(cell.text);
      text = parsed?.decimal ?? null;
      ambiguous = parsed?.ambiguous ?? false;
      break;
    }
    case "error":
      return refused(errorCellIssue(cell));
    default:
      return refused("amount-invalid");
  }
  if (text === null) return refused("amount-invalid");
  const minor = toMinorUnits(text, decimals);
  if (minor === null) return refused("amount-invalid");
  const rounded = significantDecimals(text) > decimals;
  if (rounded && decimals === 2 && !showsRoundedValue(cell, minor)) return refused("amount-decimals");

  const value = decimals === 0 ? `${fromMinorUnits(minor, 0)}.00` : fromMinorUnits(minor, 2);
  const wholeDigits = value.replace("-", "").split(".")[0]!.length;
  let issue: AmountIssue | null = null;
  if (minor < 0n) issue = "amount-negative";
  else if (minor === 0n) issue = "amount-zero";
  else if (wholeDigits > MAX_WHOLE_DIGITS) issue = "amount-too-large";
  else if (ambiguous) issue = "amount-ambiguous-separator";
  return { value, rounded, issue };
}
