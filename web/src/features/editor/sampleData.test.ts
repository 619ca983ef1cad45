import i18next from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import { setUpI18n } from "@/app/i18n";
import { emptyChequeValues } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { FieldLanguage } from "@/app/model/template";
import { applySampleMode, editorSampleValues, type Translate } from "./sampleData";

let translatorFor: (lang: FieldLanguage) => Translate;

beforeAll(async () => {
  // The interface is in English; the samples follow the fields' language.
  const i18n = await setUpI18n(i18next.createInstance(), "en");
  translatorFor = (lang) => i18n.getFixedT(lang, "editor");
});

describe("editorSampleValues", () => {
  const noon = new Date(2026, 2, 5, 12);

  it.each([
    { name: "the Arabic payee field's language", fields: [newField("payee", { lang: "ar" })], sampleLang: undefined, payee: "شركة المثال للتطوير العقاري" },
    { name: "the language asked for", fields: [newField("payee", { lang: "ar" })], sampleLang: "en", payee: "Sample Developments Company" },
    { name: "Arabic without a payee field", fields: [], sampleLang: undefined, payee: "شركة المثال للتطوير العقاري" },
    { name: "the first payee field", fields: [newField("payee", { lang: "en" }), newField("payee", { lang: "ar" })], sampleLang: undefined, payee: "Sample Developments Company" },
  ] as const)("writes the payee in $name, whatever the interface's language", ({ fields, sampleLang, payee }) => {
    const values = editorSampleValues(sampleTemplate({ fields: [...fields] }), "typical", translatorFor, sampleLang, noon);
    expect(values.payee).toBe(payee);
  });

  it.each([
    { mode: "typical", amount: "250000.00", date: "2026-03-05", instalment: { n: 12, total: 48 }, long: false },
    { mode: "labels", amount: "250000.00", date: "2026-03-05", instalment: { n: 12, total: 48 }, long: false },
    { mode: "longest", amount: "8888888.88", date: "2026-09-28", instalment: { n: 120, total: 120 }, long: true },
  ] as const)("gives the $mode values", ({ mode, amount, date, instalment, long }) => {
    const values = editorSampleValues(sampleTemplate(), mode, translatorFor, "ar", noon);
    expect(values).toMatchObject({ amount, date, instalment, overrides: {} });
    expect(values.payee.length > 40).toBe(long);
  });

  it("shows each text field's label in the sample language, else its own, else the English one", () => {
    const template = sampleTemplate({
      fields: [
        newField("text", { id: "ref", lang: "ar", label: { en: "Reference", ar: "المرجع" } }),
        newField("text", { id: "memo", lang: "ar", label: { en: "Memo", ar: "" } }),
        newField("fixed_text", { id: "fixed", label: { en: "Fixed", ar: "ثابت" } }),
      ],
    });
    expect(editorSampleValues(template, "typical", translatorFor, undefined, noon).fields).toEqual({ ref: "المرجع", memo: "Memo" });
    expect(editorSampleValues(template, "typical", translatorFor, "en", noon).fields).toEqual({ ref: "Reference", memo: "Memo" });
    expect(editorSampleValues(null, "longest", translatorFor)).toEqual(emptyChequeValues());
  });
});

describe("applySampleMode", () => {
  const fields = () => [
    newField("payee", { id: "payee", label: { en: "Payee", ar: "المستفيد" }, patch: { prefix: "Pay ", fillChar: "*", sample: "Ahmed" } }),
    newField("date_boxes", { id: "boxes" }),
    newField("fixed_text", { id: "fixed", label: { en: "Stamp", ar: "" }, patch: { source: { kind: "fixed", value: "Paid" }, sample: "ignored" } }),
    newField("image", { id: "image" }),
  ];

  it("shows text-like fields as their labels in the interface language, prefix and fill emptied; boxes stay boxes", () => {
    const shown = applySampleMode(sampleTemplate({ fields: fields() }), "labels", "ar");
    const [payee, boxes, fixed, image] = shown.fields;
    expect(payee).toMatchObject({ type: "fixed_text", source: { kind: "fixed", value: "المستفيد" }, prefix: "", suffix: "", fillChar: "" });
    expect(payee?.zones).toEqual(fields()[0]?.zones);
    expect(fixed?.source).toEqual({ kind: "fixed", value: "Stamp" });
    expect(boxes).toEqual(fields()[1]);
    expect(image?.type).toBe("image");
  });

  it("shows typical samples of typed fields as fixed text, and leaves a template without samples untouched", () => {
    const template = sampleTemplate({ fields: fields() });
    const shown = applySampleMode(template, "typical", "en");
    expect(shown.fields[0]).toMatchObject({ type: "fixed_text", source: { kind: "fixed", value: "Ahmed" }, prefix: "Pay ", fillChar: "*" });
    expect(shown.fields[2]?.source).toEqual({ kind: "fixed", value: "Paid" });
    const plain = sampleTemplate();
    expect(applySampleMode(plain, "typical", "en")).toBe(plain);
    expect(applySampleMode(template, "longest", "en")).toBe(template);
  });
});
