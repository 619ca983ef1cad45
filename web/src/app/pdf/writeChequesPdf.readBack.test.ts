/**
 * The text layer of the written PDF: what pdftotext, pdf.js and Ghostscript read back is the text
 * shown, in every print family, while the page looks exactly as a PDF showing the same glyphs by
 * their ids.
 */
import fontkit from "@pdf-lib/fontkit";
import { readFileSync } from "node:fs";
import {
  beginText,
  decodePDFRawStream,
  endText,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFRawStream,
  popGraphicsState,
  pushGraphicsState,
  setFillingRgbColor,
  setFontAndSize,
  setTextMatrix,
  showText,
  type PDFFont,
} from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { chequeOf, fieldOf, textOp } from "../cheque/testing/renders";
import type { TextDirection } from "../model/language";
import { amountToWords } from "../model/words";
import { fontCatalogue, printWeights } from "../render/fontCatalogue";
import type { TextOp } from "../render/types";
import { loadNodeFont } from "./testing/nodeFonts";
import { expectedLine, ghostscriptRewritten, pdfjsRead, pdftotextPages, rasterise, readersPages, type ReadersPages } from "./testing/readBack";
import { PT_PER_MM, writeChequesPdf, type PdfWriterDeps } from "./writeChequesPdf";

const k = PT_PER_MM;
const deps: PdfWriterDeps = { loadFont: loadNodeFont, loadImage: async () => null };

interface Shown {
  text: string;
  dir: TextDirection;
}

const SHOWN: readonly Shown[] = [
  // ش ة ج ن ت غ ف: letters the Arabic fonts draw as a base shape and separate dots.
  { text: "شركة جنوب تغليف", dir: "rtl" },
  // Brackets drawn mirrored in a right-to-left run.
  { text: "(مصر)", dir: "rtl" },
  // "fi" drawn as one glyph in most families.
  { text: "five fifty", dir: "ltr" },
  // Tanween drawn off the baseline, as amounts in words have it, on the line's leftmost letter.
  { text: "أحد عشر ألفاً", dir: "rtl" },
];
/**
 * Kasra under a final feh (Noto Sans Arabic has no anchor for it where fontkit first looks),
 * tanween on a letter with a space to its left, and a vowel sign inside a lam-alef ligature.
 */
const VOWELLED: Shown = { text: "ألفِ جنيهٍ لَا غير", dir: "rtl" };
/** Amounts in words and payees as cheques carry them; the amounts have no-break spaces. */
const WORDS: readonly Shown[] = [
  { text: "office fifty fine", dir: "ltr" },
  { text: amountToWords("1250075.50", { lang: "en", currency: "EGP" }), dir: "ltr" },
  { text: amountToWords("1250075.50", { lang: "ar", currency: "EGP" }), dir: "rtl" },
  { text: "مؤسسة الأمل للمقاولات العامة", dir: "rtl" },
  { text: "Cairo Office Supplies LLC", dir: "ltr" },
];
const shown = [...SHOWN, VOWELLED, ...WORDS];

const faces = fontCatalogue.flatMap((entry) => printWeights.map((weight) => ({ family: entry.family, script: entry.script, weight })));
type Face = (typeof faces)[number];

/** One line per text, one under the other, right-to-left ones aligned right. */
function linesOf(family: string, weight: number, lines: readonly Shown[]): TextOp[] {
  const font = { family, weight, sizePt: 11, color: "#000000", letterSpacing: 0 };
  return lines.map(({ text, dir }, index) => textOp(`f${index}`, { text, dir, align: dir === "rtl" ? "right" : "left", x: 5, y: 4 + index * 9, w: 190, h: 8, font }));
}

function pageOf(ops: readonly TextOp[]) {
  return chequeOf(ops.map((op) => fieldOf(op.fieldId, [op])), 200, 100);
}

/** A line as it is seen, left to right: a right-to-left one turned around. */
const seenLine = (line: Shown) => (line.dir === "rtl" ? [...line.text].reverse().join("") : line.text);

/** Each page's lines that `keep` names for its face, by their place among the lines shown. */
function kept(pages: readonly (readonly string[])[], keep: (face: Face, line: Shown) => boolean): string[][] {
  return pages.map((page, at) => page.filter((_text, index) => keep(faces[at] as Face, shown[index] as Shown)));
}

