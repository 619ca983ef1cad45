import { describe, expect, it } from "vitest";
import { emptyChequeValues, type ChequeValues } from "@/app/model/cheque";
import { defaultKeepClear, newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { amountHint, amountTextProblem, freshAmountEntry, keepOwnWords, takePendingAmount, typeAmount, withInstalmentNumber, withInstalmentTotal, writeWords, type AmountEntry } from "./amountEntry";
import { chequeLabel } from "./job";
import { fillWarnings, type FillWarningInput } from "./warnings";
import { weekdayName } from "./weekday";

const values = (change: Partial<ChequeValues> = {}): ChequeValues => ({ ...emptyChequeValues(), ...change });
const translate = (key: string, options?: Record<string, unknown>) => `${key}:${JSON.stringify(options)}`;

describe("typing the amount", () => {
  it.each([
    ["250000", "250000.00", "250,000.00 EGP", null],
    ["1,250.5", "1250.50", "1,250.50 EGP", null],
    ["١٢٣٫٤٥", "123.45", "123.45 EGP", null],
    ["12.345", "", `fill:amountCaption:{"currency":"EGP"}`, "decimals"],
    ["12a", "", `fill:amountCaption:{"currency":"EGP"}`, "invalid"],
    ["", "", `fill:amountCaption:{"currency":"EGP"}`, null],
  ])("%j reads as %j, hint %j, problem %j", (text, amount, hint, problem) => {
    const typed = typeAmount(freshAmountEntry(values({ amount: "5.00" })), text, []);
    expect(typed.values.amount).toBe(amount);
    expect(amountHint(typed.values.amount, "EGP", translate)).toBe(hint);
    expect(amountTextProblem(text)).toBe(problem);
  });

  const edited: AmountEntry = { values: values({ amount: "100.00", overrides: { words: "One hundred only", other: "x" } }), pendingAmount: null, wordsAmount: "100.00" };

  it("keeps hand-written words and holds the new amount as pending; Replace and Keep mine settle it", () => {
    const typed = typeAmount(edited, "200", ["words"]);
    expect(typed).toEqual({ ...edited, values: { ...edited.values, amount: "200.00" }, pendingAmount: "200.00" });
    expect(takePendingAmount(typed)).toEqual({ values: { ...edited.values, amount: "200.00", overrides: {} }, pendingAmount: null, wordsAmount: "" });
    // Kept, the words now stand for 200: going back to 100 asks again.
    const kept = keepOwnWords(typed);
    expect(kept).toEqual({ values: typed.values, pendingAmount: null, wordsAmount: "200.00" });
    expect(typeAmount(kept, "100", ["words"]).pendingAmount).toBe("100.00");
  });

  // Each row types the texts one after another into the amount field of `edited`.
  it.each([
    ["an unreadable amount", ["100.005"], "", null],
    ["a cleared field", [""], "", null],
    ["a cleared field, retyped as the same amount", ["", "1", "10", "100"], "100.00", null],
    ["an unreadable amount, mended", ["100.005", "100.00"], "100.00", null],
    ["a pending amount, then cleared", ["250", ""], "", null],
    ["an unreadable amount, then another amount", ["100.005", "300"], "300.00", "300.00"],
  ])("keeps the hand-written words through %s", (_label, texts, amount, pending) => {
    const typed = texts.reduce((entry, text) => typeAmount(entry, text, ["words"]), edited);
    expect(typed.values.overrides).toEqual(edited.values.overrides);
    expect(typed.values.amount).toBe(amount);
    expect(typed.pendingAmount).toBe(pending);
  });

  it("lets the words follow when none is hand-written", () => {
    // An override of a field that is not an amount in words does not hold the amount back.
    expect(typeAmount(edited, "200", ["words2"])).toEqual({ values: { ...edited.values, amount: "200.00", overrides: {} }, pendingAmount: null, wordsAmount: "" });
    expect(typeAmount(edited, "", ["words2"]).values.overrides).toEqual({});
  });

  it("words written by hand stand for the amount shown then", () => {
    const entry = writeWords({ values: values({ amount: "" }), pendingAmount: null, wordsAmount: "" }, "words", "Fifty only");
    expect(entry).toEqual({ values: values({ amount: "", overrides: { words: "Fifty only" } }), pendingAmount: null, wordsAmount: "" });
    const typed = typeAmount(entry, "50", ["words"]);
    expect(typed.pendingAmount).toBe("50.00");
    const rewritten = writeWords(typed, "words", "Fifty pounds only");
    expect(rewritten.pendingAmount).toBeNull();
    expect(rewritten.wordsAmount).toBe("50.00");
    expect(typeAmount(typeAmount(rewritten, "", ["words"]), "50", ["words"]).pendingAmount).toBeNull();
  });

  it("changes nothing while the text reads as the same amount", () => {
    const entry = { ...edited, pendingAmount: "100.00" };
    expect(typeAmount(entry, "100.0", ["words"])).toBe(entry);
  });

  it("numbers instalments: n starts one, the total needs one, clearing n ends it", () => {
    expect(withInstalmentTotal(values(), 6).instalment).toBeNull();
    const first = withInstalmentNumber(values(), 2);
    expect(first.instalment).toEqual({ n: 2, total: 2 });
    const total = withInstalmentTotal(first, 12);
    expect(withInstalmentNumber(total, 3).instalment).toEqual({ n: 3, total: 12 });
    expect(withInstalmentNumber(total, null).instalment).toBeNull();
  });

  it("labels the cheque for the print dialog", () => {
    expect(chequeLabel({ payee: "  Nile Traders ", amount: "1250000.5" })).toBe("Nile Traders · 1,250,000.50");
    expect(chequeLabel({ payee: "Nile Traders", amount: "" })).toBe("Nile Traders · ");
  });
});

describe("warnings", () => {
  const stamp = newField("image", { id: "stamp", label: { en: "Stamp", ar: "الختم" }, zones: [{ x: 120, y: 10, w: 30, h: 20 }] });
  // The default keep-clear strip runs along the bottom; this payee line reaches into it.
  const low = newField("text", { id: "memo", label: { en: "Memo", ar: "ملاحظة" }, zones: [{ x: 10, y: 70, w: 40, h: 6 }] });
  const template = sampleTemplate({ fields: [...sampleTemplate().fields, stamp, low], keepClear: defaultKeepClear(175, 80) });
  const base: FillWarningInput = {
    template,
    values: { payee: "Nile Traders", amount: "10.00", date: "2026-03-01" },
    missingImageLabels: "",
    lang: "en",
    today: "2026-03-01",
    duplicate: false,
  };
  const keys = (change: Partial<FillWarningInput>, valueChange: Partial<FillWarningInput["values"]> = {}) =>
    fillWarnings({ ...base, ...change, values: { ...base.values, ...valueChange } }).map((warning) => warning.key + (warning.params ? JSON.stringify(warning.params) : ""));

  it("lists every warning in its order, the missing picture first and the duplicate last", () => {
    expect(keys({ missingImageLabels: "Stamp", duplicate: true }, { payee: "  ", amount: "", date: "2026-02-28" })).toEqual([
      'transfer:missingImage.warning{"labels":"Stamp"}',
      "fill:warnings.payee",
      "fill:warnings.amount",
      "fill:warnings.pastDate",
      'fill:warnings.keepClear{"label":"Memo"}',
      "fill:warnings.duplicate",
    ]);
  });

  it.each([
    [{ amount: "0.00" }, "fill:warnings.amount"],
    [{ amount: "-5.00" }, "fill:warnings.negative"],
    [{ amount: "1000000000000.00" }, "fill:warnings.tooLarge"],
    [{ date: "" }, "fill:warnings.date"],
  ])("%j warns %s", (change, key) => {
    expect(keys({}, change)).toEqual([key, 'fill:warnings.keepClear{"label":"Memo"}']);
  });

  it("says when a cheque like it was sent and never answered for, unless one was printed", () => {
    expect(keys({ sentDuplicate: "02/03/2026" })).toEqual(['fill:warnings.keepClear{"label":"Memo"}', 'fill:warnings.duplicateSent{"date":"02/03/2026"}']);
    expect(keys({ sentDuplicate: "02/03/2026", duplicate: true }).at(-1)).toBe("fill:warnings.duplicate");
  });

  it("names a keep-clear field in the interface language; no payee field, no payee warning", () => {
    expect(keys({ lang: "ar" })).toEqual(['fill:warnings.keepClear{"label":"ملاحظة"}']);
    const noPayee = sampleTemplate({ fields: [newField("amount_number", { id: "amount" })] });
    expect(keys({ template: noPayee }, { payee: "" })).toEqual([]);
  });
});

describe("weekday hint", () => {
  it.each(["America/Los_Angeles", "Pacific/Kiritimati", "UTC"])("1 March 2026 is a Sunday in %s", (zone) => {
    const saved = process.env.TZ;
    process.env.TZ = zone;
    try {
      expect(weekdayName("2026-03-01", "en")).toBe("Sunday");
      expect(weekdayName("2026-03-01", "ar")).toBe("الأحد");
    } finally {
      process.env.TZ = saved;
    }
  });

  it("names nothing for no date", () => {
    expect(weekdayName("", "en")).toBe("");
  });
});
