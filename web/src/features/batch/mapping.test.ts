import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import { headerScore, normaliseHeader } from "./headers";
import {
  assignColumn,
  autoMapColumns,
  batchMappingKey,
  batchTargets,
  loadRememberedMapping,
  mappingToRemember,
  restoreMapping,
  saveRememberedMapping,
  targetKinds,
  type MappingTarget,
} from "./mapping";

describe("normaliseHeader", () => {
  it.each([
    ["  Due\u00A0Date: ", "due date"],
    ["\u200Fتاريخ\u00A0الاستحقاق\u200F", "تاريخ الاستحقاق"],
    ["إجمالي المبالغ", "اجمالي المبالغ"],
    ["المستفيد الأوّل", "المستفيد الاول"],
    ["قيمـــة الشيك", "قيمه الشيك"],
    ["مُسلسَل", "مسلسل"],
    ["الفيلا / كود", "الفيلا كود"],
    ["ی ک ى", "ي ك ي"],
    ["Cheque #", "cheque no"],
    ["رقم ٣", "رقم 3"],
    ["Amount (EGP)", "amount egp"],
  ])("%j → %j", (text, normal) => {
    expect(normaliseHeader(text)).toBe(normal);
  });
});

describe("headerScore", () => {
  const score = (h: string, s: string) => headerScore(normaliseHeader(h), normaliseHeader(s));
  it.each([
    ["Amount", "Amount", 3],
    ["المبلغ", "المبلغ", 3],
    ["تاريخ الاستحقاق الأول", "تاريخ الاستحقاق", 2],
    ["First due date", "Due date", 2],
    ["Due date of cheque", "Due date", 1],
    ["الأول تاريخ الاستحقاق", "تاريخ الاستحقاق", 1],
    ["Payment date", "Date", 2],
    ["Dates", "Date", 0],
    ["Apt no", "Apt", 1],
    ["x ab", "ab", 0],
    ["", "Amount", 0],
  ])("%j against %j scores %i", (h, s, expected) => {
    expect(score(h, s)).toBe(expected);
  });
});

describe("autoMapColumns", () => {
  it("gives payee the Beneficiary name column and leaves the Name column free", () => {
    const mapping = autoMapColumns(["Name", "Beneficiary name", "Amount"]);
    expect(mapping).toMatchObject({ payee: 1, amount: 2, date: null });
  });

  it("maps Arabic headers and each column once", () => {
    const mapping = autoMapColumns(["اسم المستفيد", "قيمة الشيك", "تاريخ الاستحقاق", "البيان", "رقم الشيك", "اللغة"]);
    expect(mapping).toEqual({
      payee: 0,
      amount: 1,
      date: 2,
      memo: 3,
      chequeNo: 4,
      unitNo: null,
      contractNo: null,
      project: null,
      invoiceNo: null,
      placeOfIssue: null,
      language: 5,
    });
  });

  it("takes the exact match before a head word, and the earlier target on a full tie", () => {
    // "Value date" is exact for date and a head-word match for amount ("Value" is not its head).
    expect(autoMapColumns(["Value date", "Value"])).toMatchObject({ amount: 1, date: 0 });
    const targets: MappingTarget[] = [
      { key: "first", synonyms: ["Note"] },
      { key: "second", synonyms: ["Note"] },
    ];
    expect(autoMapColumns(["Note"], targets)).toEqual({ first: 0, second: null });
    expect(autoMapColumns(["Note", "Note"], targets)).toEqual({ first: 0, second: 1 });
  });

  it("prefers the longer synonym within a target", () => {
    // Both score 1; "cheque amount" (13 letters) beats "amount" for the amount target's candidate.
    const targets: MappingTarget[] = [
      { key: "a", synonyms: ["Amount"] },
      { key: "b", synonyms: ["Amount", "Cheque amount"] },
    ];
    expect(autoMapColumns(["Cheque amount in EGP"], targets)).toEqual({ a: null, b: 0 });
  });
});