/** What every face's page should read: each line shown that `keep` names, as `read` gives it. */
function expected(read: (line: Shown, face: Face) => string, keep: (face: Face, line: Shown) => boolean = () => true): string[][] {
  return faces.map((face) => shown.filter((line) => keep(face, line)).map((line) => read(line, face)));
}

const CONTROL = /[\p{Cc}\p{Cf}]/u;

// Readers' own habits, each named where it is allowed for, whoever wrote the PDF:
/** Readers that rebuild spaces from the gaps between glyphs write a no-break space as a space. */
const spacesFromGaps = (text: string) => text.replaceAll("\u00a0", " ");
/**
 * Ghostscript's text device (10.0) and MuPDF (1.21) read no ActualText and give every glyph drawn a
 * character of its own: a glyph that stands for no character (dots and vowel signs a font draws
 * apart from their letter) is U+0000 in Ghostscript's text and U+FFFD in MuPDF's, where its map
 * back to text gives it the empty text. Ghostscript puts one drawn off the baseline on a line of
 * its own, and one drawn apart from its letter (Amiri's tanween) as a word of its own, a space after it.
 */
const ghostscriptTextless = (line: string) => line.replace(/\0 ?/g, "").trim();
const mupdfTextless = (line: string) => line.replaceAll("\ufffd", "").trim();
/**
 * Ghostscript's text device puts a run of spaces after a letter whose vowel sign the font draws on
 * the baseline (Noto Sans Arabic's kasra and tanween under a final letter, Amiri's kasra).
 */
const vowelOnBaseline = (face: Face, line: Shown) => line === VOWELLED && (face.family === "Noto Sans Arabic" || face.family === "Amiri");
/** Brackets drawn in a Latin family around Arabic drawn in the fallback: two fonts on one line. */
const bracketsInLatin = (face: Face, line: Shown) => face.script === "latin" && line === SHOWN[1];
/**
 * pypdf ends a right-to-left run at any character it does not count as right-to-left or neutral,
 * a no-break space among them, and at every change of font; it puts the runs of a line in the
 * order they are drawn, left to right.
 */
const pypdfRuns = (line: Shown) => (line.dir === "rtl" ? line.text.split("\u00a0").reverse().join("\u00a0") : line.text);

/**
 * pdf.js takes a vowel sign (Unicode's Mn) for a character of no width and does not look at where
 * it stands: met right after a space, it is read after that space and a space of its own is put
 * before the letter it belongs to; met first on a line, it is read at the end of the line before.
 * In a right-to-left line the vowel signs of a word's last letter are drawn first, at its left.
 * pdf.js skips format characters before it places anything, so only a character of another kind
 * written before them changes that, and the only such ones that read as nothing are control
 * characters (U+0000), which the PDF does not carry.
 */
const pdfjsVowelAfterSpace = (text: string) => text.replace(/(\p{L})(\p{M}+)(?=\s)/gu, "$1 $2");
function pdfjsCopied(lines: readonly Shown[]): string[] {
  const copied = lines.map((line) => spacesFromGaps(line.dir === "rtl" ? pdfjsVowelAfterSpace(line.text) : line.text));
  lines.forEach((line, index) => {
    const last = line.dir === "rtl" ? /\p{M}+$/u.exec(copied[index] ?? "") : null;
    if (!last || index === 0) return;
    copied[index] = (copied[index] ?? "").slice(0, -last[0].length);
    copied[index - 1] += last[0];
  });
  return copied;
}

