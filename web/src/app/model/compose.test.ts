import { describe, expect, it } from "vitest";
import { BIDI_MARKS, MARK_PLACEHOLDERS } from "./bidi";
import { emptyChequeValues, type ChequeValues, type WordsSettings } from "./cheque";
import {
  composeForFitting,
  composeFieldText,
  expandFormula,
  fieldDate,
  formatFieldAmount,
  sampleDateText,
  textById,
  wordsForField,
} from "./compose";
import { newField } from "./fields";
import { defaultWordsStyles } from "./words";
import type { Field, FieldType } from "./template";

const { lrm: LRM, lri: LRI, pdi: PDI } = BIDI_MARKS;
const NB = "\u00A0";

const settings: WordsSettings = {
  defaultCurrency: "EGP",
  wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
};

function field(type: FieldType, patch: Partial<Field> = {}, lang?: "ar" | "en"): Field {
  return newField(type, { id: patch.id ?? `${type}_f1`, ...(lang ? { lang } : {}), patch });
}

function values(patch: Partial<ChequeValues> = {}): ChequeValues {
  return { ...emptyChequeValues(), amount: "1250.50", date: "2026-09-05", ...patch };
}

const formula = (expr: string, patch: Partial<Field> = {}, lang: "ar" | "en" = "en") =>
  field("text", { source: { kind: "formula", expr }, ...patch }, lang);

const instalment = formula("Instalment {n} of {N}");