describe("batch targets", () => {
  function template(languages: Template["languages"]): Pick<Template, "fields" | "languages"> {
    const memo = newField("text", { label: { en: "Memo", ar: "البيان" } });
    const fromColumn = { ...newField("text", { label: { en: "Unit", ar: "" } }), source: { kind: "column" as const, column: "Villa code" } };
    const fixed = { ...newField("text"), source: { kind: "fixed" as const, value: "x" } };
    return { languages, fields: [newField("payee"), memo, fromColumn, fixed, newField("date")] };
  }

  it("lists payee, amount, date, language for bilingual templates, then the typed and column text fields", () => {
    const both = template("both");
    const targets = batchTargets(both);
    const [memo, unit] = both.fields.slice(1, 3);
    expect(targets.map((target) => target.key)).toEqual(["payee", "amount", "date", "language", `field:${memo!.id}`, `field:${unit!.id}`]);
    expect(targets[5]!.synonyms).toEqual(["Unit", "Villa code"]);
    expect(batchTargets(template("ar")).map((target) => target.key)).not.toContain("language");
    expect(autoMapColumns(["Villa code", "المبلغ", "البيان"], targets)).toMatchObject({ amount: 1, [`field:${memo!.id}`]: 2, [`field:${unit!.id}`]: 0 });
    expect(targetKinds(targets)).toMatchObject({ payee: "text", amount: "amount", date: "date", language: "text", [`field:${memo!.id}`]: "text" });
  });
});

describe("the user's mapping", () => {
  const headers = ["Payee", "Amount", "Date", "Notes"];
  const auto = { payee: 0, amount: 1, date: 2, memo: null };

  it("moves a target to the chosen column, unmapping what held it", () => {
    expect(assignColumn(auto, 2, "memo")).toEqual({ payee: 0, amount: 1, date: null, memo: 2 });
    expect(assignColumn(auto, 0, "amount")).toEqual({ payee: null, amount: 0, date: 2, memo: null });
    expect(assignColumn(auto, 1, null)).toEqual({ payee: 0, amount: null, date: 2, memo: null });
  });

  it("restores what was remembered over the automatic mapping", () => {
    expect(restoreMapping(auto, { date: "", memo: " Notes", payee: "Beneficiary", gone: "Payee" }, headers)).toEqual({
      payee: 0,
      amount: 1,
      date: null,
      memo: 3,
    });
    // A remembered header on a column another target holds takes it over.
    expect(restoreMapping(auto, { memo: "Date" }, headers)).toEqual({ payee: 0, amount: 1, date: null, memo: 2 });
    expect(restoreMapping(auto, null, headers)).toEqual(auto);
  });

  it("remembers header texts, and a declined proposal as the empty text", () => {
    const mapping = { payee: 0, amount: 3, date: null, memo: null };
    expect(mappingToRemember(mapping, auto, [" Payee ", "Amount", "Date", "Total"])).toEqual({ payee: "Payee", amount: "Total", date: "" });
    // A column with a blank header is remembered as not used only where a column had been proposed.
    expect(mappingToRemember({ payee: 1, memo: 1 }, { payee: 0, memo: null }, ["Payee", "  "])).toEqual({ payee: "" });
  });

  it("round-trips through the template's setting", async () => {
    const stored = new Map<string, unknown>();
    const settings = {
      get: async (key: string) => stored.get(key),
      set: async (key: string, value: unknown) => void stored.set(key, value),
    };
    expect(await loadRememberedMapping(settings, "t1")).toBeNull();
    await saveRememberedMapping(settings, "t1", { payee: "Payee", date: "" });
    expect([...stored.keys()]).toEqual(["batchMapping:t1"]);
    expect(batchMappingKey("t1")).toBe("batchMapping:t1");
    expect(await loadRememberedMapping(settings, "t1")).toEqual({ payee: "Payee", date: "" });
    stored.set("batchMapping:t2", ["not", "an", "object"]);
    expect(await loadRememberedMapping(settings, "t2")).toBeNull();
    stored.set("batchMapping:t3", { payee: 4, amount: "Amount" });
    expect(await loadRememberedMapping(settings, "t3")).toEqual({ amount: "Amount" });
  });
});
