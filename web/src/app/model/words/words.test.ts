import { describe, expect, it } from "vitest";
import { amountToWords, englishNumber, type AmountToWordsOptions, type WordsStyle } from "./index";

// "·" stands for the no-break space between a number and its unit.
const nb = (text: string) => text.replaceAll("·", "\u00A0");

type Row = [amount: string | number, lang: "en" | "ar", currency: AmountToWordsOptions["currency"], style: Partial<WordsStyle>, expected: string];

const noOnly = { only: false };

const rows: Row[] = [
  // 1,002,001.50 EGP in every style
  ["1002001.50", "en", "EGP", {}, "One million two thousand one·pounds and 50·piastres only"],
  ["1002001.50", "en", "EGP", { useAnd: true, qualifier: true }, "One million two thousand and one·Egyptian pounds and 50·piastres only"],
  ["1002001.50", "en", "EGP", { titleCase: true, fraction: "words" }, "One Million Two Thousand One·Pounds And Fifty·Piastres Only"],
  ["1002001.50", "en", "EGP", { fraction: "numeric", only: false }, "One million two thousand one·pounds and 50/100"],
  ["1002001.50", "ar", "EGP", {}, "فقط مليون وألفان وواحد·جنيه وخمسون·قرشاً لا غير"],
  ["1002001.50", "ar", "EGP", { qualifier: true, fraction: "digits" }, "فقط مليون وألفان وواحد·جنيه مصري و 50·قرشاً لا غير"],
  ["1002001.50", "ar", "EGP", { fraction: "numeric", only: false }, "مليون وألفان وواحد·جنيه و 50/100"],
  // Arabic counts of the main unit
  ["0", "ar", "EGP", noOnly, "صفر·جنيه"],
  ["1", "ar", "EGP", noOnly, "جنيه·واحد"],
  ["2", "ar", "EGP", noOnly, "جنيهان"],
  ["3", "ar", "EGP", noOnly, "ثلاثة·جنيهات"],
  ["11", "ar", "EGP", noOnly, "أحد عشر·جنيهاً"],
  ["21", "ar", "EGP", noOnly, "واحد وعشرون·جنيهاً"],
  ["100", "ar", "EGP", noOnly, "مائة·جنيه"],
  ["102", "ar", "EGP", noOnly, "مائة واثنان·جنيه"],
  ["200", "ar", "EGP", noOnly, "مائتا·جنيه"],
  ["250", "ar", "EGP", noOnly, "مائتان وخمسون·جنيهاً"],
  ["1000", "ar", "EGP", noOnly, "ألف·جنيه"],
  ["2000", "ar", "EGP", noOnly, "ألفا·جنيه"],
  ["2500", "ar", "EGP", noOnly, "ألفان وخمسمائة·جنيه"],
  ["3000", "ar", "EGP", noOnly, "ثلاثة آلاف·جنيه"],
  ["11000", "ar", "EGP", noOnly, "أحد عشر ألف·جنيه"],
  ["11001", "ar", "EGP", noOnly, "أحد عشر ألفاً وواحد·جنيه"],
  ["200000", "ar", "EGP", noOnly, "مائتا ألف·جنيه"],
  ["2000000", "ar", "EGP", noOnly, "مليونا·جنيه"],
  ["2000001", "ar", "EGP", noOnly, "مليونان وواحد·جنيه"],
  ["3000000", "ar", "EGP", noOnly, "ثلاثة ملايين·جنيه"],
  ["999999999999", "ar", "EGP", noOnly,
    "تسعمائة وتسعة وتسعون ملياراً وتسعمائة وتسعة وتسعون مليوناً وتسعمائة وتسعة وتسعون ألفاً وتسعمائة وتسعة وتسعون·جنيهاً"],
  // A feminine minor unit counted in words
  ["0.01", "ar", "SAR", noOnly, "هللة·واحدة"],
  ["0.02", "ar", "SAR", noOnly, "هللتان"],
  ["0.03", "ar", "SAR", noOnly, "ثلاث·هللات"],
  ["0.11", "ar", "SAR", noOnly, "إحدى عشرة·هللة"],
  ["0.21", "ar", "SAR", noOnly, "إحدى وعشرون·هللة"],
  ["0.99", "ar", "SAR", noOnly, "تسع وتسعون·هللة"],
  ["0.18", "ar", "SAR", noOnly, "ثماني عشرة·هللة"],
  // Zero and fraction-only amounts
  ["0.00", "en", "EGP", {}, "Zero·pounds only"],
  ["0.00", "ar", "EGP", {}, "فقط صفر·جنيه لا غير"],
  ["0.50", "en", "EGP", {}, "50·piastres only"],
  ["0.50", "ar", "EGP", {}, "فقط خمسون·قرشاً لا غير"],
  ["0.50", "en", "EGP", { fraction: "numeric" }, "Zero·pounds and 50/100 only"],
  ["0.05", "en", "EGP", { fraction: "numeric" }, "Zero·pounds and 05/100 only"],
  ["0.01", "en", "USD", { fraction: "words" }, "One·cent only"],
  // "and" under useAnd
  ["1000101", "en", "EGP", { useAnd: true }, "One million one hundred and one·pounds only"],
  ["1000099", "en", "EGP", { useAnd: true }, "One million and ninety nine·pounds only"],
  ["21", "en", "EGP", {}, "Twenty one·pounds only"],
  ["102", "en", "EGP", {}, "One hundred two·pounds only"],
  ["102", "en", "EGP", { useAnd: true }, "One hundred and two·pounds only"],
  ["1", "en", "EGP", {}, "One·pound only"],
  // Every currency, with and without its qualifier
  ["1.01", "en", "GBP", { qualifier: true, titleCase: true }, "One·Pound Sterling And 1·Penny Only"],
  ["2.50", "en", "GBP", {}, "Two·pounds and 50·pence only"],
  ["13", "ar", "GBP", { qualifier: true }, "فقط ثلاثة عشر·جنيهاً إسترلينياً لا غير"],
  ["2.01", "ar", "GBP", noOnly, "جنيهان إسترلينيان وبنس·واحد"],
  ["3.11", "en", "USD", { qualifier: true }, "Three·US dollars and 11·cents only"],
  ["3.11", "ar", "USD", { qualifier: true }, "فقط ثلاثة·دولارات أمريكية وأحد عشر·سنتاً لا غير"],
  ["11.02", "en", "EUR", { qualifier: true }, "Eleven·euros and 2·cents only"],
  ["11.02", "ar", "EUR", { qualifier: true }, "فقط أحد عشر·يورو وسنتان لا غير"],
  ["2.01", "en", "SAR", { qualifier: true }, "Two·Saudi riyals and 1·halala only"],
  ["2.01", "ar", "SAR", { qualifier: true }, "فقط ريالان سعوديان وهللة·واحدة لا غير"],
  ["5.07", "ar", "SAR", { fraction: "digits" }, "فقط خمسة·ريالات و 7·هللات لا غير"],
  ["1.05", "en", "AED", { qualifier: true }, "One·UAE dirham and 5·fils only"],
  ["1.01", "en", "AED", {}, "One·dirham and 1·fils only"],
  ["1.05", "ar", "AED", { qualifier: true }, "فقط درهم إماراتي·واحد وخمسة·فلوس لا غير"],
  ["1000000", "ar", "EGP", { qualifier: true, only: false }, "مليون·جنيه مصري"],
  // Reading the amount: rounding half up, the sign after rounding, numbers
  ["0.995", "en", "EGP", {}, "One·pound only"],
  ["-0.00", "en", "EGP", {}, "Zero·pounds only"],
  ["-0.004", "ar", "EGP", noOnly, "صفر·جنيه"],
  [" 12.5 ", "en", "USD", {}, "Twelve·dollars and 50·cents only"],
  [1250.5, "en", "EGP", {}, "One thousand two hundred fifty·pounds and 50·piastres only"],
  [1e-7, "en", "EGP", {}, "Zero·pounds only"],
  ["999999999999.99", "en", "EGP", {},
    "Nine hundred ninety nine billion nine hundred ninety nine million nine hundred ninety nine thousand nine hundred ninety nine·pounds and 99·piastres only"],
  // Every word of the Arabic tables at least once: each hundred, ten and scale form, both genders
  ["123456789.45", "ar", "EGP", noOnly, "مائة وثلاثة وعشرون مليوناً وأربعمائة وستة وخمسون ألفاً وسبعمائة وتسعة وثمانون·جنيهاً وخمسة وأربعون·قرشاً"],
  ["5000000000.67", "ar", "EGP", noOnly, "خمسة مليارات·جنيه وسبعة وستون·قرشاً"],
  ["1000000000", "ar", "EGP", noOnly, "مليار·جنيه"],
  ["2000000000", "ar", "EGP", noOnly, "مليارا·جنيه"],
  ["2002000000.08", "ar", "EGP", noOnly, "ملياران ومليونا·جنيه وثمانية·قروش"],
  ["11000000", "ar", "EGP", noOnly, "أحد عشر مليون·جنيه"],
  ["11000001", "ar", "EGP", noOnly, "أحد عشر مليوناً وواحد·جنيه"],
  ["368614", "ar", "EGP", noOnly, "ثلاثمائة وثمانية وستون ألفاً وستمائة وأربعة عشر·جنيهاً"],
  ["800017", "ar", "EGP", noOnly, "ثمانمائة ألف وسبعة عشر·جنيهاً"],
  ["20", "ar", "EGP", noOnly, "عشرون·جنيهاً"],
  ["30.10", "ar", "EGP", noOnly, "ثلاثون·جنيهاً وعشرة·قروش"],
  ["12", "ar", "EGP", noOnly, "اثنا عشر·جنيهاً"],
  ["0.22", "ar", "SAR", noOnly, "اثنتان وعشرون·هللة"],
  ["0.34", "ar", "SAR", noOnly, "أربع وثلاثون·هللة"],
  ["0.45", "ar", "SAR", noOnly, "خمس وأربعون·هللة"],
  ["0.56", "ar", "SAR", noOnly, "ست وخمسون·هللة"],
  ["0.67", "ar", "SAR", noOnly, "سبع وستون·هللة"],
  ["0.88", "ar", "SAR", noOnly, "ثماني وثمانون·هللة"],
  ["0.10", "ar", "SAR", noOnly, "عشر·هللات"],
  ["0.12", "ar", "SAR", noOnly, "اثنتا عشرة·هللة"],
  ["0.13", "ar", "SAR", noOnly, "ثلاث عشرة·هللة"],
  // Every form of every currency's units and qualifier: singular, dual, plural, accusative
  ["1.01", "ar", "EGP", { qualifier: true, only: false }, "جنيه مصري·واحد وقرش·واحد"],
  ["2.02", "ar", "EGP", { qualifier: true, only: false }, "جنيهان مصريان وقرشان"],
  ["3.03", "ar", "EGP", { qualifier: true, only: false }, "ثلاثة·جنيهات مصرية وثلاثة·قروش"],
  ["11.11", "ar", "EGP", { qualifier: true, only: false }, "أحد عشر·جنيهاً مصرياً وأحد عشر·قرشاً"],
  ["1.01", "ar", "USD", { qualifier: true, only: false }, "دولار أمريكي·واحد وسنت·واحد"],
  ["2.02", "ar", "USD", { qualifier: true, only: false }, "دولاران أمريكيان وسنتان"],
  ["3.03", "ar", "USD", { qualifier: true, only: false }, "ثلاثة·دولارات أمريكية وثلاثة·سنتات"],
  ["11.11", "ar", "USD", { qualifier: true, only: false }, "أحد عشر·دولاراً أمريكياً وأحد عشر·سنتاً"],
  ["1.01", "ar", "EUR", { qualifier: true, only: false }, "يورو·واحد وسنت·واحد"],
  ["2.02", "ar", "EUR", { qualifier: true, only: false }, "يوروان وسنتان"],
  ["3.03", "ar", "EUR", { qualifier: true, only: false }, "ثلاثة·يورو وثلاثة·سنتات"],
  ["11.11", "ar", "EUR", { qualifier: true, only: false }, "أحد عشر·يورو وأحد عشر·سنتاً"],
  ["1.01", "ar", "SAR", { qualifier: true, only: false }, "ريال سعودي·واحد وهللة·واحدة"],
  ["2.02", "ar", "SAR", { qualifier: true, only: false }, "ريالان سعوديان وهللتان"],
  ["3.03", "ar", "SAR", { qualifier: true, only: false }, "ثلاثة·ريالات سعودية وثلاث·هللات"],
  ["11.11", "ar", "SAR", { qualifier: true, only: false }, "أحد عشر·ريالاً سعودياً وإحدى عشرة·هللة"],
  ["1.01", "ar", "AED", { qualifier: true, only: false }, "درهم إماراتي·واحد وفلس·واحد"],
  ["2.02", "ar", "AED", { qualifier: true, only: false }, "درهمان إماراتيان وفلسان"],
  ["3.03", "ar", "AED", { qualifier: true, only: false }, "ثلاثة·دراهم إماراتية وثلاثة·فلوس"],
  ["11.11", "ar", "AED", { qualifier: true, only: false }, "أحد عشر·درهماً إماراتياً وأحد عشر·فلساً"],
  ["1.01", "ar", "GBP", { qualifier: true, only: false }, "جنيه إسترليني·واحد وبنس·واحد"],
  ["2.02", "ar", "GBP", { qualifier: true, only: false }, "جنيهان إسترلينيان وبنسان"],
  ["3.03", "ar", "GBP", { qualifier: true, only: false }, "ثلاثة·جنيهات إسترلينية وثلاثة·بنسات"],
  ["11.11", "ar", "GBP", { qualifier: true, only: false }, "أحد عشر·جنيهاً إسترلينياً وأحد عشر·بنساً"],
  ["2.05", "en", "SAR", {}, "Two·riyals and 5·halalas only"],
  ["3", "en", "AED", {}, "Three·dirhams only"],
  ["1", "en", "EUR", { qualifier: true }, "One·euro only"],
  ["1", "en", "USD", { qualifier: true }, "One·US dollar only"],
  // A partial style keeps the language's defaults for the keys it does not give
  ["1.50", "ar", "EGP", { only: false }, "جنيه·واحد وخمسون·قرشاً"],
  ["1.50", "en", "EGP", { only: undefined }, "One·pound and 50·piastres only"],
];

