import { describe, expect, it } from "vitest";
import { defaultKeepClear, newField, newFieldId, printsText, printsTextInLines } from "./fields";
import { fieldSchema, fieldTypes, type FieldType } from "./template";

describe("newField defaults per type", () => {
  // type, lang, align, dir, family, digits, rotation, wrapZones, zone [x, y, w, h], label en and ar
  const table: [FieldType, string, string, string, string, string, number, boolean, number[], string, string][] = [
    ["text", "ar", "right", "auto", "Noto Naskh Arabic", "typed", 0, false, [30, 28, 100, 7], "Text", "نص"],
    ["payee", "ar", "right", "auto", "Noto Naskh Arabic", "typed", 0, false, [30, 28, 100, 7], "Payee", "المستفيد"],
    ["amount_number", "en", "center", "ltr", "Noto Sans", "auto", 0, false, [130, 30, 38, 7], "Amount", "المبلغ"],
    ["amount_words", "ar", "right", "lang", "Noto Naskh Arabic", "auto", 0, true, [30, 40, 110, 7], "Amount in words", "المبلغ بالحروف"],
    ["date", "en", "left", "ltr", "Noto Sans", "auto", 0, false, [130, 12, 38, 6], "Date", "التاريخ"],
    ["date_boxes", "en", "center", "ltr", "Noto Sans", "auto", 0, false, [120, 12, 47, 6], "Date (boxes)", "التاريخ (خانات)"],
    ["crossing", "ar", "right", "auto", "Noto Naskh Arabic", "auto", 300, false, [10, 10, 28, 4.8], "Crossing", "تسطير"],
    ["fixed_text", "ar", "right", "auto", "Noto Naskh Arabic", "typed", 0, false, [30, 28, 100, 7], "Fixed text", "نص ثابت"],
    ["image", "ar", "right", "auto", "Noto Naskh Arabic", "auto", 0, false, [120, 55, 40, 18], "Image", "صورة"],
    ["line", "ar", "right", "auto", "Noto Naskh Arabic", "auto", 0, false, [30, 60, 60, 2], "Line", "خط"],
  ];

  it.each(table)("%s", (type, lang, align, dir, family, digits, rotation, wrapZones, [x, y, w, h], en, ar) => {
    const field = newField(type);
    expect(field).toMatchObject({ type, lang, align, dir, digits, rotation, locked: false, hidden: false });
    expect(field.font).toEqual({ family, sizePt: 11, weight: 400, color: "#000000", letterSpacing: 0 });
    expect(field.fit).toEqual({ minSizePt: 7, shrink: true, condenseTo: 0.85, wrapZones, stack: false });
    expect(field.zones).toEqual([{ x, y, w, h }]);
    expect(field.label).toEqual({ en, ar });
    expect([field.prefix, field.suffix, field.fillChar]).toEqual(["", "", ""]);
    expect(field.source).toEqual(type === "fixed_text" ? { kind: "fixed", value: "" } : { kind: "input" });
    expect(field).not.toHaveProperty("keepFont");
    expect(field).not.toHaveProperty("sample");
  });

  it("gives each type its own option record and no other", () => {
    const optionKeys = ["number", "date", "words", "boxes", "crossing", "image", "line"] as const;
    const own = Object.fromEntries(
      fieldTypes.map((type) => {
        const field = newField(type);
        return [type, Object.fromEntries(optionKeys.filter((key) => key in field).map((key) => [key, field[key]]))];
      }),
    );
    expect(own).toEqual({
      text: {},
      payee: {},
      fixed_text: {},
      amount_number: { number: { decimals: 2, grouping: true, separators: "auto" } },
      amount_words: { words: { currency: null, style: null } },
      date: { date: { pattern: "DD/MM/YYYY" } },
      date_boxes: { boxes: { boxW: 5, gap: 1, count: 8, format: "DDMMYYYY" } },
      crossing: { crossing: { thickness: 0.4, text: "" } },
      image: { image: { assetId: null, opacity: 1, tint: null, sourceAssetId: null, crop: null, cropShape: null } },
      line: { line: { thickness: 0.3 } },
    });
  });

  it.each(fieldTypes.flatMap((type) => [[type, "ar"], [type, "en"]] as const))("%s in %s passes fieldSchema unchanged", (type, lang) => {
    const field = newField(type, { lang });
    expect(fieldSchema.parse(field)).toEqual(field);
  });

  it("takes the alignment and family from the chosen language", () => {
    expect(newField("payee", { lang: "en" })).toMatchObject({ align: "left", font: { family: "Noto Sans" } });
    expect(newField("amount_number", { lang: "ar" })).toMatchObject({ align: "center", font: { family: "Noto Naskh Arabic" } });
    expect(newField("date", { lang: "ar" })).toMatchObject({ align: "left", dir: "ltr" });
  });

  it("keeps the Latin family on date boxes in Arabic, with a zone as wide as the boxes", () => {
    const field = newField("date_boxes", { lang: "ar" });
    expect(field.lang).toBe("ar");
    expect(field.font.family).toBe("Noto Sans");
    const { boxW, gap, count } = field.boxes!;
    expect(field.zones[0]!.w).toBe(count * boxW + (count - 1) * gap);
  });

  it("copies the given label and zones instead of sharing them", () => {
    const label = { en: "Memo", ar: "ملاحظة" };
    const zones = [{ x: 1, y: 2, w: 3, h: 4 }, { x: 5, y: 6, w: 7, h: 8 }];
    const field = newField("text", { id: "memo", label, zones });
    expect(field).toMatchObject({ id: "memo", label, zones });
    label.en = "changed";
    zones[0]!.x = 99;
    expect(field.label.en).toBe("Memo");
    expect(field.zones[0]!.x).toBe(1);
    expect(newField("text").label).not.toBe(newField("text").label);
    expect(newField("text").zones[0]).not.toBe(newField("text").zones[0]);
  });

  it("lays the patch over every default, replacing whole keys", () => {
    const field = newField("amount_words", {
      lang: "en",
      patch: { align: "end", font: { family: "Amiri", sizePt: 14, weight: 700, color: "#112233", letterSpacing: 0.5 }, keepFont: true },
    });
    expect(field.align).toBe("end");
    expect(field.font).toEqual({ family: "Amiri", sizePt: 14, weight: 700, color: "#112233", letterSpacing: 0.5 });
    expect(field.keepFont).toBe(true);
    expect(field.lang).toBe("en");
  });
});

