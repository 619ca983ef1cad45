// @vitest-environment jsdom
import i18next from "i18next";
import { describe, expect, it } from "vitest";
import { setUpI18n } from "./initI18n";
import { applyDocumentLanguage } from "./languages";
import { buildI18nResources, i18nResources, type I18nResources, type TranslationTable } from "./resources";

const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const formsByLanguage = { en: ["one", "other"], ar: ["zero", "one", "two", "few", "many", "other"] } as const;

function leafKeys(table: TranslationTable, prefix = ""): string[] {
  return Object.entries(table).flatMap(([key, value]) =>
    typeof value === "string" ? [`${prefix}${key}`] : leafKeys(value, `${prefix}${key}.`),
  );
}

/** Key without plural suffix -> the plural forms present (empty for a plain key). */
function keyShapes(table: TranslationTable): Map<string, string[]> {
  const shapes = new Map<string, string[]>();
  for (const key of leafKeys(table)) {
    const match = PLURAL_SUFFIX.exec(key);
    const base = match ? key.slice(0, match.index) : key;
    const forms = shapes.get(base) ?? [];
    if (match) forms.push(match[1]!);
    shapes.set(base, forms);
  }
  return shapes;
}

async function instance(language: string, resources: I18nResources = i18nResources) {
  return setUpI18n(i18next.createInstance(), language, resources);
}

describe("translation tables", () => {
  const namespaces = Object.keys(i18nResources.en);

  it("finds the shared table under the namespace common", () => {
    expect(namespaces).toContain("common");
    expect(Object.keys(i18nResources.ar).sort()).toEqual([...namespaces].sort());
  });

  it.each(namespaces)("%s: English and Arabic have the same keys, with each language's plural forms", (namespace) => {
    const en = keyShapes(i18nResources.en[namespace]!);
    const ar = keyShapes(i18nResources.ar[namespace] ?? {});
    expect([...ar.keys()].sort()).toEqual([...en.keys()].sort());
    for (const [key, forms] of en) {
      if (forms.length === 0) {
        expect(ar.get(key), key).toEqual([]);
        continue;
      }
      expect([...forms].sort(), key).toEqual([...formsByLanguage.en].sort());
      expect([...ar.get(key)!].sort(), key).toEqual([...formsByLanguage.ar].sort());
    }
  });

  it("files tables by the folder that holds their i18n folder", () => {
    const table = { a: "x" };
    expect(
      buildI18nResources({
        "/src/app/i18n/en.json": table,
        "/src/features/print/i18n/ar.json": table,
        "/src/features/print/i18n/fr.json": table,
        "/src/features/print/en.json": table,
        "/src/features/print/i18n/en.json.bak": table,
      }),
    ).toEqual({ en: { common: table }, ar: { print: table } });
  });
});

describe("translating", () => {
  it.each([
    [0, "chequeBlocked_zero"],
    [1, "chequeBlocked_one"],
    [2, "chequeBlocked_two"],
    [3, "chequeBlocked_few"],
    [11, "chequeBlocked_many"],
    [100, "chequeBlocked_other"],
  ])("Arabic with count %i picks %s", async (count, form) => {
    const t = (await instance("ar")).t;
    const errors = i18nResources.ar.common!.errors as TranslationTable;
    const expected = (errors[form] as string).replace("{{count}}", String(count));
    expect(t("errors.chequeBlocked", { count })).toBe(expected);
  });

  it("spells the Arabic dual out and the English forms carry the count", async () => {
    expect((await instance("ar")).t("errors.chequeBlocked", { count: 2 })).not.toMatch(/[0-9٠-٩]/);
    const en = await instance("en");
    expect(en.t("errors.chequeBlocked", { count: 1 })).toMatch(/^Nothing was printed: a text on the cheque does not fit its lines/);
    expect(en.t("errors.chequeBlocked", { count: 4 })).toMatch(/^Nothing was printed: on 4 cheques a text/);
  });

  it("falls back to English for a key the Arabic table lacks, then to the key itself", async () => {
    const resources: I18nResources = {
      en: { common: { only: { english: "Only in English" }, both: "Both" } },
      ar: { common: { both: "كلاهما" } },
    };
    const t = (await instance("ar", resources)).t;
    expect(t("both")).toBe("كلاهما");
    expect(t("only.english")).toBe("Only in English");
    expect(t("no.such.key")).toBe("no.such.key");
  });

  it("fills in the product name without the caller, and inserts values unescaped", async () => {
    const t = (await instance("en")).t;
    expect(t("errors.startup")).toBe("Tallyquill could not start");
    expect(t("errors.startupBody", { message: "<b>disk & full</b>" })).toBe(
      "The local database could not be opened. Details: <b>disk & full</b>",
    );
    expect(t("common:actions.retry")).toBe("Try again");
  });

  it("switches the document's lang and dir together with the texts", async () => {
    const i18n = await instance("en");
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(["en", "ltr"]);
    await i18n.changeLanguage("ar");
    expect([document.documentElement.lang, document.documentElement.dir]).toEqual(["ar", "rtl"]);
    expect(i18n.t("actions.retry")).toBe("حاول مرة أخرى");
    await i18n.changeLanguage("en");
    expect(document.documentElement.dir).toBe("ltr");
  });

  it.each([
    ["ar", "ar", "rtl"],
    ["en", "en", "ltr"],
    ["fr", "en", "ltr"],
    ["", "en", "ltr"],
    [null, "en", "ltr"],
  ])("applyDocumentLanguage(%j) sets lang %s and dir %s", (language, lang, dir) => {
    const root = document.createElement("html");
    applyDocumentLanguage(language, root);
    expect([root.getAttribute("lang"), root.getAttribute("dir")]).toEqual([lang, dir]);
  });
});