const errors: [amount: unknown, options: Record<string, unknown>, message: string][] = [
  ["1", { lang: "fr" }, "Unknown language: fr"],
  ["1", { currency: "JPY" }, "Unknown currency: JPY"],
  ["1", { currency: "toString" }, "Unknown currency: toString"],
  ["1", { currency: "__proto__" }, "Unknown currency: __proto__"],
  ["1", { style: { fraction: "roman" } }, 'Invalid words style: {"fraction":"roman"}'],
  ["1", { style: { useAnd: "yes" } }, 'Invalid words style: {"useAnd":"yes"}'],
  ["1", { style: { only: null } }, 'Invalid words style: {"only":null}'],
  ["-1", {}, 'Amount must not be negative: "-1"'],
  [" -0.01", {}, 'Amount must not be negative: " -0.01"'],
  ["-0.005", {}, 'Amount must not be negative: "-0.005"'],
  [-5, {}, "Amount must not be negative: -5"],
  ["1e3", {}, 'Amount is not a plain decimal number: "1e3"'],
  ["abc", {}, 'Amount is not a plain decimal number: "abc"'],
  ["", {}, 'Amount is not a plain decimal number: ""'],
  ["1,000", {}, 'Amount is not a plain decimal number: "1,000"'],
  ["١٢", {}, 'Amount is not a plain decimal number: "١٢"'],
  [Number.NaN, {}, "Amount is not a plain decimal number: null"],
  ["1000000000000", {}, "Amount is too large (max 999,999,999,999.99): 1000000000000"],
  ["999999999999.995", {}, "Amount is too large (max 999,999,999,999.99): 999999999999.995"],
  [1e12, { lang: "ar" }, "Amount is too large (max 999,999,999,999.99): 1000000000000"],
];

