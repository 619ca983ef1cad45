/**
 * Money inside the cheque model is exact decimal text ("1250.50"). Arithmetic happens on whole
 * minor units held in a BigInt, never in floating point, so a printed amount is always the amount
 * the user typed or imported.
 */
import {
  ARABIC_DECIMAL_SEPARATOR,
  ARABIC_THOUSANDS_SEPARATOR,
  toArabicDigits,
  toLatinDigits,
  type DigitSet,
} from "./digits";

export {
  ARABIC_DECIMAL_SEPARATOR,
  ARABIC_INDIC_DIGITS,
  ARABIC_THOUSANDS_SEPARATOR,
  PERSIAN_DIGITS,
  applyDigits,
  toArabicDigits,
  toLatinDigits,
  toLatinNumberText,
} from "./digits";
export type { DigitSet, DigitStyle } from "./digits";

/** Two decimals: piastres, cents, halalas, fils, pence. */
export const STANDARD_DECIMALS = 2;

export type SeparatorStyle = "auto" | "western" | "arabic" | "space";
export const separatorStyles: readonly SeparatorStyle[] = ["auto", "western", "arabic", "space"];

export interface Separators {
  /** The resolved style: never "auto". */
  style: Exclude<SeparatorStyle, "auto">;
  group: string;
  point: string;
}

export interface FormatNumberOptions {
  decimals?: number;
  grouping?: boolean;
  separators?: SeparatorStyle | "";
  digits?: DigitSet;
}

export type AmountProblem = "invalid" | "decimals";

export interface ParsedAmount {
  /** Two-decimal text with a "." point and no grouping, or null. */
  amount: string | null;
  problem: AmountProblem | null;
}

const NO_BREAK_SPACE = "\u00A0";

const DECIMAL_TEXT = /^(-?)(\d*)(?:\.(\d*))?$/;

interface DecimalParts {
  negative: boolean;
  whole: string;
  fraction: string;
}

const SAFE_DIGITS = 15;
const SCALES: readonly bigint[] = Array.from({ length: 32 }, (_, i) => 10n ** BigInt(i));
const scaleOf = (decimals: number): bigint => SCALES[decimals] ?? 10n ** BigInt(decimals);

function checkDecimals(decimals: number): void {
  if (!Number.isSafeInteger(decimals) || decimals < 0) {
    throw new RangeError(`decimals must be a whole number of at least 0, not ${decimals}`);
  }
}

function decimalParts(value: unknown, decimals: number): DecimalParts | null {
  let text: string;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    text = String(value);
    // The fixed form keeps tiny numbers readable (1e-7 is 0.0000001); from 1e21 up it is exponent
    // form again and is refused below.
    if (/[eE]/.test(text)) text = value.toFixed(Math.min(decimals + 10, 20));
  } else if (typeof value === "string") {
    text = value.trim();
  } else {
    return null;
  }
  const match = DECIMAL_TEXT.exec(text);
  if (!match) return null;
  const whole = match[2] ?? "";
  const fraction = match[3] ?? "";
  if (whole === "" && fraction === "") return null;
  return { negative: match[1] === "-", whole, fraction };
}

/**
 * The amount as a whole number of minor units, or null when it cannot be read. A BigInt is taken
 * as whole units. Only the first cut digit decides the rounding (half up), and the sign is applied
 * afterwards, so negative amounts round away from zero.
 */
export function toMinorUnits(value: unknown, decimals = STANDARD_DECIMALS): bigint | null {
  const minor = minorUnits(value, decimals);
  return typeof minor === "number" ? BigInt(minor) : minor;
}

/**
 * `toMinorUnits`, answering a whole double where the amount has up to 15 digits (exact in a
 * double): a batch reads hundreds of thousands of amounts, and making a BigInt for each costs more
 * than reading it.
 */
function minorUnits(value: unknown, decimals: number): number | bigint | null {
  checkDecimals(decimals);
  if (typeof value === "bigint") return value * scaleOf(decimals);
  const parts = decimalParts(value, decimals);
  if (!parts) return null;
  const kept = parts.fraction.slice(0, decimals).padEnd(decimals, "0");
  const cut = parts.fraction.charAt(decimals);
  const up = cut !== "" && cut >= "5";
  if (parts.whole.length + decimals <= SAFE_DIGITS) {
    const minor = Number((parts.whole || "0") + kept) + (up ? 1 : 0);
    // Never -0: it would read as a negative amount further on.
    return parts.negative && minor !== 0 ? -minor : minor;
  }
  let minor = BigInt(parts.whole || "0") * scaleOf(decimals) + (decimals > 0 ? BigInt(kept) : 0n);
  if (up) minor += 1n;
  return parts.negative ? -minor : minor;
}

