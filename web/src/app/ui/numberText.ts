// Numbers as people type them into the program's numeric fields: Latin, Arabic-Indic or Persian
// digits, Arabic or Western separators, and the typographic minus sign.
import { ARABIC_DECIMAL_SEPARATOR, ARABIC_THOUSANDS_SEPARATOR, toLatinDigits } from "../model/digits";

// Spaces of every kind (the no-break and narrow no-break spaces included) and U+066C only ever
// group digits, so they go wherever they stand.
const ALWAYS_GROUPING = new RegExp(`[\\s\\u00A0\\u202F${ARABIC_THOUSANDS_SEPARATOR}]`, "g");
const MINUS_SIGN = /\u2212/g;
const COMMAS = /[,\u060C]/g;
const HAS_COMMA = /[,\u060C]/;
/** "1,250" and "-12,345,678.5": a 1-3 digit head, then groups of exactly three digits. */
const COMMA_GROUPED = /^-?\d{1,3}(?:[,\u060C]\d{3})+(?:\.\d*)?$/;
/** "1,5" and "12,75": one comma before one or two final digits, and no point anywhere. */
const DECIMAL_COMMA = /^(-?\d*)[,\u060C](\d{1,2})$/;

/**
 * Latin digits, "." for the point and "-" for the minus, with the group separators taken out.
 * A comma (or the Arabic comma) groups only between a head of one to three digits and groups of
 * exactly three; a single comma before one or two final digits, with no point, is the decimal
 * point (as amounts read it). Any other comma is left in place, so the text does not read as a
 * number: "1,5" must never become 15.
 */
export function normalizeDigits(text: string): string {
  const plain = toLatinDigits(text)
    .replaceAll(ARABIC_DECIMAL_SEPARATOR, ".")
    .replace(MINUS_SIGN, "-")
    .replace(ALWAYS_GROUPING, "");
  if (!HAS_COMMA.test(plain)) return plain;
  if (COMMA_GROUPED.test(plain)) return plain.replace(COMMAS, "");
  return plain.replace(DECIMAL_COMMA, "$1.$2");
}

const NUMBER_TEXT = /^-?(?:\d+\.?\d*|\.\d+)$/;

/**
 * The number a typed text stands for: null for an empty text, `undefined` for a text that is not
 * a number (an optional "-", digits, an optional "." and digits, with at least one digit).
 */
export function parseNumberText(text: string): number | null | undefined {
  const normal = normalizeDigits(text);
  if (normal === "") return null;
  if (!NUMBER_TEXT.test(normal)) return undefined;
  const value = Number(normal);
  return Number.isFinite(value) ? zeroless(value) : undefined;
}

/** −0 reads and shows as 0. */
function zeroless(value: number): number {
  return value === 0 ? 0 : value;
}

/**
 * The plain decimal text of a finite number: its shortest form, with an exponent written out
 * ("1e-7" → "0.0000001"), so the digits are exactly the ones the number shows.
 */
function decimalText(value: number): string {
  const text = String(value);
  const match = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/i.exec(text);
  if (!match) return text;
  const [, sign, head, tail = "", exponentText] = match;
  const digits = head! + tail;
  const exponent = Number(exponentText);
  if (exponent < 0) return `${sign}0.${"0".repeat(-exponent - 1)}${digits}`;
  const pointAt = 1 + exponent;
  if (digits.length <= pointAt) return sign + digits.padEnd(pointAt, "0");
  return `${sign}${digits.slice(0, pointAt)}.${digits.slice(pointAt)}`;
}

/** How many decimals the number's plain text has (0.1 → 1, 1.25 → 2, 3 → 0). */
export function decimalsOf(value: number): number {
  const text = decimalText(value);
  const point = text.indexOf(".");
  return point < 0 ? 0 : text.length - point - 1;
}

/**
 * `value` rounded to `decimals` places on its decimal text, halves towards positive infinity:
 * 1.005 → 1.01 and −1.005 → −1 at 2 places (binary arithmetic would give 1.00 for the first).
 */
export function roundDecimal(value: number, decimals: number): number {
  if (!Number.isFinite(value)) return value;
  const places = Math.max(0, Math.min(20, Math.trunc(decimals)));
  const text = decimalText(value);
  const negative = text.startsWith("-");
  const [whole = "0", fraction = ""] = (negative ? text.slice(1) : text).split(".");
  const kept = BigInt(whole + fraction.slice(0, places).padEnd(places, "0"));
  const rest = fraction.slice(places);
  const half = rest.startsWith("5") && /^5?0*$/.test(rest);
  const above = rest !== "" && (rest[0]! > "5" || (rest[0] === "5" && !half));
  // Towards +∞: a positive half goes up in magnitude, a negative half goes down in magnitude.
  const up = above || (half && !negative);
  const magnitude = up ? kept + 1n : kept;
  const digits = magnitude.toString().padStart(places + 1, "0");
  const shown = places === 0 ? digits : `${digits.slice(0, -places)}.${digits.slice(-places)}`;
  return zeroless(Number(negative ? `-${shown}` : shown));
}

/** The text a numeric field shows: empty for null, exactly `precision` decimals when given. */
export function formatNumberText(value: number | null, precision?: number): string {
  if (value === null || !Number.isFinite(value)) return "";
  if (precision === undefined) return decimalText(zeroless(value));
  const places = Math.max(0, Math.min(20, Math.trunc(precision)));
  const text = decimalText(roundDecimal(value, places));
  const [whole, fraction = ""] = text.split(".");
  return places === 0 ? whole! : `${whole}.${fraction.padEnd(places, "0")}`;
}

/** `value` kept within the bounds given; the lower bound wins when the upper one lies below it. */
export function clampNumber(value: number, min?: number, max?: number): number {
  let result = value;
  if (max !== undefined && result > max) result = max;
  if (min !== undefined && result < min) result = min;
  return result;
}
