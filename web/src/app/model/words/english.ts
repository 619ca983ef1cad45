import type { EnglishCurrencyWords, EnglishUnit } from "./currencies";
import type { WordsStyle } from "./style";

export const NBSP = "\u00A0";

const ONES = [
  "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
] as const;
const TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"] as const;
const SCALES = [
  { value: 1_000_000_000, word: "billion" },
  { value: 1_000_000, word: "million" },
  { value: 1_000, word: "thousand" },
] as const;

export const MAX_WHOLE = 999_999_999_999;

function below100(n: number): string {
  if (n < 20) return ONES[n]!;
  const units = n % 10;
  const tens = TENS[Math.floor(n / 10)]!;
  return units === 0 ? tens : tens + " " + ONES[units]!;
}

function below1000(n: number, useAnd: boolean): string {
  const hundreds = Math.floor(n / 100);
  const rest = n % 100;
  if (hundreds === 0) return below100(rest);
  const head = ONES[hundreds]! + " hundred";
  if (rest === 0) return head;
  return head + (useAnd ? " and " : " ") + below100(rest);
}

/** English words for a whole number 0 to 999,999,999,999, without hyphens ("twenty one"). */
export function englishNumber(n: number, useAnd: boolean): string {
  if (typeof n !== "number" || !Number.isSafeInteger(n) || n < 0 || n > MAX_WHOLE) {
    throw new RangeError("englishNumber needs a whole number 0..999999999999: " + String(n));
  }
  if (n === 0) return "zero";
  const groups: string[] = [];
  let rest = n;
  for (const scale of SCALES) {
    const count = Math.floor(rest / scale.value);
    rest %= scale.value;
    if (count > 0) groups.push(below1000(count, useAnd) + " " + scale.word);
  }
  if (rest === 0) return groups.join(" ");
  if (useAnd && groups.length > 0 && rest < 100) return groups.join(" ") + " and " + below100(rest);
  groups.push(below1000(rest, useAnd));
  return groups.join(" ");
}

function unitWord(unit: EnglishUnit, count: number): string {
  return count === 1 ? unit.singular : unit.plural;
}

function mainUnit(words: EnglishCurrencyWords, whole: number, qualifier: boolean): string {
  const unit = unitWord(words.main, whole);
  if (!qualifier || words.qualifier === null) return unit;
  return words.qualifier.place === "before" ? words.qualifier.text + " " + unit : unit + " " + words.qualifier.text;
}

function fractionPart(words: EnglishCurrencyWords, fraction: number, style: WordsStyle): string {
  switch (style.fraction) {
    case "words":
      return englishNumber(fraction, style.useAnd) + NBSP + unitWord(words.minor, fraction);
    case "digits":
      return String(fraction) + NBSP + unitWord(words.minor, fraction);
    case "numeric":
      return String(fraction).padStart(2, "0") + "/100";
  }
}

function capitalise(text: string, titleCase: boolean): string {
  if (titleCase) return text.replace(/(^|[ \u00A0])(\p{Ll})/gu, (_, gap: string, letter: string) => gap + letter.toUpperCase());
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** The English text of an amount already split into its whole part and its minor units (0..99). */
export function englishAmount(whole: number, fraction: number, words: EnglishCurrencyWords, style: WordsStyle): string {
  const main = englishNumber(whole, style.useAnd) + NBSP + mainUnit(words, whole, style.qualifier);
  let text: string;
  if (fraction === 0) text = main;
  else if (whole === 0 && style.fraction !== "numeric") text = fractionPart(words, fraction, style);
  else text = main + " and " + fractionPart(words, fraction, style);
  if (style.only) text += " only";
  return capitalise(text, style.titleCase);
}