describe("amountToWords", () => {
  it.each(rows)("%s %s %s %j", (amount, lang, currency, style, expected) => {
    expect(amountToWords(amount, { lang, currency, style })).toBe(nb(expected));
  });

  it.each(errors)("refuses %j with %j", (amount, options, message) => {
    const call = () => amountToWords(amount as string, { lang: "en", currency: "EGP", ...options } as unknown as AmountToWordsOptions);
    expect(call).toThrow(RangeError);
    expect(call).toThrow(message);
  });

  it("ignores keys of a stored style that are not style keys, __proto__ included", () => {
    const style = JSON.parse('{"__proto__": {"only": false}, "toString": 1, "fraction": "words"}');
    expect(amountToWords("1.50", { lang: "en", currency: "EGP", style })).toBe(nb("One·pound and fifty·piastres only"));
  });
});

describe("englishNumber", () => {
  it.each([
    [0, false, "zero"],
    [15, false, "fifteen"],
    [90, false, "ninety"],
    [100, true, "one hundred"],
    [1000, true, "one thousand"],
    [1_000_005, true, "one million and five"],
    [2_000_300_000, true, "two billion three hundred thousand"],
    [999_999_999_999, false, "nine hundred ninety nine billion nine hundred ninety nine million nine hundred ninety nine thousand nine hundred ninety nine"],
  ])("%d (useAnd %s)", (n, useAnd, expected) => {
    expect(englishNumber(n, useAnd)).toBe(expected);
  });

  it.each([-1, 1.5, 1e12, Number.NaN, Number.POSITIVE_INFINITY, 2 ** 53])("refuses %d", (n) => {
    expect(() => englishNumber(n, false)).toThrow(new RangeError("englishNumber needs a whole number 0..999999999999: " + String(n)));
  });
});

