import fontkit from "@pdf-lib/fontkit";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { amountToWords } from "../model/words";
import { fallbackFontFamily, fontCatalogue, printWeights } from "../render/fontCatalogue";
import { createShaper, fontRuns, layoutText, shapeText, visualRuns, type ShapeFont, type ShapingEngine } from "./shapeText";
import { nodeFontPath } from "./testing/nodeFonts";

const engine = (family: string, weight = 400): ShapeFont => ({
  engine: fontkit.create(readFileSync(nodeFontPath(family, weight))) as ShapingEngine,
});
const notoSans = engine("Noto Sans");
const naskh = engine("Noto Naskh Arabic");

describe("visualRuns", () => {
  it.each([
    [
      "an English name inside an Arabic payee",
      "شركة Acme للتجارة",
      "rtl",
      [
        { text: " للتجارة", rtl: true },
        { text: "Acme", rtl: false },
        { text: "شركة ", rtl: true },
      ],
    ],
    ["a parenthesis inside Arabic text, mirrored", "أحمد (فرع)", "rtl", [{ text: "أحمد )فرع(", rtl: true }]],
    ["a parenthesis in a left-to-right line, kept", "Ali (HQ)", "ltr", [{ text: "Ali (HQ)", rtl: false }]],
    [
      "an Arabic name inside an English line",
      "Pay أحمد now",
      "ltr",
      [
        { text: "Pay ", rtl: false },
        { text: "أحمد", rtl: true },
        { text: " now", rtl: false },
      ],
    ],
    ["digits inside Arabic keep their order", "مبلغ 1500", "rtl", [{ text: "1500", rtl: false }, { text: "مبلغ ", rtl: true }]],
    ["nothing", "", "ltr", []],
  ] as const)("%s", (_name, text, dir, runs) => {
    expect(visualRuns(text, dir)).toEqual(runs);
  });
});

/** A stand-in font with the given characters. */
function fakeFont(name: string, characters: string): ShapeFont & { name: string } {
  const has = new Set([...characters].map((char) => char.codePointAt(0)));
  return { name, engine: { hasGlyphForCodePoint: (codePoint: number) => has.has(codePoint) } as unknown as ShapingEngine };
}

describe("fontRuns", () => {
  const arabic = fakeFont("arabic", "شركة ");
  const withLatin = fakeFont("fallback", "شركةA");
  const withoutLatin = fakeFont("fallback", "شركة");
  it.each([
    ["a Latin letter the fallback has comes from the fallback", withLatin, [["شركة ", "arabic"], ["A", "fallback"]]],
    ["a letter neither has stays with the primary font", withoutLatin, [["شركة A", "arabic"]]],
  ] as const)("%s", (_name, fallback, expected) => {
    const runs = fontRuns("شركة A", arabic, fallback);
    expect(runs.map((run) => [run.text, (run.font as { name: string }).name])).toEqual(expected);
  });
});

describe("shapeText", () => {
  it("widens a 10-glyph text by 10 pt for 1 pt of letter spacing", () => {
    const fonts = { primary: notoSans, fallback: naskh };
    const plain = shapeText("ABCDEFGHIJ", "ltr", fonts, 12);
    const spaced = shapeText("ABCDEFGHIJ", "ltr", fonts, 12, 1);
    expect(spaced.glyphs).toHaveLength(10);
    expect(spaced.widthPt - plain.widthPt).toBeCloseTo(10, 9);
    expect(spaced.glyphs[9]!.x - plain.glyphs[9]!.x).toBeCloseTo(9, 9);
  });

  it("lays an Arabic payee with an English name out left to right on the page, each script in its font", () => {
    const shaped = shapeText("شركة Acme للتجارة", "rtl", { primary: naskh, fallback: naskh }, 12);
    const latin = shapeText("Acme", "ltr", { primary: naskh, fallback: naskh }, 12);
    // "Acme" sits between the two Arabic words: after the glyphs of " للتجارة", before "شركة ".
    const acmeIds = latin.glyphs.map((glyph) => glyph.glyphId);
    const ids = shaped.glyphs.map((glyph) => glyph.glyphId);
    const at = ids.findIndex((_, i) => acmeIds.every((id, j) => ids[i + j] === id));
    expect(at).toBeGreaterThan(0);
    expect(at + acmeIds.length).toBeLessThan(ids.length);
    const acme = shaped.glyphs.slice(at, at + acmeIds.length);
    expect(Math.max(...shaped.glyphs.slice(0, at).map((glyph) => glyph.x))).toBeLessThan(acme[0]!.x);
    expect(Math.min(...shaped.glyphs.slice(at + acmeIds.length).map((glyph) => glyph.x))).toBeGreaterThan(acme.at(-1)!.x);
    expect(shaped.segments.map((segment) => [segment.text, segment.dir])).toEqual([
      [" للتجارة", "rtl"],
      ["Acme", "ltr"],
      ["شركة ", "rtl"],
    ]);
  });

  it("draws nothing for bidi controls and nothing for an empty text", () => {
    const fonts = { primary: notoSans, fallback: naskh };
    expect(shapeText("", "ltr", fonts, 12)).toEqual({ glyphs: [], segments: [], widthPt: 0 });
    const marked = shapeText("1\u200E2", "ltr", fonts, 12);
    const bare = shapeText("12", "ltr", fonts, 12);
    expect(marked.glyphs.map((glyph) => glyph.glyphId)).toEqual(bare.glyphs.map((glyph) => glyph.glyphId));
    expect(marked.widthPt).toBeCloseTo(bare.widthPt, 9);
  });

  it("shapes a text again from memory exactly as afresh, whatever its size, spacing, direction or fallback", () => {
    const shape = createShaper<ShapeFont>();
    const cases = [
      ["شركة Acme للتجارة", "rtl", { primary: naskh, fallback: notoSans }, 12, 0],
      ["شركة Acme للتجارة", "rtl", { primary: naskh, fallback: notoSans }, 9, 0.5],
      ["شركة Acme للتجارة", "ltr", { primary: naskh, fallback: notoSans }, 12, 0],
      ["شركة Acme للتجارة", "rtl", { primary: notoSans, fallback: naskh }, 12, 0],
    ] as const;
    for (const [text, dir, fonts, size, spacing] of [...cases, ...cases]) {
      expect(shape(text, dir, fonts, size, spacing)).toEqual(shapeText(text, dir, fonts, size, spacing));
    }
  });
});

