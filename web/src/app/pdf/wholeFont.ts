/**
 * A TrueType font embedded whole in a PDF (a Type 0 font over a CID font), built with pdf-lib's
 * object API. The font file is left untouched. Each code a page shows stands for one glyph and one
 * text, so a text reader gets back exactly the characters that glyph was drawn for: a glyph drawn
 * for two texts (the base of س and of ش, a bracket and its mirror) has a code for each, and the
 * font's CID-to-glyph map sends both to that one glyph.
 */
import type { Font } from "@pdf-lib/fontkit";
import { PDFString, type PDFContext, type PDFRef } from "pdf-lib";

/** Compresses a stream's bytes with the deflate of zlib; the PDF's FlateDecode. */
export type Deflate = (bytes: Uint8Array) => Promise<Uint8Array>;

export interface WholeFont {
  /** The font dictionary's reference, valid before `finish`. */
  readonly ref: PDFRef;
  /** The name a page's resources know the font by (its PostScript name). */
  readonly resourceTag: string;
  /** The two-byte code that shows `glyphId` and reads back as `text` (one character at most). */
  codeFor(glyphId: number, text: string): number;
  /**
   * A code for a glyph that has no outline, a hundredth of an em wide: written beside a drawn
   * glyph, it hands readers one more character of that glyph's text and paints nothing.
   */
  textCode(character: string): number;
  /**
   * Whether `textCode`'s glyph must be drawn invisibly (text render mode 3): the font has no
   * zero-width glyph without an outline, so it is one with an outline.
   */
  readonly textHidden: boolean;
  /**
   * A code that shows the font's space glyph (no ink) `width` thousandths of an em wide and reads
   * as `blank`: a blank of another font drawn between this font's glyphs (see `blankShownIn`).
   */
  blankCode(blank: string, width: number): number;
  /** Writes the font's objects; call once, after the last glyph was drawn. */
  finish(): Promise<void>;
}

/** One code of the font: the glyph it shows and the text it reads back as. */
interface Code {
  code: number;
  glyphId: number;
  text: string;
  /** Thousandths of an em, when not the glyph's own advance. */
  width?: number;
}

/**
 * Codes for glyphs that stand for no text of their own (dots a font splits off their letter, a
 * vowel sign whose text went to its letter). The map back to text gives each of them the empty
 * text, which poppler, pypdf and pdfminer read as nothing. pdf.js takes an empty text for none
 * and reads the code itself as the character, so each code is the number of an invisible format
 * character (Unicode's Cf), which pdf.js drops. Those with no effect on direction come first. A
 * font runs out of them only past some forty such glyphs in one document; then the codes are
 * ordinary ones, still mapped to the empty text.
 */
const TEXTLESS_CODES = [
  0x180e, 0x200b, 0x200c, 0x200d, 0x2060, 0x2061, 0x2062, 0x2063, 0x2064, 0x206a, 0x206b, 0x206c, 0x206d, 0x206e, 0x206f,
  0x061c, 0x200e, 0x200f, 0x2066, 0x2067, 0x2068, 0x2069, 0x202a, 0x202b, 0x202c, 0x202d, 0x202e, 0x00ad, 0x0600, 0x0601,
  0x0602, 0x0603, 0x0604, 0x0605, 0x06dd, 0x070f, 0x0890, 0x0891, 0x08e2, 0xfeff, 0xfff9, 0xfffa, 0xfffb,
];
const TEXTLESS = new Set(TEXTLESS_CODES);
const LAST_CODE = 0xffff;

const hex4 = (value: number) => value.toString(16).toUpperCase().padStart(4, "0");

/** A text as UTF-16 in hexadecimal. */
function utf16Hex(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i += 1) out += hex4(text.charCodeAt(i));
  return out;
}

/** The most entries one CMap block may hold; Ghostscript drops a map with a longer block, text and all. */
const CMAP_BLOCK = 100;

/**
 * The ToUnicode CMap: every code to the text its glyph was drawn for (empty for a glyph that
 * stands for none), in blocks a reader accepts.
 */