describe("composeFieldText", () => {
  it.each<[string, Field, ChequeValues, string]>([
    ["an empty payee prints no prefix either", field("payee", { prefix: "Pay " }), values(), ""],
    ["a payee is trimmed inside its prefix and suffix", field("payee", { prefix: "Pay ", suffix: " only" }), values({ payee: "  Ahmed Ali " }), "Pay Ahmed Ali only"],
    ["a payee of spaces prints nothing", field("payee", { prefix: "Pay " }), values({ payee: "   " }), ""],
    ["a fixed payee ignores the cheque's", field("payee", { source: { kind: "fixed", value: "Cash" } }, "en"), values({ payee: "Ahmed" }), "Cash"],
    ["an override prints as given with the field's digits", field("amount_words", { digits: "arabic" }), values({ overrides: { amount_words_f1: "ألف و 250 جنيهاً" } }), "ألف و ٢٥٠ جنيهاً"],
    ["an empty override prints nothing", field("amount_words"), values({ overrides: { amount_words_f1: "" } }), ""],
    ["a typed-digits override keeps its digits", field("amount_words", { digits: "typed" }), values({ overrides: { amount_words_f1: "12 ١٣" } }), "12 ١٣"],
    ["words that cannot be written print nothing", field("amount_words"), values({ amount: "1000000000000" }), ""],
    ["words of the amount", field("amount_words", {}, "en"), values({ amount: "2" }), `Two${NB}pounds only`],
    ["words in the field's own currency", field("amount_words", { words: { currency: "USD", style: null } }, "en"), values({ amount: "1" }), `One${NB}dollar only`],
    ["an instalment formula without an instalment prints nothing", instalment, values(), ""],
    ["an instalment formula with one", instalment, values({ instalment: { n: 3, total: 12 } }), "Instalment 3 of 12"],
    ["an instalment formula with Arabic digits", formula("Instalment {n} of {N}", { digits: "arabic" }), values({ instalment: { n: 3, total: 12 } }), "Instalment ٣ of ١٢"],
    ["a field placeholder with no value prints nothing", formula("Ref {field:missing}"), values(), ""],
    ["a field placeholder with a value", formula("Ref {field:ref_1}"), values({ fields: { ref_1: "A-7" } }), "Ref A-7"],
    ["an unknown name in braces prints itself", formula("{x} and {field:}"), values(), "{x} and {field:}"],
    ["a formula without placeholders prints its text", formula("  Cheque  "), values(), "Cheque"],
    ["a typed value is trimmed", field("text", { prefix: "[", suffix: "]" }), values({ fields: { text_f1: "  note  " } }), "[note]"],
    ["a typed value of spaces prints nothing", field("text", { prefix: "[" }), values({ fields: { text_f1: "  " } }), ""],
    ["an Arabic fixed text prints its Arabic variant", field("fixed_text", { source: { kind: "fixed", value: "Cash", valueAr: "نقداً" } }), values(), "نقداً"],
    ["an English fixed text prints its value", field("fixed_text", { source: { kind: "fixed", value: "Cash", valueAr: "نقداً" } }, "en"), values(), "Cash"],
    ["an amount field", field("amount_number", { prefix: "EGP " }), values(), "EGP 1,250.50"],
    ["an Arabic amount field converts its prefix's digits too", field("amount_number", { prefix: "رقم 1: ", digits: "arabic" }, "ar"), values(), "رقم ١: ١٬٢٥٠٫٥٠"],
    ["a numeric date", field("date", { prefix: "Date " }), values(), "Date 05/09/2026"],
    ["no date prints nothing", field("date", { prefix: "Date " }), values({ date: "" }), ""],
    ["an image prints no text", field("image"), values(), ""],
  ])("%s", (_, f, v, expected) => {
    expect(composeFieldText(f, v, settings)).toBe(expected);
  });

  it("isolates an Arabic long date in a right-to-left field only when it would be reordered", () => {
    const arabicLong = field("date", { date: { pattern: "D MMMM YYYY" }, dir: "rtl", digits: "arabic", prefix: "التاريخ: " }, "ar");
    const pieces = ["٥", " ", "سبتمبر", " ", "٢٠٢٦"];
    expect(composeFieldText(arabicLong, values(), settings)).toBe("التاريخ: " + LRI + pieces.join(LRM) + PDI);
    expect(composeFieldText(arabicLong, values(), settings, MARK_PLACEHOLDERS)).toBe("التاريخ: \uFDD1" + pieces.join("\uFDD0") + "\uFDD2");
    const numeric = field("date", { dir: "rtl", digits: "latin", prefix: "التاريخ: " }, "ar");
    expect(composeFieldText(numeric, values(), settings)).toBe("التاريخ: 05/09/2026");
  });

  it("a date field is handed to the fitter with placeholders, other fields with the real marks", () => {
    const arabicLong = field("date", { date: { pattern: "D MMMM YYYY" }, dir: "rtl", digits: "arabic" }, "ar");
    const fitted = composeForFitting(arabicLong, values(), settings);
    expect(fitted.placeholders).toBe(true);
    expect(fitted.text).toBe(composeFieldText(arabicLong, values(), settings, MARK_PLACEHOLDERS));
    const withPlaceholderFill = { ...arabicLong, fillChar: "\uFDD0" };
    expect(composeForFitting(withPlaceholderFill, values(), settings).placeholders).toBe(false);
    const typedPlaceholder = field("date", { source: { kind: "formula", expr: "{date}\uFDD1" } });
    expect(composeForFitting(typedPlaceholder, values(), settings).placeholders).toBe(false);
    const payee = field("payee");
    expect(composeForFitting(payee, values({ payee: "أحمد" }), settings)).toEqual({ text: "أحمد", placeholders: false });
  });

  it("a legacy date field joins its pieces with nothing", () => {
    const legacy = field("date", { date: { pattern: "D MMMM YYYY", legacy: true }, digits: "arabic" }, "ar");
    expect(fieldDate(legacy, "2026-09-05")).toBe("٥ سبتمبر ٢٠٢٦");
    expect(composeFieldText(legacy, values(), settings)).toBe("٥ سبتمبر ٢٠٢٦");
  });

  it("a date field may print a formula that follows its own pattern", () => {
    const f = field("date", { source: { kind: "formula", expr: "{date} ({n})" }, date: { pattern: "YYYY-MM-DD" } });
    expect(composeFieldText(f, values({ instalment: { n: 2, total: 5 } }), settings)).toBe("2026-09-05 (2)");
    expect(composeFieldText(f, values(), settings)).toBe("");
  });

  it("the designer's date preview", () => {
    expect(sampleDateText(field("date", { date: { pattern: "MMMM D, YYYY" } }), "2026-01-31")).toBe("January 31, 2026");
    expect(sampleDateText(field("date"), "not a date")).toBe("");
  });
});

