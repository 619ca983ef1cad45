// The amount-in-words preview: one fixed amount written with the user's default currency and style.
import { amountToWords, type WordsLanguage, type WordsStyle } from "../../app/model/words";
import type { CurrencyCode } from "../../app/model/template";

export const PREVIEW_AMOUNT = "666666.67";
export const PREVIEW_AMOUNT_SHOWN = "666,666.67";

/**
 * The preview line of one language. The words keep no-break spaces so a printed line never breaks
 * inside "50 piastres"; the preview wraps freely instead. An amount the settings cannot write shows
 * an empty line.
 */
export function previewWords(lang: WordsLanguage, currency: CurrencyCode, style: WordsStyle): string {
  try {
    return amountToWords(PREVIEW_AMOUNT, { lang, currency, style }).replace(/\u00A0/g, " ");
  } catch {
    return "";
  }
}
