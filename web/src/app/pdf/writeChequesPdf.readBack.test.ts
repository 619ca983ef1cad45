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
import { fontCatalogue, printWeights } from "../render/fontCatalogue";
import type { TextOp } from "../render/types";
import { loadNodeFont } from "./testing/nodeFonts";
import { expectedLine, ghostscriptPages, ghostscriptRewrite, pdfjsRead, pdftotextPages, rasterise } from "./testing/readBack";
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
const shown = [...SHOWN, VOWELLED];

const faces = fontCatalogue.flatMap((entry) => printWeights.map((weight) => ({ family: entry.family, script: entry.script, weight })));
type Face = (typeof faces)[number];

/** One line per text, one under the other, right-to-left ones aligned right. */
function linesOf(family: string, weight: number, lines: readonly Shown[]): TextOp[] {
  const font = { family, weight, sizePt: 14, color: "#000000", letterSpacing: 0 };
  return lines.map(({ text, dir }, index) => textOp(`f${index}`, { text, dir, align: dir === "rtl" ? "right" : "left", x: 5, y: 4 + index * 12, w: 160, h: 10, font }));
}

function pageOf(ops: readonly TextOp[]) {
  return chequeOf(ops.map((op) => fieldOf(op.fieldId, [op])), 175, 70);
}

/** The lines as they are seen, left to right: right-to-left ones turned around. */
const seen = (lines: readonly Shown[]) => lines.map((line) => (line.dir === "rtl" ? [...line.text].reverse().join("") : line.text));

/** Each page's lines that `keep` names for its face, by their place among the lines shown. */
function kept(pages: readonly (readonly string[])[], keep: (face: Face, line: Shown) => boolean): string[][] {
  return pages.map((page, at) => page.filter((_text, index) => keep(faces[at] as Face, shown[index] as Shown)));
}

describe("the PDF's text read back", () => {
  const texts = shown.map((line) => line.text);
  let bytes: Uint8Array;
  let rewritten: Uint8Array;
  // Eighteen whole fonts to parse and compress: seconds alone, more beside the other suites.
  beforeAll(async () => {
    bytes = await writeChequesPdf(
      faces.map((face) => pageOf(linesOf(face.family, face.weight, shown))),
      deps,
    );
    rewritten = ghostscriptRewrite(bytes);
  }, 60_000);

  it("is the text shown, by pdftotext, in every family (Arabic in a Latin one drawn in the fallback)", () => {
    // Left out, as poppler reads them whoever wrote the PDF: a line of one-letter words ("a b c"
    // reads "abc" unless its spaces are 0.4 em wide), and brackets around Latin at the end of an
    // Arabic line ("شركة (Acme)" reads "شركة ()Acme": both brackets go before the Latin run).
    expect(pdftotextPages(bytes)).toEqual(faces.map(() => texts));
  });

  it("is the text shown, by pdf.js placing its items, in every family, and as its viewer copies it where a line is one font at one height", async () => {
    const { placed, copied } = await pdfjsRead(bytes, (_page, line) => shown[line]?.dir === "rtl");
    expect(placed).toEqual(faces.map(() => texts));
    // pdf.js copies a line's items in the order they are drawn, left to right, and starts an item
    // where the font changes or the baseline climbs: brackets drawn in a Latin family around Arabic
    // in the fallback, and Amiri's letters that climb as they join (ش before ر), come out in that order.
    const inPieces = (face: Face, line: Shown) =>
      (face.script === "latin" && line === SHOWN[1]) || (face.family === "Amiri" && line === SHOWN[0]);
    const whole = (face: Face, line: Shown) => !inPieces(face, line);
    expect(kept(copied, whole)).toEqual(faces.map((face) => shown.filter((line) => whole(face, line)).map((line) => line.text)));
  });

  it("is the text shown, by Ghostscript, as it lays lines out left to right, in every family", () => {
    // Where a font draws a vowel sign on the baseline (Noto Sans Arabic's kasra and tanween under
    // a final letter, Amiri's kasra), Ghostscript's text device puts a run of spaces after the
    // letter ("جنيهٍ" reads "ٍه    ينج"), which it does not without the vowel sign.
    const onBaseline = (face: Face, line: Shown) => line === VOWELLED && (face.family === "Noto Sans Arabic" || face.family === "Amiri");
    const read = (face: Face, line: Shown) => !onBaseline(face, line);
    expect(kept(ghostscriptPages(bytes), read)).toEqual(faces.map((face) => seen(shown.filter((line) => read(face, line)))));
  });

  it("stays the text shown after Ghostscript rewrites the PDF, in every family", () => {
    // The rewrite may change which of Amiri's tall lines poppler reads first: each line's text counts.
    const pages = pdftotextPages(rewritten).map((page) => [...page].sort());
    expect(pages).toEqual(faces.map(() => [...texts].sort()));
    // Ghostscript's text device reads the Arabic fonts of its own rewrite as glyph numbers, whoever
    // wrote the PDF (pdf-lib's own embedding of Noto Naskh Arabic too): it reads the Latin lines.
    const latin = (_face: Face, line: Shown) => line.dir === "ltr";
    const latinTexts = shown.filter((line) => line.dir === "ltr").map((line) => line.text);
    expect(kept(ghostscriptPages(rewritten), latin)).toEqual(faces.map(() => latinTexts));
  });

  it("has each code stand for one character at most", async () => {
    const maps = toUnicodeMaps(await PDFDocument.load(bytes, { updateMetadata: false }));
    const targets = maps.flatMap((map) => [...map.matchAll(/^<[0-9A-F]{4}> <([0-9A-F]*)>$/gm)].map((entry) => entry[1]));
    expect(targets.length).toBeGreaterThan(300);
    expect(targets.filter((target) => target?.length !== 4)).toEqual([]);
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
      ...linesOf("Roboto", 700, shown).map((op) => ({ ...op, y: op.y + 60, scaleX: 0.9 })),
      ...linesOf("Cairo", 400, [VOWELLED]).map((op) => ({ ...op, y: op.y + 120 })),
    ];
    const written = await writeChequesPdf([chequeOf(ops.map((op, index) => fieldOf(`f${index}`, [op])), 175, 140)], deps);
    const bare = await glyphIdsPdf(ops, 175, 140);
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
