import { toMinorUnits } from "../money";
import { arabicAmount } from "./arabic";
import { currencyWords, isWordsCurrency, type WordsCurrencyCode } from "./currencies";
import { englishAmount } from "./english";
import { effectiveWordsStyle, type WordsLanguage, type WordsStyle } from "./style";

export { englishNumber, NBSP } from "./english";
export { currencyWords, isWordsCurrency } from "./currencies";
export type { WordsCurrencyCode, CurrencyWords } from "./currencies";
export { defaultWordsStyles, effectiveWordsStyle, FRACTION_STYLES } from "./style";
export type { FractionStyle, WordsLanguage, WordsStyle } from "./style";

export interface AmountToWordsOptions {
  lang: WordsLanguage;
  currency: WordsCurrencyCode;
  style?: Partial<WordsStyle> | null;
}

/** Largest whole part that can be written: 999,999,999,999 (minor units below 10^14). */
const MINOR_LIMIT = 100_000_000_000_000n;

function shownAsJson(value: unknown): string {
  if (typeof value === "string") return JSON.stringify(value);
  if (typeof value === "bigint") return value.toString();
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/**
 * The amount written out in words for a cheque. Throws a RangeError carrying the user-facing
 * reason for every amount, language, currency or style it cannot write; printing callers catch it
 * and print nothing.
 */
export function amountToWords(amount: string | number, options: AmountToWordsOptions): string {
  const { lang, currency } = options;
  if (lang !== "en" && lang !== "ar") throw new RangeError("Unknown language: " + String(lang));
  if (!isWordsCurrency(currency)) throw new RangeError("Unknown currency: " + String(currency));
  const style = effectiveWordsStyle(lang, options.style);

  const minor = typeof amount === "string" || typeof amount === "number" ? toMinorUnits(amount, 2) : null;
  if (minor === null) throw new RangeError("Amount is not a plain decimal number: " + shownAsJson(amount));
  // The sign is read after rounding: "-0.00" and "-0.004" are zero, not negative.
  if (minor < 0n) throw new RangeError("Amount must not be negative: " + shownAsJson(amount));
  if (minor >= MINOR_LIMIT) throw new RangeError("Amount is too large (max 999,999,999,999.99): " + String(amount));

  const whole = Number(minor / 100n);
  const fraction = Number(minor % 100n);
  const words = currencyWords[currency];
  return lang === "en" ? englishAmount(whole, fraction, words.en, style) : arabicAmount(whole, fraction, words.ar, style);
}
