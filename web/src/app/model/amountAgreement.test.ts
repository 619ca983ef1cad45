import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { currencyCodes, type WordsSettings } from "./cheque";
import { composeFieldText } from "./compose";
import { toLatinDigits } from "./digits";
import { newField } from "./fields";
import { resolveDigits } from "./language";
import { fromMinorUnits, resolveSeparators } from "./money";
import type { CurrencyCode, Field } from "./template";
import { amountToWords, currencyWords, defaultWordsStyles, type WordsStyle } from "./words";

// The figures and the words printed on one cheque must state the same amount. Both fields are
// composed from the same values; the figures are read back to minor units, the English words are
// read back by a reader that knows only the number words, and the words of either language must
// be exactly the words of the amount the figures show.

const NBSP = "\u00A0";
const SMALL = [
  "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
  "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
];
const TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];
const SCALES: Record<string, number> = { thousand: 1e3, million: 1e6, billion: 1e9 };

/** Whole number of English number words ("one hundred and five thousand …"), or NaN. */
function readEnglishNumber(text: string): number {
  if (/^\d+$/.test(text)) return Number(text);
  let total = 0;
  let group = 0;
  for (const word of text.split(" ")) {
    if (word === "and") continue;
    const small = SMALL.indexOf(word);
    const tens = TENS.indexOf(word);
    if (small >= 0) group += small;
    else if (tens >= 2) group += tens * 10;
    else if (word === "hundred") group *= 100;
    else if (Object.hasOwn(SCALES, word)) {
      total += group * (SCALES[word] as number);
      group = 0;
    } else return Number.NaN;
  }
  return total + group;
}

/** Minor units stated by English amount words of the given currency, or NaN. */
function readEnglishAmount(text: string, currency: CurrencyCode): number {
  const { main, minor, qualifier } = currencyWords[currency].en;
  const body = text.toLowerCase().replace(/ only$/, "");
  const units = (unit: { singular: string; plural: string }, withQualifier: boolean) => {
    const plain = [unit.singular, unit.plural];
    if (!withQualifier || !qualifier) return plain;
    const q = qualifier.text.toLowerCase();
    return [...plain, ...plain.map((u) => (qualifier.place === "before" ? `${q} ${u}` : `${u} ${q}`))];
  };
  const mainUnits = units(main, true);
  const minorUnits = units(minor, false);
  const first = body.indexOf(NBSP);
  if (first < 0) return Number.NaN;
  const count = readEnglishNumber(body.slice(0, first));
  const rest = body.slice(first + 1);
  if (minorUnits.includes(rest)) return count;
  const unit = mainUnits.find((u) => rest === u || rest.startsWith(`${u} and `));
  if (unit === undefined) return Number.NaN;
  if (rest === unit) return count * 100;
  const fraction = rest.slice(unit.length + " and ".length);
  const numeric = /^(\d\d)\/100$/.exec(fraction);
  if (numeric) return count * 100 + Number(numeric[1]);
  const cut = fraction.lastIndexOf(NBSP);
  if (cut < 0 || !minorUnits.includes(fraction.slice(cut + 1))) return Number.NaN;
  return count * 100 + readEnglishNumber(fraction.slice(0, cut));
}

/** Minor units shown by the figures (any digits and group separator, 0 to 3 decimals). */
function readFigures(text: string, point: string): bigint {
  const [whole = "", fraction = "", ...more] = toLatinDigits(text).split(point);
  const digits = whole.replace(/[^0-9]/g, "");
  if (more.length > 0 || digits === "" || !/^\d{0,3}$/.test(fraction)) return -1n;
  const thousandths = BigInt(digits) * 1000n + BigInt(fraction.padEnd(3, "0"));
  return thousandths % 10n === 0n ? thousandths / 10n : -1n;
}

const styleArb: fc.Arbitrary<WordsStyle> = fc.record({
  useAnd: fc.boolean(),
  titleCase: fc.boolean(),
  only: fc.boolean(),
  fraction: fc.constantFrom("digits", "words", "numeric"),
  qualifier: fc.boolean(),
});

describe("the amount in figures and in words agree", () => {
  it("for any amount up to 999,999,999,999.99, currency, language, style and number format", () => {
    fc.assert(
      fc.property(
        fc.bigInt({ min: 0n, max: 99_999_999_999_999n }),
        fc.constantFrom(...currencyCodes),
        fc.constantFrom("en" as const, "ar" as const),
        styleArb,
        fc.record({
          decimals: fc.integer({ min: 0, max: 3 }),
          grouping: fc.boolean(),
          separators: fc.constantFrom("auto" as const, "western" as const, "arabic" as const, "space" as const),
          digits: fc.constantFrom("auto" as const, "latin" as const, "arabic" as const),
        }),
        (minor, currency, lang, style, format) => {
          const amount = fromMinorUnits(minor);
          const figuresField: Field = newField("amount_number", {
            id: "fig",
            lang,
            patch: {
              digits: format.digits,
              number: { decimals: format.decimals, grouping: format.grouping, separators: format.separators },
            },
          });
          const wordsField: Field = newField("amount_words", {
            id: "words",
            lang,
            patch: { digits: format.digits, words: { currency, style } },
          });
          const settings: WordsSettings = {
            defaultCurrency: "EGP",
            wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
          };
          const values = { payee: "", amount, date: "", fields: {}, overrides: {}, instalment: null };

          const figures = composeFieldText(figuresField, values, settings);
          const { point } = resolveSeparators(format.separators, resolveDigits(format.digits, lang));
          const shown = readFigures(figures, point);
          expect(shown, figures).toBe(minor);

          // Digits inside the words (a fraction in figures) follow the field; compared in Latin.
          const words = toLatinDigits(composeFieldText(wordsField, values, settings));
          expect(words).toBe(amountToWords(fromMinorUnits(shown), { lang, currency, style }));
          if (lang === "en") expect(readEnglishAmount(words, currency), words).toBe(Number(minor));
        },
      ),
      { numRuns: 3000 },
    );
  });
});
