// The settings screen's pure parts: which section an address names, the correction preview's
// drawing, the amount-in-words preview and what of a typed correction is stored.
import { describe, expect, it } from "vitest";
import { defaultPrinterProfile } from "../../app/print";
import { defaultUiSettings } from "../../app/prefs";
import type { PrinterProfile } from "../../app/data/repos";
import { correctionPreviewGeometry, DEFAULT_PREVIEW_SIZE } from "./correctionPreview";
import { profileAsTyped, storedProfileNumber } from "./profileEdits";
import { searchForSection, settingsSectionOf } from "./sections";
import { previewWords } from "./wordsPreview";

describe("settingsSectionOf and the address", () => {
  it.each([
    [null, "general"],
    [undefined, "general"],
    ["", "general"],
    ["bogus", "general"],
    ["Printers", "general"],
    ["printers", "printers"],
    ["about", "about"],
  ] as const)("%j names %s", (value, section) => {
    expect(settingsSectionOf(value)).toBe(section);
  });

  it("drops the parameter for general and sets it for the others, keeping other keys", () => {
    const current = new URLSearchParams("section=fonts&x=1");
    expect(searchForSection(current, "general").toString()).toBe("x=1");
    expect(searchForSection(current, "printers").toString()).toBe("section=printers&x=1");
    expect(current.toString()).toBe("section=fonts&x=1");
  });
});

/** The corner points of a closed outline path "M x y L x y L x y L x y Z". */
function corners(path: string): Array<[number, number]> {
  const numbers = path.match(/-?\d+(?:\.\d+)?/g)!.map(Number);
  expect(path.endsWith(" Z")).toBe(true);
  return [0, 2, 4, 6].map((i) => [numbers[i]!, numbers[i + 1]!]);
}

const profile = (changes: Partial<PrinterProfile>): PrinterProfile => ({ ...defaultPrinterProfile(), ...changes });

describe("correctionPreviewGeometry", () => {
  const size = { widthMm: 175, heightMm: 82 };

  it("draws the page with 8 mm of margin and, without corrections, one outline centred at the top", () => {
    const geometry = correctionPreviewGeometry(DEFAULT_PREVIEW_SIZE, defaultPrinterProfile());
    expect(geometry.viewBox).toEqual([-8, -8, 226, 313]);
    expect(corners(geometry.plainPath)).toEqual([
      [17.5, 0],
      [192.5, 0],
      [192.5, 82],
      [17.5, 82],
    ]);
    expect(geometry.correctedPath).toBe(geometry.plainPath);
    expect(geometry.anchor).toEqual({ x: 17.5, y: 0 });
  });

  it("shows offsets three times over: 1.5 across and −2 down move the outline 4.5 and −6", () => {
    const geometry = correctionPreviewGeometry(size, profile({ offsetXMm: 1.5, offsetYMm: -2 }));
    const plain = corners(geometry.plainPath);
    const moved = corners(geometry.correctedPath);
    moved.forEach(([x, y], i) => {
      expect(x - plain[i]![0]).toBeCloseTo(4.5, 10);
      expect(y - plain[i]![1]).toBeCloseTo(-6, 10);
    });
    expect(geometry.anchor).toEqual({ x: 22, y: -6 });
  });

  it("scales from the registration corner, which keeps its place and carries the dot", () => {
    const geometry = correctionPreviewGeometry(size, profile({ scaleX: 102, scaleY: 102, registration: "bottom_right" }));
    const [topLeft, , bottomRight] = corners(geometry.correctedPath);
    expect(bottomRight).toEqual([192.5, 82]);
    expect(topLeft).toEqual([14, -1.64]);
    expect(geometry.anchor).toEqual({ x: 192.5, y: 82 });
    expect(corners(geometry.plainPath)[2]).toEqual([192.5, 82]);
  });

  it("turns a quarter turn: the cheque stands on the page, narrow side across", () => {
    const geometry = correctionPreviewGeometry(size, profile({ rotation: 90, offsetXMm: 1 }));
    expect(corners(geometry.plainPath)).toEqual([
      [146, 0],
      [146, 175],
      [64, 175],
      [64, 0],
    ]);
    expect(corners(geometry.correctedPath)[0]).toEqual([149, 0]);
    expect(geometry.anchor).toEqual({ x: 149, y: 0 });
  });

  it("rounds every coordinate to hundredths", () => {
    const geometry = correctionPreviewGeometry({ widthMm: 100.123, heightMm: 50.456 }, profile({ offsetXMm: 0.1 }));
    for (const value of geometry.correctedPath.match(/-?\d+(?:\.\d+)?/g)!) expect(value).toMatch(/^-?\d+(\.\d{1,2})?$/);
  });
});

describe("previewWords", () => {
  const en = defaultUiSettings.wordsStyleEn;
  const ar = defaultUiSettings.wordsStyleAr;

  it("writes 666666.67 with the style, without no-break spaces", () => {
    const withOnly = previewWords("en", "EGP", en);
    const without = previewWords("en", "EGP", { ...en, only: false });
    expect(withOnly).toMatch(/only$/);
    expect(without).not.toMatch(/only/);
    expect(withOnly.startsWith(without.slice(0, 40))).toBe(true);
    const dollars = previewWords("en", "USD", { ...en, only: false });
    expect(dollars).toMatch(/dollars/i);
    expect(dollars).not.toBe(without);
    const arabic = previewWords("ar", "USD", ar);
    expect(arabic).toMatch(/^فقط/);
    for (const text of [withOnly, without, dollars, arabic]) {
      expect(text).not.toContain("\u00A0");
      expect(text).toMatch(/\S/);
    }
  });

  it("leaves the line empty when the settings cannot be written", () => {
    expect(previewWords("en", "XYZ" as never, en)).toBe("");
    expect(previewWords("en", "EGP", { ...en, fraction: "bogus" as never })).toBe("");
  });
});

describe("stored corrections", () => {
  it.each([
    ["offsetXMm", 60, 50],
    ["offsetXMm", -60, -50],
    ["offsetYMm", 1.55, 1.6],
    ["offsetYMm", null, 0],
    ["scaleX", 12, 80],
    ["scaleY", 121, 120],
    ["scaleY", null, 100],
    ["scaleX", 101.01, 101],
  ] as const)("%s typed %j is stored as %j", (key, typed, stored) => {
    expect(storedProfileNumber(key, typed)).toBe(stored);
  });

  it("lets the preview follow what is typed, an emptied field counting as neutral", () => {
    const shown = profileAsTyped(profile({ offsetXMm: 2, scaleX: 101 }), { offsetXMm: 60, scaleX: null });
    expect(shown).toMatchObject({ offsetXMm: 60, scaleX: 100, offsetYMm: 0 });
  });
});
