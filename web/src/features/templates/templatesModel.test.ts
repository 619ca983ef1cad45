import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import type { Field, Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { numericFontClass } from "@/app/ui/numericFont";
import { cardTexts } from "./TemplateItem";
import { filterTemplates, keepClearBandHeight, printerOffsetText, templateSchematic, unusedTemplateAssets, updatedDate } from "./templatesModel";

const zone = { x: 10, y: 5, w: 40, h: 8 };

describe("templateSchematic", () => {
  it("draws each zone of every printing field with its kind", () => {
    const fields: Field[] = [
      newField("date_boxes", { id: "boxes", zones: [zone] }),
      newField("crossing", { id: "cross", zones: [zone] }),
      newField("payee", { id: "hidden", zones: [zone], patch: { hidden: true } }),
      newField("amount_words", { id: "words", zones: [zone, { x: 2, y: 20, w: 90, h: 6 }] }),
      newField("fixed_text", { id: "fixed", zones: [zone] }),
      newField("image", { id: "image", zones: [zone] }),
    ];
    expect(templateSchematic({ fields }).map((entry) => [entry.kind, entry.xMm, entry.yMm, entry.wMm, entry.hMm])).toEqual([
      ["date", 10, 5, 40, 8],
      ["line", 10, 5, 40, 8],
      ["amount", 10, 5, 40, 8],
      ["amount", 2, 20, 90, 6],
      ["text", 10, 5, 40, 8],
      ["image", 10, 5, 40, 8],
    ]);
  });
});

describe("keepClearBandHeight", () => {
  it.each([
    ["no areas", [], 0],
    ["ending 0.4 mm above the bottom", [{ x: 0, y: 60, w: 175, h: 19.6 }], 20],
    ["ending 0.6 mm above the bottom", [{ x: 0, y: 60, w: 175, h: 19.4 }], 0],
    ["the tallest of two at the bottom", [{ x: 0, y: 70, w: 50, h: 10 }, { x: 60, y: 55, w: 50, h: 25 }], 25],
    ["one in the middle only", [{ x: 0, y: 20, w: 50, h: 10 }], 0],
  ])("%s", (_name, keepClear, band) => {
    expect(keepClearBandHeight({ heightMm: 80, keepClear })).toBeCloseTo(band, 9);
  });
});

describe("search", () => {
  const templates = [
    sampleTemplate({ id: "cib", name: "Salaries", bankName: "Commercial International Bank" }),
    sampleTemplate({ id: "misr", name: "Rent CIB account", bankName: "Banque Misr" }),
    sampleTemplate({ id: "own", name: "Petty cash", bankName: "My local bank" }),
  ];
  const ids = (query: string) => filterTemplates(templates, query).map((template) => template.id);

  it.each([
    ["", ["cib", "misr", "own"]],
    ["   ", ["cib", "misr", "own"]],
    [" CIB ", ["misr"]],
    ["commercial", ["cib"]],
    ["البنك التجاري", ["cib"]],
    ["بنك مصر", ["misr"]],
    ["LOCAL", ["own"]],
    ["nothing like it", []],
  ])("%j finds %j", (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });
});

describe("figures", () => {
  it.each([
    [0.04, "+0.0"],
    [0, "0.0"],
    [-1.25, "\u22121.3"],
    [2.5, "+2.5"],
    [-0.04, "\u22120.0"],
  ])("offset %s shows as %s", (mm, text) => {
    expect(printerOffsetText(mm)).toBe(text);
  });

  it("dates the last change in the interface's locale with Latin digits", () => {
    const at = "2026-03-07T10:00:00.000Z";
    expect(updatedDate(at, "en")).toBe("7 Mar 2026");
    // Day first and left to right, as every other date written in figures.
    expect(updatedDate(at, "ar")).toBe("\u206607/03/2026\u2069");
    expect(updatedDate("not a date", "en")).toBe("");
  });

  it("sets figures in a monospaced face only outside Arabic", () => {
    expect([numericFontClass("en"), numericFontClass("ar"), numericFontClass("ar-EG")]).toEqual(["font-mono", "tabular-nums", "tabular-nums"]);
  });
});

describe("unusedTemplateAssets", () => {
  const imageField = (assetId: string | null, sourceAssetId: string | null) =>
    newField("image", { id: "img", patch: { image: { assetId, sourceAssetId, opacity: 1, tint: null, crop: null, cropShape: null } } });
  const t = (id: string, changes: Partial<Template>) => sampleTemplate({ id, ...changes });
  const deleted = t("gone", {
    backgroundAssetId: "scan",
    userImageAssetId: "logo-cropped",
    userImageSourceAssetId: "logo-whole",
    fields: [imageField("stamp", "stamp-whole")],
  });

  it.each<[string, Template[], string[]]>([
    ["the last user: scan and picture go, never its field pictures or uncropped picture", [], ["scan", "logo-cropped"]],
    ["a duplicate shares the scan", [t("copy", { backgroundAssetId: "scan" })], ["logo-cropped"]],
    ["another uses the cropped picture uncropped", [t("other", { userImageSourceAssetId: "logo-cropped" })], ["scan"]],
    ["another uses it as an image field's picture", [t("other", { fields: [imageField("scan", null)] })], ["logo-cropped"]],
    ["another uses it as an image field's source", [t("other", { fields: [imageField(null, "logo-cropped")] })], ["scan"]],
    ["another uses it as its bank picture", [t("other", { userImageAssetId: "scan", backgroundAssetId: "logo-cropped" })], []],
  ])("%s", (_name, remaining, expected) => {
    expect(unusedTemplateAssets(deleted, remaining)).toEqual(expected);
  });

  it("offers a file used as both scan and picture once", () => {
    expect(unusedTemplateAssets(t("x", { backgroundAssetId: "same", userImageAssetId: "same" }), [])).toEqual(["same"]);
  });
});

describe("card texts made once for the list", () => {
  it("give every card the text its own values would", () => {
    const t = ((key: string, options?: Record<string, unknown>) => `${key} ${JSON.stringify(options ?? {})}`) as unknown as Parameters<typeof cardTexts>[0];
    for (const language of ["en", "ar"]) {
      const texts = cardTexts(t, language);
      for (const at of ["2026-01-01T00:00:00.000Z", "2026-01-01T23:59:59.999Z", "2026-03-29T01:30:00.000Z", "2025-12-31T23:59:59.999Z", "not a date"]) {
        expect(texts.updated(at)).toBe(t("updated", { date: updatedDate(at, language) }));
      }
      expect([texts.printed(1), texts.printed(2), texts.printed(1)]).toEqual([t("printedCount", { count: 1 }), t("printedCount", { count: 2 }), t("printedCount", { count: 1 })]);
      expect([texts.size(175, 80), texts.size(180, 80)]).toEqual([t("common:units.size", { w: 175, h: 80 }), t("common:units.size", { w: 180, h: 80 })]);
    }
  });
});
