// Bank names as lookups compare them: spelling variants of Arabic letters, diacritics, digits of
// either script, case and punctuation do not count.

const ARABIC_INDIC_ZERO = 0x0660;
const PERSIAN_ZERO = 0x06f0;

function latinDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (digit) => {
    const code = digit.charCodeAt(0);
    return String(code - (code >= PERSIAN_ZERO ? PERSIAN_ZERO : ARABIC_INDIC_ZERO));
  });
}

export function normaliseBankText(text: string): string {
  return latinDigits(text)
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .replace(/\u0640/g, "")
    .replace(/\u0671/g, "\u0627")
    .replace(/\u0649/g, "\u064a")
    .replace(/\u0629/g, "\u0647")
    .toLowerCase()
    .replace(/[^\p{L}\p{Nd}]+/gu, " ")
    .trim();
}

const ARTICLE = "\u0627\u0644";

/** A word without the Arabic article, when it begins with it and is longer than 3 letters. */
export function withoutArticle(word: string): string {
  return word.startsWith(ARTICLE) && [...word].length > 3 ? word.slice(ARTICLE.length) : word;
}