describe("field ids are looked up as own entries only", () => {
  const inherited = ["toString", "__proto__", "constructor", "hasOwnProperty"];

  it.each(inherited)("a typed field with the id %j and no value prints nothing", (id) => {
    expect(composeFieldText(field("text", { id }), values(), settings)).toBe("");
  });

  it.each(inherited)("a field placeholder for %j with no value empties the formula", (id) => {
    expect(expandFormula(`{field:${id}}`, formula(""), values())).toBeNull();
  });

  it.each(inherited)("an amount-in-words field with the id %j prints the words, not an inherited override", (id) => {
    expect(composeFieldText(field("amount_words", { id }, "en"), values({ amount: "1" }), settings)).toBe(`One${NB}pound only`);
  });

  it("a value really stored under such an id is printed", () => {
    const stored = JSON.parse('{"__proto__": "proto value", "toString": "string value"}') as Record<string, string>;
    expect(composeFieldText(field("text", { id: "__proto__" }), values({ fields: stored }), settings)).toBe("proto value");
    expect(composeFieldText(formula("{field:toString}"), values({ fields: stored }), settings)).toBe("string value");
    expect(textById(new Map([["toString", "m"]]), "toString")).toBe("m");
    expect(textById({ a: 1 } as unknown as Record<string, string>, "a")).toBeUndefined();
  });
});

describe("expandFormula", () => {
  it("keeps literals and placeholders as separate parts, dates as formatted dates", () => {
    const parts = expandFormula("{payee}: {amount} on {date}", formula(""), values({ payee: "Ali" }));
    expect(parts).toEqual(["Ali", ": ", "1,250.50", " on ", { text: "05/09/2026", pieces: ["05", "/", "09", "/", "2026"] }]);
  });

  it.each([
    ["{payee}", values({ payee: " " })],
    ["{amount}", values({ amount: "" })],
    ["{date}", values({ date: "2026-02-30" })],
    ["{N}", values()],
  ])("%s with nothing to put there gives null", (expr, v) => {
    expect(expandFormula(expr, formula(""), v)).toBeNull();
  });
});

describe("formatFieldAmount", () => {
  const noDecimals = { number: { decimals: 0, grouping: true, separators: "auto" as const } };
  it.each<[string, Partial<Field>, "ar" | "en", string, string]>([
    ["a fraction keeps two decimals in a field set to none", noDecimals, "en", "1250.50", "1,250.50"],
    ["a whole amount in a field set to none", noDecimals, "en", "1250.00", "1,250"],
    ["three decimals when asked", { number: { decimals: 3, grouping: false, separators: "auto" } }, "en", "1250.5", "1250.500"],
    ["Arabic digits with Arabic separators", { digits: "arabic" }, "ar", "1250.5", "١٬٢٥٠٫٥٠"],
    ["typed digits count as the language's", { digits: "typed" }, "ar", "1250.5", "١٬٢٥٠٫٥٠"],
    ["no number format at all", { number: undefined }, "en", "1234567", "1,234,567.00"],
    ["an unreadable amount", {}, "en", "12,50", ""],
    ["an empty amount", {}, "en", "", ""],
  ])("%s", (_, patch, lang, amount, expected) => {
    expect(formatFieldAmount(field("amount_number", patch, lang), amount)).toBe(expected);
  });
});

describe("wordsForField", () => {
  it.each([
    ["a negative amount", "-1"],
    ["an unreadable amount", "abc"],
    ["an amount too large", "1000000000000.00"],
  ])("%s gives the empty text", (_, amount) => {
    expect(wordsForField(field("amount_words"), amount, settings)).toBe("");
  });

  it("an invalid stored style gives the empty text", () => {
    const broken = field("amount_words", { words: { currency: null, style: { fraction: "roman" } as never } });
    expect(wordsForField(broken, "1", settings)).toBe("");
  });

  it("uses the settings' style for the field's language", () => {
    const titled: WordsSettings = { ...settings, wordsStyle: { ...settings.wordsStyle, en: { ...settings.wordsStyle.en, titleCase: true } } };
    expect(wordsForField(field("amount_words", {}, "en"), "3", titled)).toBe(`Three${NB}Pounds Only`);
    expect(wordsForField(field("amount_words"), "3", titled)).toBe(`فقط ثلاثة${NB}جنيهات لا غير`);
  });
});
