/**
 * Digit sets and the conversions between them. Latin and Arabic-Indic digits are both read and
 * written; Persian (Extended Arabic-Indic) digits are read only, as users on Persian keyboards type
 * them for Arabic-Indic.
 */

/** How a field writes its digits; "auto" and "typed" are resolved by the field language rules. */
export type DigitStyle = "latin" | "arabic" | "auto" | "typed";

/** A resolved digit set: what actually ends up on paper. */
export type DigitSet = "latin" | "arabic";

export const ARABIC_INDIC_DIGITS = "٠١٢٣٤٥٦٧٨٩";
export const PERSIAN_DIGITS = "۰۱۲۳۴۵۶۷۸۹";

/** U+066B ARABIC DECIMAL SEPARATOR. */
export const ARABIC_DECIMAL_SEPARATOR = "\u066B";
/** U+066C ARABIC THOUSANDS SEPARATOR. */
export const ARABIC_THOUSANDS_SEPARATOR = "\u066C";

const EASTERN_DIGIT = /[\u0660-\u0669\u06F0-\u06F9]/g;
const LATIN_DIGIT = /[0-9]/g;

/** Every Arabic-Indic or Persian digit becomes the Latin digit of the same value. */
export function toLatinDigits(text: string): string {
  return text.replace(EASTERN_DIGIT, (ch) => {
    const code = ch.charCodeAt(0);
    const zero = code >= 0x06f0 ? 0x06f0 : 0x0660;
    return String.fromCharCode(0x30 + code - zero);
  });
}

/** Every Latin digit becomes Arabic-Indic; with `alsoPoint` every "." becomes U+066B as well. */
export function toArabicDigits(text: string, alsoPoint = false): string {
  const digits = text.replace(LATIN_DIGIT, (ch) => ARABIC_INDIC_DIGITS[ch.charCodeAt(0) - 0x30] ?? ch);
  return alsoPoint ? digits.replaceAll(".", ARABIC_DECIMAL_SEPARATOR) : digits;
}

/** Latin digits and a "." point, for number readers that know only those. */
export function toLatinNumberText(text: string): string {
  return toLatinDigits(text).replaceAll(ARABIC_DECIMAL_SEPARATOR, ".");
}

/** Writes the digits of `text` in the given style; only "arabic" gives Arabic-Indic digits. */
export function applyDigits(text: string, style: DigitStyle | DigitSet | (string & {})): string {
  if (text === "") return text;
  return style === "arabic" ? toArabicDigits(text) : toLatinDigits(text);
}