/** Decimal text of a number of minor units ("-" for negatives, the fraction zero-padded). */
export function fromMinorUnits(minor: bigint | number, decimals = STANDARD_DECIMALS): string {
  checkDecimals(decimals);
  let m: bigint;
  if (typeof minor === "bigint") {
    m = minor;
  } else {
    if (!Number.isFinite(minor)) throw new RangeError(`minor units must be finite, not ${minor}`);
    m = BigInt(Math.round(minor));
  }
  const negative = m < 0n;
  const abs = negative ? -m : m;
  const scale = scaleOf(decimals);
  const whole = (abs / scale).toString();
  const sign = negative ? "-" : "";
  if (decimals === 0) return sign + whole;
  return `${sign}${whole}.${(abs % scale).toString().padStart(decimals, "0")}`;
}

/** Two-decimal text as normalising writes it: no leading zero, no minus on zero. */
const NORMAL_AMOUNT = /^(?:-(?!0\.00$))?(?:0|[1-9]\d*)\.\d\d$/;

/** Whether the text is an amount exactly as `normaliseAmount` writes it at two decimals. */
export function isNormalAmount(text: string): boolean {
  return NORMAL_AMOUNT.test(text);
}

/** Decimal text with exactly `decimals` places, or null when the value cannot be read. */
export function normaliseAmount(value: unknown, decimals = STANDARD_DECIMALS): string | null {
  // Already in shape (every amount a batch row holds): nothing to convert.
  if (decimals === 2 && typeof value === "string" && NORMAL_AMOUNT.test(value)) return value;
  const minor = toMinorUnits(value, decimals);
  return minor === null ? null : fromMinorUnits(minor, decimals);
}

/** A double adds whole minor units exactly below 2^53; a running sum is moved to a BigInt well before. */
const EXACT_IN_DOUBLE = 2 ** 52;
/** How many different amount texts a sum keeps read: a batch repeats a few thousand amounts. */
const READ_AMOUNTS_KEPT = 8192;

/**
 * The exact two-decimal sum; an entry that cannot be read counts as 0. `amountOf` picks the amount
 * out of each entry, so a list of rows is summed without a list of their amounts made first.
 */
export function sumAmounts<T>(values: readonly T[], amountOf?: (value: T) => unknown): string {
  // Each amount of up to 15 digits is below 2^50, so the double never passes 2^53 before it moves.
  let small = 0;
  let big = 0n;
  // A text read once is not read again: 200,000 rows repeat their amounts many times over.
  const read = new Map<string, number | bigint | null>();
  for (let i = 0; i < values.length; i++) {
    const value = amountOf ? amountOf(values[i]!) : values[i];
    let minor = typeof value === "string" ? read.get(value) : undefined;
    if (minor === undefined) {
      minor = minorUnits(value, STANDARD_DECIMALS);
      if (typeof value === "string" && read.size < READ_AMOUNTS_KEPT) read.set(value, minor);
    }
    if (minor === null) continue;
    if (typeof minor === "bigint") big += minor;
    else if (Math.abs((small += minor)) >= EXACT_IN_DOUBLE) {
      big += BigInt(small);
      small = 0;
    }
  }
  return fromMinorUnits(big + BigInt(small), STANDARD_DECIMALS);
}

/** How many places beyond the kept decimals are looked at before an amount counts as exact. */
const EXACT_LOOKAHEAD = 9;

/**
 * The normalised amount only when nothing beyond `decimals` places would be lost, so an imported
 * number is never silently rounded. Digits further out than the look-ahead are floating-point
 * noise from spreadsheets (2.0999999999999996 is 2.10) and do not count.
 */
export function exactAmount(value: unknown, decimals = STANDARD_DECIMALS): string | null {
  checkDecimals(decimals);
  const fine = toMinorUnits(value, decimals + EXACT_LOOKAHEAD);
  if (fine === null) return null;
  const step = 10n ** BigInt(EXACT_LOOKAHEAD);
  if (fine % step !== 0n) return null;
  return fromMinorUnits(fine / step, decimals);
}