describe("the PDF's text read back", () => {
  let bytes: Uint8Array;
  let rewritten: Awaited<ReturnType<typeof ghostscriptRewritten>>;
  let readers: ReadersPages;
  let pdfjs: Awaited<ReturnType<typeof pdfjsRead>>;
  // Eighteen whole fonts to parse and compress: seconds alone, more beside the other suites. The
  // readers run side by side on the one PDF.
  beforeAll(async () => {
    bytes = await writeChequesPdf(
      faces.map((face) => pageOf(linesOf(face.family, face.weight, shown))),
      deps,
    );
    [readers, pdfjs, rewritten] = await Promise.all([
      readersPages(bytes),
      pdfjsRead(bytes, (_page, line) => shown[line]?.dir === "rtl"),
      ghostscriptRewritten(bytes),
    ]);
  }, 60_000);

  it("reads no control or format character through any reader", () => {
    const all = [readers.pdftotext, readers.mutool, readers.pypdf, pdfjs.placed, pdfjs.copied].flat(2);
    expect(all.filter((line) => CONTROL.test(line))).toEqual([]);
    // Ghostscript's only ones are its U+0000 for glyphs that stand for no character.
    expect(readers.ghostscript.flat().filter((line) => CONTROL.test(line.replaceAll("\0", "")))).toEqual([]);
  });

  it("is the text shown, by pdftotext, in every family (Arabic in a Latin one drawn in the fallback)", () => {
    // Left out, as poppler reads them whoever wrote the PDF: a line of one-letter words ("a b c"
    // reads "abc" unless its spaces are 0.4 em wide), and brackets around Latin at the end of an
    // Arabic line ("شركة (Acme)" reads "شركة ()Acme": both brackets go before the Latin run).
    expect(readers.pdftotext).toEqual(expected((line) => spacesFromGaps(line.text)));
  });

  it("is the text shown, by MuPDF, as it lays lines out left to right, in every family", () => {
    const pages = readers.mutool.map((page) => page.map(mupdfTextless).filter((line) => line !== ""));
    expect(pages).toEqual(expected((line) => spacesFromGaps(seenLine(line))));
  });

  it("is the text shown, by pypdf, in every family", () => {
    const whole = (face: Face, line: Shown) => !bracketsInLatin(face, line);
    expect(kept(readers.pypdf, whole)).toEqual(expected(pypdfRuns, whole));
  });

  it("is the text shown, by pdf.js placing its items, in every family, and as its viewer copies it where a line is one font at one height", () => {
    expect(pdfjs.placed).toEqual(expected((line) => spacesFromGaps(line.dir === "rtl" ? pdfjsVowelAfterSpace(line.text) : line.text)));
    // pdf.js copies a line's items in the order they are drawn, left to right, and starts an item
    // where the font changes or the baseline climbs: brackets drawn in a Latin family around Arabic
    // in the fallback, and Amiri's letters that climb as they join (ش before ر), come out in that order.
    const inPieces = (face: Face, line: Shown) => bracketsInLatin(face, line) || (face.family === "Amiri" && line === SHOWN[0]);
    const whole = (face: Face, line: Shown) => !inPieces(face, line);
    const copied = pdfjsCopied(shown);
    expect(kept(pdfjs.copied, whole)).toEqual(expected((line) => copied[shown.indexOf(line)] ?? "", whole));
  });

  it("is the text shown, by Ghostscript, as it lays lines out left to right, in every family", () => {
    const pages = readers.ghostscript.map((page) => page.map(ghostscriptTextless).filter((line) => line !== ""));
    const read = (face: Face, line: Shown) => !vowelOnBaseline(face, line);
    expect(kept(pages, read)).toEqual(expected(seenLine, read));
  });

  it("stays the text shown after Ghostscript rewrites the PDF, in every family", () => {
    // The rewrite may change which of Amiri's tall lines poppler reads first: each line's text counts.
    const pages = rewritten.pdftotext.map((page) => [...page].sort());
    expect(pages).toEqual(expected((line) => spacesFromGaps(line.text)).map((page) => page.sort()));
    // Ghostscript's text device reads the Arabic fonts of its own rewrite as glyph numbers, whoever
    // wrote the PDF (pdf-lib's own embedding of Noto Naskh Arabic too): it reads the Latin lines.
    const latin = (_face: Face, line: Shown) => line.dir === "ltr";
    const lines = rewritten.ghostscript.map((page) => page.map(ghostscriptTextless).filter((line) => line !== ""));
    expect(kept(lines, latin)).toEqual(expected((line) => line.text, latin));
  });

  it("maps every code drawn to one character at most, none of them a control or format character", async () => {
    const maps = toUnicodeMaps(await PDFDocument.load(bytes, { updateMetadata: false }));
    const targets = maps.flatMap((map) => [...map.matchAll(/^<[0-9A-F]{4}> <([0-9A-F]*)>$/gm)].map((entry) => entry[1] ?? ""));
    expect(targets.length).toBeGreaterThan(300);
    expect(targets.filter((target) => target.length !== 4 && target !== "")).toEqual([]);
    const texts = targets.map((target) => (target === "" ? "" : String.fromCharCode(Number.parseInt(target, 16))));
    expect(texts.filter((text) => CONTROL.test(text))).toEqual([]);
  });
});