describe("a document's shaping, word by word from memory", () => {
  // Amounts in words and names as cheques carry them, and the meetings across a space that the
  // print fonts do shape: Roboto kerns a space before "T", Noto Naskh Arabic sets a vowel sign
  // that follows a space on it.
  const amounts = ["0.50", "11000", "1250075.50", "92.92", "388011744.53", "24197065.21", "999999999999.99", "7", "100200300.04"];
  const texts: (readonly [string, "ltr" | "rtl"])[] = [
    ...amounts.flatMap((amount) => [
      [amountToWords(amount, { lang: "en", currency: "EGP" }), "ltr"] as const,
      [amountToWords(amount, { lang: "ar", currency: "EGP" }), "rtl"] as const,
    ]),
    ...[
      "محمد عبد الرحمن السيد",
      "مؤسسة الأمل للمقاولات العامة",
      "شركة الأمل للتجارة (Acme)",
      "Nile Trading and Distribution Co.",
      "Fiona's \"quote\" T. Y. V, W. A AV To Ta",
      "ألفِ جنيهٍ لَا غير",
      "  leading, trailing and double  spaces ",
      "ًٌ ٍ ّ",
      "Invoice 1234 / rent 12/05/2026 ٤٥٦",
    ].flatMap((text) => [[text, "ltr"] as const, [text, "rtl"] as const]),
  ];
  const glyphsOf = (shaped: ReturnType<typeof shapeText<ShapeFont>>) => shaped.glyphs.map((glyph) => [glyph.glyphId, glyph.x, glyph.dy]);

  it.each(fontCatalogue.flatMap((entry) => printWeights.map((weight) => [entry.family, weight] as const)))(
    "draws the glyphs of the whole text where it would, in %s %i",
    (family, weight) => {
      const fonts = { primary: engine(family, weight), fallback: engine(fallbackFontFamily, weight) };
      const shape = createShaper<ShapeFont>();
      for (const [text, dir] of [...texts, ...texts]) {
        expect(glyphsOf(shape(text, dir, fonts, 12)), `${text} (${dir})`).toEqual(glyphsOf(shapeText(text, dir, fonts, 12)));
      }
    },
  );
});

describe("the text each glyph stands for", () => {
  const cairo = engine("Cairo");
  const roboto = engine("Roboto");
  // Glyphs left to right on the page; a right-to-left run's are read back turned around, so a
  // glyph drawn for several of its letters holds them as they are seen.
  it.each([
    ["dots the font draws apart from their letter carry no text", naskh, "ش", "rtl", ["", "ش"]],
    ["a bracket drawn mirrored stands for the bracket the text has", naskh, "(مصر)", "rtl", [")", "ر", "ص", "م", "("]],
    ["a Latin ligature stands for its letters", roboto, "fi", "ltr", ["fi"]],
    ["an Arabic ligature stands for its letters", cairo, "مصر", "rtl", ["رص", "م"]],
    ["a vowel sign joins its letter's text", naskh, "هاً", "rtl", ["", "ًا", "ه"]],
    ["a ligature around its first letter's vowel sign takes it where the text has it", cairo, "لَا", "rtl", ["", "اَل"]],
    ["a combining accent joins its letter's text", notoSans, "e\u0301", "ltr", ["e\u0301", ""]],
  ] as const)("%s", (_name, font, text, dir, texts) => {
    expect(shapeText(text, dir, { primary: font, fallback: naskh }, 12).glyphs.map((glyph) => glyph.text)).toEqual(texts);
  });
});

describe("a mark whose letter has no anchor for it in a lookup's first subtable", () => {
  // Noto Sans Arabic gives feh no anchor for kasra and kasratan in the first subtable of its
  // mark attachment and one in a later subtable. The positions are the browser's shaper's.
  it.each([
    ["kasra under a final feh", 400, "ألفِ", [425, 318, -25], [281, 774, -48]],
    ["kasra under a final feh, bold", 700, "ألفِ", [425, 349, -18], [281, 759, 26]],
    ["kasratan under a lone feh", 400, "فٍ", [426, 342, -31], [281, 683, 38]],
    ["kasratan under a lone feh, bold", 700, "فٍ", [426, 366, -31], [281, 682, 129]],
  ] as const)("%s is laid out where the later subtable puts it", (_name, weight, text, mark, dots) => {
    const font = engine("Noto Sans Arabic", weight);
    const glyphs = layoutText(text, "rtl", { primary: font, fallback: font }).glyphs;
    const placed = glyphs.slice(0, 2).map((glyph) => [glyph.glyphId, glyph.xOffset, glyph.yOffset]);
    expect(placed).toEqual([mark, dots]);
  });
});