describe("newFieldId", () => {
  it("is the type, an underscore, four random base-36 characters and a two-character counter", () => {
    const first = newFieldId("amount_words");
    const second = newFieldId("amount_words");
    expect(first).toMatch(/^amount_words_[0-9a-z]{6}$/);
    const counter = (id: string) => parseInt(id.slice(-2), 36);
    expect(counter(second)).toBe((counter(first) + 1) % 1296);
  });

  it("wraps its counter from zz to 00 and then 01", () => {
    const counter = (id: string) => id.slice(-2);
    let id = newFieldId("text");
    while (counter(id) !== "zz") id = newFieldId("text");
    expect(counter(newFieldId("text"))).toBe("00");
    expect(counter(newFieldId("text"))).toBe("01");
  });

  it("differs between calls", () => {
    const ids = new Set(Array.from({ length: 500 }, () => newFieldId("line")));
    expect(ids.size).toBe(500);
  });

  it("is what newField uses when no id is given", () => {
    expect(newField("crossing").id).toMatch(/^crossing_[0-9a-z]{6}$/);
  });
});

describe("defaultKeepClear", () => {
  it.each([
    [175, 80, { x: 0, y: 64, w: 175, h: 16 }],
    [150, 30, { x: 0, y: 20, w: 150, h: 10 }],
    [200, 48, { x: 0, y: 32, w: 200, h: 16 }],
  ])("%s × %s mm", (w, h, zone) => {
    expect(defaultKeepClear(w, h)).toEqual([zone]);
  });
});

describe("printsText and printsTextInLines", () => {
  // Every type, so a new one must say which it is. Date boxes print text in a language, but one
  // character per box, never laid out in lines.
  const expected: Record<FieldType, { text: boolean; inLines: boolean }> = {
    text: { text: true, inLines: true },
    payee: { text: true, inLines: true },
    fixed_text: { text: true, inLines: true },
    amount_number: { text: true, inLines: true },
    amount_words: { text: true, inLines: true },
    date: { text: true, inLines: true },
    date_boxes: { text: true, inLines: false },
    crossing: { text: false, inLines: false },
    image: { text: false, inLines: false },
    line: { text: false, inLines: false },
  };
  it.each(fieldTypes)("%s", (type) => {
    expect({ text: printsText(newField(type)), inLines: printsTextInLines(newField(type)) }).toEqual(expected[type]);
  });
});