describe("the map back to text", () => {
  it("is written in blocks of at most 100 entries, however many codes a font has", async () => {
    const alphabet: Shown[] = [
      { text: "ابتثجحخدذرزسشصضطظعغفقكلمنهوي ءآأؤإئى", dir: "rtl" },
      { text: "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", dir: "ltr" },
      { text: "0123456789 ٠١٢٣٤٥٦٧٨٩ .,;:!?-+=/%&*#@", dir: "ltr" },
    ];
    const bytes = await writeChequesPdf([pageOf(linesOf("Noto Naskh Arabic", 400, alphabet))], deps);
    const maps = toUnicodeMaps(await PDFDocument.load(bytes, { updateMetadata: false }));
    expect(maps).toHaveLength(1);
    const blocks = [...(maps[0] ?? "").matchAll(/(\d+) beginbfchar\n([\s\S]*?)endbfchar/g)];
    const sizes = blocks.map((block) => Number(block[1]));
    expect(sizes.reduce((total, size) => total + size, 0)).toBeGreaterThan(100);
    for (const [, declared, body] of blocks) {
      expect(Number(declared)).toBeLessThanOrEqual(100);
      expect((body ?? "").trim().split("\n")).toHaveLength(Number(declared));
    }
    expect(pdftotextPages(bytes)).toEqual([alphabet.map((line) => line.text)]);
  });
});

describe("the page drawn", () => {
  it("is, to the pixel, a PDF showing the same glyphs by their ids", async () => {
    const ops = [
      ...linesOf("Noto Naskh Arabic", 400, shown),
      ...linesOf("Roboto", 700, shown).map((op) => ({ ...op, y: op.y + 95, scaleX: 0.9 })),
      ...linesOf("Cairo", 700, shown).map((op) => ({ ...op, y: op.y + 190 })),
    ];
    const written = await writeChequesPdf([chequeOf(ops.map((op, index) => fieldOf(`f${index}`, [op])), 200, 240)], deps);
    const bare = await glyphIdsPdf(ops, 200, 240);
    const [ours, theirs] = [rasterise(written), rasterise(bare)];
    expect(ours.length).toBeGreaterThan(1000);
    expect(ours.equals(theirs)).toBe(true);
  });
});

/** The decoded ToUnicode maps of the document's fonts. */
function toUnicodeMaps(doc: PDFDocument): string[] {
  return doc.context
    .enumerateIndirectObjects()
    .map(([, object]) => object)
    .filter((object): object is PDFRawStream => object instanceof PDFRawStream)
    .map((stream) => new TextDecoder().decode(decodePDFRawStream(stream).decode()))
    .filter((text) => text.includes("begincmap") && text.includes("/Ordering (UCS)"));
}

/**
 * The ops drawn glyph by glyph with pdf-lib's own embedding of the whole font, each glyph shown by
 * its glyph id, at the places the writer's formulas give: the page as it was before codes stood
 * for texts.
 */
async function glyphIdsPdf(ops: readonly TextOp[], widthMm: number, heightMm: number): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  const page = doc.addPage([widthMm * k, heightMm * k]);
  const fonts = new Map<string, { font: PDFFont; name: PDFName }>();
  for (const op of ops) {
    const line = expectedLine(op);
    page.pushOperators(pushGraphicsState(), setFillingRgbColor(0, 0, 0), beginText());
    let current = "";
    for (const glyph of line.glyphs) {
      let found = fonts.get(glyph.path);
      if (!found) {
        const font = await doc.embedFont(readFileSync(glyph.path), { subset: false });
        found = { font, name: page.node.newFontDictionary(font.name, font.ref) };
        fonts.set(glyph.path, found);
      }
      if (glyph.path !== current) {
        current = glyph.path;
        page.pushOperators(setFontAndSize(found.name, op.font.sizePt));
      }
      page.pushOperators(
        setTextMatrix(op.scaleX, 0, 0, 1, line.left + glyph.x * op.scaleX, heightMm * k - line.baseline + glyph.dy),
        showText(PDFHexString.of(glyph.glyphId.toString(16).padStart(4, "0"))),
      );
    }
    page.pushOperators(endText(), popGraphicsState());
  }
  return doc.save();
}
