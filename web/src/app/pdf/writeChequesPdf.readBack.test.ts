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
import { expectedLine, ghostscriptPages, ghostscriptRewrite, hasGhostscript, pdfjsPages, pdftotextPages, rasterise } from "./testing/readBack";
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
];
/** Tanween drawn off the baseline, as amounts in words have it. */
const MARKED: Shown = { text: "أحد عشر ألفاً", dir: "rtl" };

const faces = fontCatalogue.flatMap((entry) => printWeights.map((weight) => ({ family: entry.family, weight })));

/** One line per text, one under the other, right-to-left ones aligned right. */
function linesOf(family: string, weight: number, shown: readonly Shown[]): TextOp[] {
  const font = { family, weight, sizePt: 14, color: "#000000", letterSpacing: 0 };
  return shown.map(({ text, dir }, index) => textOp(`f${index}`, { text, dir, align: dir === "rtl" ? "right" : "left", x: 5, y: 4 + index * 12, w: 160, h: 10, font }));
}

function pageOf(ops: readonly TextOp[]) {
  return chequeOf(ops.map((op) => fieldOf(op.fieldId, [op])), 175, 60);
}

describe("the PDF's text read back", () => {
  const shown = [...SHOWN, MARKED];
  let bytes: Uint8Array;
  // Eighteen whole fonts to parse and compress: seconds alone, more beside the other suites.
  beforeAll(async () => {
    bytes = await writeChequesPdf(
      faces.map((face) => pageOf(linesOf(face.family, face.weight, shown))),
      deps,
    );
  }, 60_000);

  it("is the text shown, by pdftotext, in every family (Arabic in a Latin one drawn in the fallback)", () => {
    const expected = shown.map((line) => line.text);
    expect(pdftotextPages(bytes)).toEqual(faces.map(() => expected));
  });

  it("is the text shown, by pdf.js, in every family", async () => {
    const pages = await pdfjsPages(bytes, (_page, line) => shown[line]?.dir === "rtl");
    expect(pages).toEqual(faces.map(() => shown.map((line) => line.text)));
  });
});

describe.skipIf(!hasGhostscript)("the PDF's text read by Ghostscript", () => {
  // Ghostscript 10.0's reader garbles a code that maps to more than one character (a ligature,
  // a letter with its vowel sign), so these are the texts Noto Naskh Arabic draws one glyph per
  // character, dots and brackets included.
  const naskh = printWeights.map((weight) => pageOf(linesOf("Noto Naskh Arabic", weight, SHOWN)));

  it("is the text shown, as it lays lines out left to right", async () => {
    const pages = ghostscriptPages(await writeChequesPdf(naskh, deps));
    const seen = SHOWN.map((line) => (line.dir === "rtl" ? [...line.text].reverse().join("") : line.text));
    expect(pages).toEqual(naskh.map(() => seen));
  });

  it("stays the text shown after Ghostscript rewrites the PDF", async () => {
    const rewritten = ghostscriptRewrite(await writeChequesPdf(naskh, deps));
    expect(pdftotextPages(rewritten)).toEqual(naskh.map(() => SHOWN.map((line) => line.text)));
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
    const ops = [...linesOf("Noto Naskh Arabic", 400, SHOWN), ...linesOf("Roboto", 700, [...SHOWN, MARKED]).map((op) => ({ ...op, y: op.y + 34, scaleX: 0.9 }))];
    const written = await writeChequesPdf([chequeOf(ops.map((op, index) => fieldOf(`f${index}`, [op])), 175, 90)], deps);
    const bare = await glyphIdsPdf(ops, 175, 90);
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
