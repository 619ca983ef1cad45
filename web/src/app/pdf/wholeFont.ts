/**
 * A TrueType font embedded whole in a PDF (a Type 0 font over a CID font, glyph ids as codes),
 * built with pdf-lib's object API. Its widths and its map back to text cover the glyphs of the
 * font's character map and every glyph the document draws with it, so the contextual forms that
 * shaping picks (Arabic letters joined in a word) read back with their width and letter too.
 */
import type { Font, Glyph } from "@pdf-lib/fontkit";
import { PDFString, type PDFContext, type PDFRef } from "pdf-lib";

/** Compresses a stream's bytes with the deflate of zlib; the PDF's FlateDecode. */
export type Deflate = (bytes: Uint8Array) => Promise<Uint8Array>;

export interface WholeFont {
  /** The font dictionary's reference, valid before `finish`. */
  readonly ref: PDFRef;
  /** The name a page's resources know the font by (its PostScript name). */
  readonly resourceTag: string;
  /** Glyphs drawn with the font, to be described in it. */
  use(glyphs: readonly Glyph[]): void;
  /** Writes the font's objects; call once, after the last glyph was drawn. */
  finish(): Promise<void>;
}

const hex4 = (value: number) => value.toString(16).toUpperCase().padStart(4, "0");

/** One code point as UTF-16 in hexadecimal. */
function utf16Hex(codePoint: number): string {
  if (codePoint < 0x10000) return hex4(codePoint);
  const offset = codePoint - 0x10000;
  return hex4(0xd800 + (offset >> 10)) + hex4(0xdc00 + (offset & 0x3ff));
}

/** The ToUnicode CMap: each glyph id to the characters it was drawn for. */
function toUnicodeCmap(glyphs: readonly Glyph[]): string {
  const entries = glyphs.map((glyph) => `<${hex4(glyph.id)}> <${glyph.codePoints.map(utf16Hex).join("")}>`);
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
    `${entries.length} beginbfchar`,
    ...entries,
    "endbfchar",
    "endcmap",
    "CMapName currentdict /CMap defineresource pop",
    "end",
    "end",
  ].join("\n");
}

/** The CID font's W array: runs of consecutive glyph ids with their widths in thousandths of an em. */
function widthsArray(glyphs: readonly Glyph[], scale: number): (number | number[])[] {
  const widths: (number | number[])[] = [];
  let run: number[] = [];
  glyphs.forEach((glyph, index) => {
    const previous = glyphs[index - 1];
    if (!previous) widths.push(glyph.id);
    else if (glyph.id - previous.id !== 1) {
      widths.push(run, glyph.id);
      run = [];
    }
    run.push(glyph.advanceWidth * scale);
  });
  widths.push(run);
  return widths;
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

/**
 * The glyphs of the font's character map. Call it on a freshly parsed font, before any shaping:
 * the font engine keeps one glyph per id with the characters it was first asked for, and a glyph
 * several characters share (a letter and its presentation form) must read back as the character
 * map's first of them, whatever a document drew first.
 */
export function characterMapGlyphs(font: Font): Map<number, Glyph> {
  const glyphs = new Map<number, Glyph>();
  for (const codePoint of font.characterSet) {
    const glyph = font.glyphForCodePoint(codePoint);
    if (!glyphs.has(glyph.id)) glyphs.set(glyph.id, glyph);
  }
  return glyphs;
}

/**
 * Embeds `font` (parsed from `bytes`) whole in the document of `context`; `mapped` are its
 * character map's glyphs (`characterMapGlyphs`), which the embedding goes on to extend.
 */
export function embedWholeFont(context: PDFContext, font: Font, bytes: Uint8Array, mapped: Map<number, Glyph>, deflate: Deflate): WholeFont {
  const ref = context.nextRef();
  const postscriptName = font.postscriptName || "Font";
  const baseFont = context.addRandomSuffix(postscriptName);
  const glyphs = new Map(mapped);
  return {
    ref,
    resourceTag: postscriptName,
    use(drawn) {
      for (const glyph of drawn) if (!glyphs.has(glyph.id)) glyphs.set(glyph.id, glyph);
    },
    async finish() {
      const scale = 1000 / font.unitsPerEm;
      const sorted = [...glyphs.values()].sort((a, b) => a.id - b.id);
      const [file, cmap] = await Promise.all([deflate(bytes), deflate(new TextEncoder().encode(toUnicodeCmap(sorted)))]);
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
          CIDToGIDMap: "Identity",
          BaseFont: baseFont,
          CIDSystemInfo: { Registry: PDFString.of("Adobe"), Ordering: PDFString.of("Identity"), Supplement: 0 },
          FontDescriptor: descriptorRef,
          W: widthsArray(sorted, scale),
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