function toUnicodeCmap(codes: readonly Code[]): string {
  const blocks: string[] = [];
  for (let start = 0; start < codes.length; start += CMAP_BLOCK) {
    const block = codes.slice(start, start + CMAP_BLOCK);
    blocks.push(`${block.length} beginbfchar`, ...block.map((code) => `<${hex4(code.code)}> <${utf16Hex(code.text)}>`), "endbfchar");
  }
  return [
    "/CIDInit /ProcSet findresource begin",
    "12 dict begin",
    "begincmap",
    "/CIDSystemInfo <<",
    "  /Registry (Adobe)",
    "  /Ordering (UCS)",
    "  /Supplement 0",
    ">> def",
    "/CMapName /Adobe-Identity-UCS def",
    "/CMapType 2 def",
    "1 begincodespacerange",
    "<0000><ffff>",
    "endcodespacerange",
    ...blocks,
    "endcmap",
    "CMapName currentdict /CMap defineresource pop",
    "end",
    "end",
  ].join("\n");
}

/** The CID font's W array: runs of consecutive codes with their glyphs' widths in thousandths of an em. */
function widthsArray(codes: readonly Code[], widthOf: (glyphId: number) => number): (number | number[])[] {
  const widths: (number | number[])[] = [];
  let run: number[] = [];
  codes.forEach((code, index) => {
    const previous = codes[index - 1];
    if (!previous) widths.push(code.code);
    else if (code.code - previous.code !== 1) {
      widths.push(run, code.code);
      run = [];
    }
    run.push(code.width ?? widthOf(code.glyphId));
  });
  if (codes.length > 0) widths.push(run);
  return widths;
}

/** The CID-to-glyph map as a stream's bytes: two bytes per code, big-endian, up to the highest code. */
function cidToGidMap(codes: readonly Code[]): Uint8Array {
  const highest = codes.reduce((max, code) => Math.max(max, code.code), 0);
  const bytes = new Uint8Array((highest + 1) * 2);
  for (const { code, glyphId } of codes) {
    bytes[code * 2] = glyphId >> 8;
    bytes[code * 2 + 1] = glyphId & 255;
  }
  return bytes;
}

/** The font descriptor's flags (PDF 32000 9.8.2): symbolic, as every embedded font here is. */
function fontFlags(font: Font): number {
  const familyClass = font["OS/2"] ? font["OS/2"].sFamilyClass : 0;
  let flags = 1 << 2;
  if (font.post.isFixedPitch) flags |= 1 << 0;
  if (familyClass >= 1 && familyClass <= 7) flags |= 1 << 1;
  if (familyClass === 10) flags |= 1 << 3;
  if (font.head.macStyle.italic) flags |= 1 << 6;
  return flags;
}

/** The width, in thousandths of an em, of the codes that carry text without ink. */
export const EDGE_WIDTH = 10;

/** Characters fonts give a glyph of no width and no outline. */
const INVISIBLE_CHARACTERS = [0x200b, 0x2060, 0xfeff, 0x200c, 0x200d];

/**
 * A glyph of `font` to carry text without ink: one of no width and no outline where the font has
 * one, painted like any other glyph (MuPDF passes over such a glyph drawn invisibly); else one of
 * no width drawn invisibly (text render mode 3), which MuPDF reads; else the space, painted. Its
 * own advance matters where a PDF rewriter (Ghostscript) puts the glyphs' widths back.
 */
function inklessGlyph(font: Font): { id: number; hidden: boolean } {
  const blank = (id: number) => {
    const glyph = font.getGlyph(id);
    return glyph.advanceWidth === 0 && glyph.path.toSVG() === "";
  };
  for (const codePoint of INVISIBLE_CHARACTERS) {
    if (!font.hasGlyphForCodePoint(codePoint)) continue;
    const id = font.glyphForCodePoint(codePoint).id;
    if (blank(id)) return { id, hidden: false };
  }
  let narrow: number | null = null;
  for (let id = 1; id < font.numGlyphs; id += 1) {
    if (font.getGlyph(id).advanceWidth !== 0) continue;
    if (blank(id)) return { id, hidden: false };
    narrow ??= id;
  }
  return narrow === null ? { id: font.glyphForCodePoint(0x20).id, hidden: false } : { id: narrow, hidden: true };
}

/**
 * Fixes the characters the font engine keeps with each glyph of the font's character map: the
 * engine keeps one glyph object per id with the characters it was first asked for, and its shaping
 * reads them, so a glyph several characters share (a letter and its presentation form) must carry
 * the character map's first of them whatever a document shaped first. Call it on a freshly parsed
 * font, before any shaping.
 */
export function settleGlyphCharacters(font: Font): void {
  for (const codePoint of font.characterSet) font.glyphForCodePoint(codePoint);
}

