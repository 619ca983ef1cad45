import { describe, expect, it } from "vitest";
import { newField } from "./fields";
import {
  canSwitchLanguage,
  detectLanguage,
  digitsForText,
  prepareFieldForRun,
  prepareTemplateForRun,
  printedLanguage,
  resolveAlign,
  resolveDigits,
  resolveDirection,
  resolveRunLanguage,
  switchFieldsForRun,
  templateFieldLanguage,
  textDirection,
  withFieldLanguage,
  withTemplateLanguage,
} from "./language";
import type { Field, FieldType, TemplateLanguages } from "./template";

const field = (type: FieldType, patch: Partial<Field> = {}, lang?: "ar" | "en") =>
  newField(type, { id: `${type}_${Math.random().toString(36).slice(2, 6)}`, ...(lang ? { lang } : {}), patch });

function template(fields: Field[], languages?: TemplateLanguages, arabicDigits?: "arabic" | "latin") {
  return { fields, ...(languages ? { languages } : {}), ...(arabicDigits ? { arabicDigits } : {}) };
}

describe("script detection", () => {
  it.each([
    ["123 Ahmed", "en"],
    ["١٢٣", null],
    ["12 أحمد Ahmed", "ar"],
    ["(Émile)", "en"],
    ["", null],
    ["ﻷ", "ar"],
  ])("detectLanguage(%j) is %s", (text, lang) => {
    expect(detectLanguage(text)).toBe(lang);
  });

  it.each([
    ["١٢٣", "rtl"],
    ["123", "ltr"],
    ["", "ltr"],
    ["12/05 أحمد", "rtl"],
    ["Ahmed أحمد", "ltr"],
    ["\u2066٥ سبتمبر\u2069", "rtl"],
    // The fitter's placeholders stand for neutral marks and decide nothing.
    ["\uFDD15 Sep 2026\uFDD2", "ltr"],
  ])("textDirection(%j) is %s", (text, dir) => {
    expect(textDirection(text)).toBe(dir);
  });

  it.each([
    ["ltr", "ar", "أحمد", "ltr"],
    ["rtl", "en", "Ahmed", "rtl"],
    ["lang", "ar", "Ahmed", "rtl"],
    ["lang", "en", "أحمد", "ltr"],
    ["auto", "en", "أحمد", "rtl"],
    ["auto", "ar", "Ahmed", "ltr"],
  ] as const)("resolveDirection dir %s lang %s on %j", (dir, lang, text, expected) => {
    expect(resolveDirection({ dir, lang }, text, textDirection)).toBe(expected);
  });

  it.each([
    ["start", "rtl", "right"],
    ["start", "ltr", "left"],
    ["end", "rtl", "left"],
    ["end", "ltr", "right"],
    ["center", "rtl", "center"],
    ["left", "rtl", "left"],
  ] as const)("resolveAlign(%s, %s) is %s", (align, dir, expected) => {
    expect(resolveAlign(align, dir)).toBe(expected);
  });

  it.each([
    ["auto", "ar", "arabic", "arabic", "arabic"],
    ["auto", "ar", "latin", "latin", "latin"],
    ["auto", "en", "arabic", "latin", "latin"],
    ["typed", "ar", "arabic", "arabic", null],
    ["typed", "en", "arabic", "latin", null],
    ["arabic", "en", "latin", "arabic", "arabic"],
  ] as const)("digits %s in %s with %s", (style, lang, arabicDigits, resolved, forText) => {
    expect(resolveDigits(style, lang, arabicDigits)).toBe(resolved);
    expect(digitsForText(style, lang, arabicDigits)).toBe(forText);
  });
});