// Group separators a typed amount may use: comma, Arabic comma, Arabic thousands separator,
// apostrophe (Swiss style) and any white space, the no-break space included.
const GROUPED_WHOLE = /^\d{1,3}(?:[,\u060C\u066C'\s]\d{3})+$/;
const GROUP_SEPARATORS = /[,\u060C\u066C'\s]/g;
const DECIMAL_COMMA = /^([^,.]*),(\d{1,2})$/;
const DIGITS_ONLY = /^\d*$/;

const INVALID: ParsedAmount = { amount: null, problem: "invalid" };

/**
 * Reads an amount as a user types it: Latin, Arabic-Indic or Persian digits, grouped or not, with a
 * "." or U+066B point, or a decimal comma followed by one or two digits. Typed amounts are never
 * negative, and more than two decimals is refused rather than rounded.
 */
export function parseAmount(text: unknown): ParsedAmount {
  if (typeof text !== "string") return INVALID;
  let t = toLatinDigits(text).trim().replaceAll(ARABIC_DECIMAL_SEPARATOR, ".");
  // 12,5 is twelve and a half; 1,250 is one thousand two hundred and fifty.
  t = t.replace(DECIMAL_COMMA, "$1.$2");
  const parts = t.split(".");
  if (parts.length > 2) return INVALID;
  const whole = parts[0] ?? "";
  const fraction = parts[1] ?? "";
  if (!DIGITS_ONLY.test(whole) && !GROUPED_WHOLE.test(whole)) return INVALID;
  if (!DIGITS_ONLY.test(fraction)) return INVALID;
  if (whole === "" && fraction === "") return INVALID;
  if (fraction.length > STANDARD_DECIMALS) return { amount: null, problem: "decimals" };
  const plain = whole.replace(GROUP_SEPARATORS, "");
  const amount = normaliseAmount(fraction === "" ? plain : `${plain}.${fraction}`, STANDARD_DECIMALS);
  return amount === null ? INVALID : { amount, problem: null };
}

/** The amount of a typed text, or null. */
export function amountFromText(text: unknown): string | null {
  return parseAmount(text).amount;
}

/** The characters of a separator style; "auto" (or empty) follows the digits. */
export function resolveSeparators(style: SeparatorStyle | "" | undefined | null, digits: DigitSet): Separators {
  const resolved = !style || style === "auto" ? (digits === "arabic" ? "arabic" : "western") : style;
  switch (resolved) {
    case "arabic":
      return { style: "arabic", group: ARABIC_THOUSANDS_SEPARATOR, point: ARABIC_DECIMAL_SEPARATOR };
    case "space":
      return { style: "space", group: NO_BREAK_SPACE, point: digits === "arabic" ? ARABIC_DECIMAL_SEPARATOR : "." };
    default:
      return { style: "western", group: ",", point: "." };
  }
}

/**
 * Display text of an amount with the given decimals, grouping, separators and digits; the empty
 * text when the amount cannot be read. The minus is always the ASCII hyphen-minus.
 */
/** An amount as lists and dialogs write it: two decimals, grouped, Latin digits; empty when unreadable. */
export function formatAmountText(amount: string | null | undefined): string {
  return formatNumber(amount, { decimals: 2, grouping: true, digits: "latin" });
}

export function formatNumber(amount: unknown, options: FormatNumberOptions = {}): string {
  const decimals = options.decimals ?? STANDARD_DECIMALS;
  const digits: DigitSet = options.digits === "arabic" ? "arabic" : "latin";
  const minor = toMinorUnits(amount, decimals);
  if (minor === null) return "";
  const text = fromMinorUnits(minor, decimals);
  const negative = text.startsWith("-");
  const [wholeText = "", fraction = ""] = (negative ? text.slice(1) : text).split(".");
  const { group, point } = resolveSeparators(options.separators, digits);
  const whole = options.grouping ? groupThousands(wholeText, group) : wholeText;
  const joined = (negative ? "-" : "") + whole + (decimals > 0 ? point + fraction : "");
  return digits === "arabic" ? toArabicDigits(joined) : joined;
}

function groupThousands(whole: string, separator: string): string {
  const head = whole.length % 3 || 3;
  const groups = [whole.slice(0, head)];
  for (let i = head; i < whole.length; i += 3) groups.push(whole.slice(i, i + 3));
  return groups.join(separator);
}

export interface AmountSamples {
  latin: string;
  arabicIndic: string;
}

/** The amount in both digit sets with two decimals, grouping and "auto" separators. */
export function amountSamples(amount: unknown = "250000.00"): AmountSamples {
  const options = { decimals: 2, grouping: true, separators: "auto" } as const;
  return {
    latin: formatNumber(amount, { ...options, digits: "latin" }),
    arabicIndic: formatNumber(amount, { ...options, digits: "arabic" }),
  };
}