/** Embeds `font` (parsed from `bytes`) whole in the document of `context`. */
export function embedWholeFont(context: PDFContext, font: Font, bytes: Uint8Array, deflate: Deflate): WholeFont {
  const ref = context.nextRef();
  const postscriptName = font.postscriptName || "Font";
  const baseFont = context.addRandomSuffix(postscriptName);
  const codes: Code[] = [];
  /** Codes by glyph, then by text and width: looked up for every glyph drawn. */
  const byGlyph = new Map<number, Map<string, number>>();
  const firstCodeOf = new Map<number, number>();
  let nextCode = 1;
  let nextTextless = 0;
  /** A fresh code, or null when all 65,535 are given out. */
  const freshCode = (textless: boolean): number | null => {
    if (textless && nextTextless < TEXTLESS_CODES.length) return TEXTLESS_CODES[nextTextless++] ?? null;
    while (nextCode <= LAST_CODE && TEXTLESS.has(nextCode)) nextCode += 1;
    return nextCode <= LAST_CODE ? nextCode++ : null;
  };
  let inkless: { id: number; hidden: boolean } | null = null;
  const codeOf = (glyphId: number, text: string, width?: number): number => {
    const key = width === undefined ? text : `${text}|${width}`;
    let ofGlyph = byGlyph.get(glyphId);
    if (!ofGlyph) byGlyph.set(glyphId, (ofGlyph = new Map()));
    const known = ofGlyph.get(key);
    if (known !== undefined) return known;
    const code = freshCode(text === "");
    if (code === null) {
      // Every code is given out: the glyph's first code still draws it, reading back as its first text.
      const first = firstCodeOf.get(glyphId);
      if (first === undefined) throw new Error(`font ${postscriptName}: more glyphs drawn than a PDF font can show`);
      return first;
    }
    if (!firstCodeOf.has(glyphId)) firstCodeOf.set(glyphId, code);
    ofGlyph.set(key, code);
    codes.push(width === undefined ? { code, glyphId, text } : { code, glyphId, text, width });
    return code;
  };
  return {
    ref,
    resourceTag: postscriptName,
    codeFor(glyphId, text) {
      return codeOf(glyphId, text);
    },
    textCode(character) {
      inkless ??= inklessGlyph(font);
      return codeOf(inkless.id, character, EDGE_WIDTH);
    },
    get textHidden() {
      inkless ??= inklessGlyph(font);
      return inkless.hidden;
    },
    blankCode(blank, width) {
      return codeOf(font.glyphForCodePoint(0x20).id, blank, Math.round(width));
    },
    async finish() {
      const scale = 1000 / font.unitsPerEm;
      const sorted = [...codes].sort((a, b) => a.code - b.code);
      const cmapText = new TextEncoder().encode(toUnicodeCmap(sorted));
      const [file, cmap, cidMap] = await Promise.all([deflate(bytes), deflate(cmapText), deflate(cidToGidMap(sorted))]);
      const fileRef = context.register(context.stream(file, { Filter: "FlateDecode" }));
      const { minX, minY, maxX, maxY } = font.bbox;
      const descriptorRef = context.register(
        context.obj({
          Type: "FontDescriptor",
          FontName: baseFont,
          Flags: fontFlags(font),
          FontBBox: [minX * scale, minY * scale, maxX * scale, maxY * scale],
          ItalicAngle: font.italicAngle,
          Ascent: font.ascent * scale,
          Descent: font.descent * scale,
          CapHeight: (font.capHeight || font.ascent) * scale,
          XHeight: (font.xHeight || 0) * scale,
          StemV: 0,
          FontFile2: fileRef,
        }),
      );
      const cidFontRef = context.register(
        context.obj({
          Type: "Font",
          Subtype: "CIDFontType2",
          CIDToGIDMap: context.register(context.stream(cidMap, { Filter: "FlateDecode" })),
          BaseFont: baseFont,
          CIDSystemInfo: { Registry: PDFString.of("Adobe"), Ordering: PDFString.of("Identity"), Supplement: 0 },
          FontDescriptor: descriptorRef,
          W: widthsArray(sorted, (glyphId) => font.getGlyph(glyphId).advanceWidth * scale),
        }),
      );
      const cmapRef = context.register(context.stream(cmap, { Filter: "FlateDecode" }));
      context.assign(
        ref,
        context.obj({
          Type: "Font",
          Subtype: "Type0",
          BaseFont: baseFont,
          Encoding: "Identity-H",
          DescendantFonts: [cidFontRef],
          ToUnicode: cmapRef,
        }),
      );
    },
  };
}
