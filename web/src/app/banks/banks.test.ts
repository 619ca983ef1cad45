import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { sampleTemplate } from "../model/testdata/sampleTemplate";
import { colourChannels, contrastRatio } from "../ui/colour";
import { bankColour, banks, bankTileProps, findBank, fnv1a, normaliseBankText, OTHER_BANK_ID, searchBanks, templateOptions } from ".";

const WHITE = [255, 255, 255] as const;
const contrastWithWhite = (colour: string) => contrastRatio(colourChannels(colour)!, WHITE);

describe("the directory", () => {
  it("lists 36 banks in English name order, accents ignored, with other last", () => {
    expect(banks).toHaveLength(37);
    expect(banks.at(-1)).toMatchObject({ id: OTHER_BANK_ID, nameEn: "Other bank", nameAr: "بنك آخر", short: "", aliases: ["Other"], color: bankColour("Other bank") });
    const names = banks.slice(0, -1).map((bank) => bank.nameEn);
    expect(names.indexOf("Crédit Agricole Egypt")).toBe(names.indexOf("Commercial International Bank") + 1);
    expect(names.slice(0, 3)).toEqual(["Abu Dhabi Commercial Bank - Egypt", "Abu Dhabi Islamic Bank - Egypt", "Agricultural Bank of Egypt"]);
    expect(names.at(-1)).toBe("The United Bank");
    expect(new Set(banks.map((bank) => bank.id)).size).toBe(37);
  });

  it("gives each bank its colour, initials and the text colour that contrasts more", () => {
    const nbe = findBank("nbe")!;
    expect(nbe).toMatchObject({ initials: "NBE", color: "#006b3f", brandColor: "#006b3f", textOnBrand: "white" });
    for (const bank of banks) expect(bank.textOnBrand).toBe(contrastWithWhite(bank.color) >= contrastRatio(colourChannels(bank.color)!, [0, 0, 0]) ? "white" : "black");
  });
});

describe("normaliseBankText", () => {
  it.each([
    ["البنك الأهلي المصري", "البنك الاهلي المصري"],
    ["بنك القاهرة", "بنك القاهره"],
    ["مُصْطَفَى", "مصطفي"],
    ["بـنـك", "بنك"],
    ["ٱلبنك", "البنك"],
    ["Crédit  Agricole—Egypt!", "credit agricole egypt"],
    ["٠١٢ ۳۴۵", "012 345"],
    ["  ", ""],
  ])("%s → %s", (input, expected) => {
    expect(normaliseBankText(input)).toBe(expected);
  });
});

describe("findBank", () => {
  it.each([
    ["البنك الأهلي المصري", "nbe"],
    ["NBE", "nbe"],
    ["nbe", "nbe"],
    ["بنك القاهره", "bdc"],
    ["  national bank of EGYPT ", "nbe"],
    ["Credit Agricole", "cae"],
    ["Bank of Cairo", "bdc"],
    ["بنك عوده", "fab"],
    ["Other", OTHER_BANK_ID],
  ])("%s finds %s", (text, id) => {
    expect(findBank(text)?.id).toBe(id);
  });

  it.each(["", "  ", "MSQ", "AWB", "Nowhere Bank"])("%j finds nothing (short names match only through the id or an alias)", (text) => {
    expect(findBank(text)).toBeUndefined();
  });
});

describe("searchBanks", () => {
  const ids = (query: string) => searchBanks(query).map((bank) => bank.id);

  it("ranks name-word matches before alias matches, in directory order", () => {
    expect(ids("misr")).toEqual(["bm", "fab", "midbank"]);
  });

  it("drops the article and the hamza: الاهلي finds the four banks named with الأهلي", () => {
    expect(ids("الاهلي").sort()).toEqual(["abk", "kfh", "nbe", "qnb"]);
  });

  it("puts an exact match first and needs every word", () => {
    expect(ids("cib")[0]).toBe("cib");
    expect(ids("ahli kuwait")).toEqual(["abk", "kfh"]);
    expect(ids("arab bank")[0]).toBe("arabbank");
    expect(ids("zzz")).toEqual([]);
  });

  it("gives every bank for an empty query", () => {
    expect(ids(" ")).toEqual(banks.map((bank) => bank.id));
  });
});

describe("bankColour", () => {
  it("hashes with 32-bit FNV-1a over UTF-16 code units", () => {
    expect(fnv1a("")).toBe(0x811c9dc5);
    expect(fnv1a("a")).toBe(0xe40c292c);
    expect(fnv1a("foobar")).toBe(0xbf9cf968);
  });

  it("ignores case and surrounding spaces", () => {
    expect(bankColour(" NBE ")).toBe(bankColour("nbe"));
    expect(bankColour("nbe")).toMatch(/^#[0-9a-f]{6}$/);
  });

  it("is dark enough for white text, for every bank and any name", () => {
    for (const bank of banks) expect(contrastWithWhite(bankColour(bank.nameEn))).toBeGreaterThanOrEqual(4.5);
    fc.assert(
      fc.property(fc.string({ unit: "grapheme", maxLength: 40 }), (name) => {
        expect(contrastWithWhite(bankColour(name))).toBeGreaterThanOrEqual(4.5);
      }),
      { numRuns: 2000 },
    );
  });
});

describe("bankTileProps", () => {
  const nbeTemplate = (changes: Parameters<typeof sampleTemplate>[0] = {}) =>
    sampleTemplate({ bankName: "National Bank of Egypt", bankColor: "", bankInitials: null, bankShape: "circle", userImageAssetId: null, ...changes });

  it("shows a listed bank's names, brand colour and initials when the template sets none", () => {
    expect(bankTileProps(nbeTemplate(), "blob:x")).toEqual({
      nameEn: "National Bank of Egypt",
      nameAr: "البنك الأهلي المصري",
      color: "#006b3f",
      initials: "NBE",
      shape: "circle",
      imageUrl: null,
      size: "sm",
    });
  });

  it("lets the template's own colour, initials and picture win", () => {
    const tile = bankTileProps(nbeTemplate({ bankColor: "#123456", bankInitials: "", userImageAssetId: "pic" }), "blob:pic", "lg");
    expect(tile).toMatchObject({ color: "#123456", initials: "", imageUrl: "blob:pic", size: "lg" });
  });

  it("hashes a colour for a bank that is not listed", () => {
    expect(bankTileProps(nbeTemplate({ bankName: "Acme Savings" }), null)).toMatchObject({ nameEn: "Acme Savings", nameAr: "Acme Savings", color: bankColour("Acme Savings"), initials: null });
  });
});

describe("templateOptions", () => {
  it("labels each template with its name and its bank in the interface language, searchable by bank and size", () => {
    const template = sampleTemplate({ id: "t1", name: "Main account", bankName: "nbe", bankColor: "", bankInitials: null, widthMm: 175, heightMm: 82 });
    const [en] = templateOptions([template], {}, "en");
    const [ar] = templateOptions([template], {}, "ar");
    expect(en).toMatchObject({ value: "t1", label: "Main account", hint: "National Bank of Egypt" });
    expect(ar!.hint).toBe("البنك الأهلي المصري");
    expect(en!.keywords!.join(" ")).toContain("البنك الأهلي المصري");
    expect(en!.keywords!.join(" ")).toContain("NBE");
    expect(en!.keywords!.join(" ")).toContain("175×82 mm");
    const [unknown] = templateOptions([{ ...template, bankName: "Acme" }], {}, "ar");
    expect(unknown!.hint).toBe("Acme");
  });
});