describe("switching languages", () => {
  it("moves the font with the language only when it is the old default and not pinned", () => {
    const plain = field("payee");
    const amiri = field("payee", { font: { ...plain.font, family: "Amiri" } });
    const pinned = field("payee", { keepFont: true });
    expect(withFieldLanguage(plain, "en").font.family).toBe("Noto Sans");
    expect(withFieldLanguage(amiri, "en").font.family).toBe("Amiri");
    expect(withFieldLanguage(pinned, "en").font.family).toBe("Noto Naskh Arabic");
    expect(withFieldLanguage(plain, "ar")).toBe(plain);
  });

  it("switches an all-Arabic template printing both languages to an English payee's language", () => {
    const amiriWords = field("amount_words");
    amiriWords.font = { ...amiriWords.font, family: "Amiri" };
    const fields = [field("payee"), amiriWords, field("date", {}, "ar"), field("crossing"), field("image")];
    const t = template(fields, "both");
    expect(templateFieldLanguage(t.fields)).toBe("ar");
    expect(canSwitchLanguage(t)).toBe(true);
    const run = resolveRunLanguage(t, "template", "John Smith", "ar");
    expect(run).toBe("en");
    const prepared = prepareTemplateForRun(t, run);
    expect(prepared.fields.map((f) => f.lang)).toEqual(["en", "en", "en", "en", "en"]);
    expect(prepared.fields[0]?.font.family).toBe("Noto Sans");
    expect(prepared.fields[1]?.font.family).toBe("Amiri");
    // The payee decides only when it has letters; digits alone fall back to the interface language.
    expect(resolveRunLanguage(t, "template", "١٢٣", "ar")).toBe("ar");
    expect(resolveRunLanguage(t, "template", "", "en")).toBe("en");
  });

  it("never switches a template whose text fields are in both languages", () => {
    const t = template([field("payee"), field("text", {}, "en"), field("image", {}, "en")]);
    expect(templateFieldLanguage(t.fields)).toBe("custom");
    expect(canSwitchLanguage(t)).toBe(false);
    expect(resolveRunLanguage(t, "template", "John", "en")).toBe("template");
    expect(resolveRunLanguage(t, "ar", "John", "en")).toBe("ar");
  });

  it("keeps a single-language template as designed, whatever the run asks", () => {
    const t = template([field("payee")], "ar");
    expect(canSwitchLanguage(t)).toBe(false);
    expect(switchFieldsForRun(t, "en")).toBe(t);
    expect(templateFieldLanguage([field("image")])).toBe("en");
  });

  it("the designer's switch leaves crossings, lines and images alone", () => {
    const t = withTemplateLanguage(template([field("payee"), field("line")]), "en");
    expect(t.fields.map((f) => f.lang)).toEqual(["en", "ar"]);
  });
});

describe("preparing fields for a run", () => {
  it.each([
    ["en", "arabic", "latin", "western"],
    ["ar", "latin", "latin", "western"],
    ["ar", "arabic", "arabic", "arabic"],
  ] as const)("an amount in %s with the template's Arabic digits %s", (lang, arabicDigits, digits, separators) => {
    const prepared = prepareFieldForRun(field("amount_number", {}, lang), arabicDigits);
    expect(prepared.digits).toBe(digits);
    expect(prepared.number?.separators).toBe(separators);
  });

  it("keeps typed digits and explicit separators, and makes a language direction concrete", () => {
    const payee = prepareFieldForRun(field("payee"), "latin");
    expect(payee.digits).toBe("typed");
    const words = prepareFieldForRun(field("amount_words"), "arabic");
    expect(words.dir).toBe("rtl");
    const spaced = field("amount_number", { number: { decimals: 2, grouping: true, separators: "space" } }, "ar");
    expect(prepareFieldForRun(spaced, "arabic").number?.separators).toBe("space");
  });

  it("uses Arabic-Indic digits for Arabic fields when the template says nothing", () => {
    const prepared = prepareTemplateForRun(template([field("amount_number", {}, "ar")]));
    expect(prepared.fields[0]?.digits).toBe("arabic");
  });
});

describe("printedLanguage", () => {
  const typedArabicPayee = field("payee");
  const englishAmount = field("amount_number");
  it.each([
    ["a typed-digits Arabic payee does not count", [typedArabicPayee, englishAmount], "en"],
    ["an Arabic amount in words does", [typedArabicPayee, englishAmount, field("amount_words")], "mixed"],
    ["hidden fields do not", [englishAmount, field("amount_words", { hidden: true })], "en"],
    ["a fixed text with an Arabic variant does", [field("fixed_text", { source: { kind: "fixed", value: "x", valueAr: "س" } })], "ar"],
    ["an Arabic payee with Arabic digits does", [field("payee", { digits: "arabic" })], "ar"],
    ["nothing at all is English", [field("image")], "en"],
  ])("%s", (_, fields, expected) => {
    expect(printedLanguage(fields)).toBe(expected);
  });
});
