/**
 * Writes cheque renders as a PDF: one page per cheque at the cheque's own size, every text shaped
 * and placed glyph by glyph exactly where the render model put it, fonts embedded whole.
 *
 * Fonts and pictures are loaded before the first page, and each page's drawing is written out as
 * its content stream in one go: the same operators pdf-lib's drawing methods make, without an
 * object per operator, and compressed by the platform.
 */
import fontkit from "@pdf-lib/fontkit";
import type { Font } from "@pdf-lib/fontkit";
import {
  beginMarkedContent,
  beginText,
  concatTransformationMatrix,
  degrees,
  drawImage,
  drawLine,
  endMarkedContent,
  endText,
  numberToString,
  PDFDocument,
  popGraphicsState,
  pushGraphicsState,
  rgb,
  setFillingRgbColor,
  setFontAndSize,
  type PDFImage,
  type PDFName,
  type PDFOperator,
  type PDFPage,
} from "pdf-lib";
import type { PictureBytes } from "../images";
import type { TextDirection, PhysicalAlign } from "../model/language";
import type { FieldFont } from "../model/template";
import { isTurned } from "../model/geometry";
import { fallbackFontFamily, findFont, printWeight } from "../render/fontCatalogue";
import type { ChequeRender, CrossingOp, FieldRender, ImageOp, LineOp, RenderOp, TextOp } from "../render/types";
import { compressingOnce, deflateFor, type CompressedStreams } from "./deflate";
import { createShaper, type ShapedText, type ShapeFont, type ShapingEngine } from "./shapeText";
import { sheetContent, type SheetPage } from "./sheetPage";
import { blankShownIn, glyphTextParts } from "./textLayer";
import { EDGE_WIDTH, embedWholeFont, settleGlyphCharacters, type Deflate, type WholeFont } from "./wholeFont";

export const PT_PER_MM = 72 / 25.4;
const k = PT_PER_MM;

export interface PdfWriterDeps {
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  loadImage(assetId: string, tint: string | null): Promise<PictureBytes | null>;
  /**
   * Given to every document of one print: each font is parsed (and its tables decoded by the first
   * shaping) once for all of them, and its file compressed once.
   */
  shared?: SharedFonts;
}

/** What the documents of one print share of their fonts, by the bytes of each font file. */
export interface SharedFonts {
  parsed: WeakMap<Uint8Array, Font>;
  compressed: CompressedStreams;
}


export interface PdfInfo {
  title?: string;
  creator?: string;
}

/** A font shaped with at once and embedded on its first drawn glyph (an unused fallback costs nothing). */
interface DocumentFont extends ShapeFont {
  readonly engine: ShapingEngine;
  readonly parsed: Font;
  readonly bytes: Uint8Array;
  embedded: WholeFont | null;
}

/** One document's state: its fonts and pictures (each loaded once), and its shaping memory. */
interface PdfDrawContext {
  doc: PDFDocument;
  deflate: Deflate;
  fonts: Map<string, DocumentFont>;
  images: Map<string, PDFImage | null>;
  shape: ReturnType<typeof createShaper<DocumentFont>>;
}

const fontKey = (family: string, weight: number) => `${findFont(family).family}|${printWeight(weight)}`;
const imageKey = (assetId: string, tint: string | null) => `${assetId}|${tint ?? ""}`;

/** The fonts a render draws with: each text's own and the fallback at its weight. */
function fontsOf(renders: readonly ChequeRender[]): Map<string, { family: string; weight: number }> {
  const wanted = new Map<string, { family: string; weight: number }>();
  const add = (font: FieldFont) => {
    for (const family of [font.family, fallbackFontFamily]) {
      const found = findFont(family).family;
      const weight = printWeight(font.weight);
      wanted.set(fontKey(found, weight), { family: found, weight });
    }
  };
  for (const render of renders)
    for (const field of render.fields)
      for (const op of field.ops) {
        if (op.kind === "text") add(op.font);
        else if (op.kind === "boxes" && op.boxes.some((box) => box.char !== "")) add(op.font);
        else if (op.kind === "crossing" && op.text !== "") add(op.font);
      }
  return wanted;
}

function parsedFont(bytes: Uint8Array, shared: SharedFonts | undefined): Font {
  let found = shared?.parsed.get(bytes);
  if (!found) {
    found = fontkit.create(bytes);
    // Before the font shapes anything (see settleGlyphCharacters).
    settleGlyphCharacters(found);
    shared?.parsed.set(bytes, found);
  }
  return found;
}

async function loadFonts(renders: readonly ChequeRender[], deps: PdfWriterDeps): Promise<Map<string, DocumentFont>> {
  const loaded = await Promise.all(
    [...fontsOf(renders)].map(async ([key, { family, weight }]) => {
      const bytes = await deps.loadFont(family, weight);
      const parsed = parsedFont(bytes, deps.shared);
      const font: DocumentFont = { engine: parsed as ShapingEngine, parsed, bytes, embedded: null };
      return [key, font] as const;
    }),
  );
  return new Map(loaded);
}

async function loadImages(doc: PDFDocument, renders: readonly ChequeRender[], deps: PdfWriterDeps): Promise<Map<string, PDFImage | null>> {
  const wanted = new Map<string, ImageOp>();
  for (const render of renders)
    for (const field of render.fields)
      for (const op of field.ops) if (op.kind === "image") wanted.set(imageKey(op.assetId, op.tint || null), op);
  const loaded = await Promise.all(
    [...wanted].map(async ([key, op]) => {
      const picture = await deps.loadImage(op.assetId, op.tint || null);
      if (!picture) return [key, null] as const;
      const image = picture.type === "png" ? await doc.embedPng(picture.bytes) : await doc.embedJpg(picture.bytes);
      return [key, image] as const;
    }),
  );
  return new Map(loaded);
}

function fontFor(ctx: PdfDrawContext, family: string, weight: number): DocumentFont {
  const font = ctx.fonts.get(fontKey(family, weight));
  // Every font a render draws with was loaded before the first page.
  if (!font) throw new Error(`font ${family} ${weight} was not loaded`);
  return font;
}

function embedded(ctx: PdfDrawContext, font: DocumentFont): WholeFont {
  font.embedded ??= embedWholeFont(ctx.doc.context, font.parsed, font.bytes, ctx.deflate);
  return font.embedded;
}

/** "#rrggbb" as 0–1 channels; anything else is black. */
function colourOf(hex: string): [number, number, number] {
  const match = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!match?.[1]) return [0, 0, 0];
  const value = Number.parseInt(match[1], 16);
  return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255];
}

/**
 * A number as pdf-lib writes it in an operator (never in exponent form). String's own text has no
 * exponent between 1e-6 and 1e21, where it is the same; only outside that is pdf-lib's longer way taken.
 */
function numberText(value: number): string {
  const text = String(value);
  return text.includes("e") ? numberToString(value) : text;
}

/** One page's content stream as it is drawn, and the resource names the page gave its fonts. */
class PageContent {
  private readonly parts: string[] = [];
  private readonly fontNames = new Map<WholeFont, PDFName>();

  constructor(
    readonly page: PDFPage,
    readonly height: number,
    private readonly ctx: PdfDrawContext,
  ) {}

  push(...operators: PDFOperator[]): void {
    for (const operator of operators) this.parts.push(`${operator}\n`);
  }

  text(): string {
    return this.parts.join("");
  }

  /**
   * The glyphs of a shaped text at (x0, y0), each at its own position, in the font colour. Each
   * glyph's text goes to readers one character per code (see textLayer): characters beyond the
   * glyph's own are written beside it in glyphs that add no ink.
   */
  glyphs(shaped: ShapedText<DocumentFont>, at: { x0: number; y0: number; sizePt: number; sx: number; color: string }): void {
    if (shaped.glyphs.length === 0) return;
    const [r, g, b] = colourOf(at.color);
    // Each line is marked off as content of its own: pdf.js otherwise adds a letter that carries a
    // vowel sign, drawn first in a right-to-left line, to the text of the line drawn before.
    this.push(beginMarkedContent("Span"), pushGraphicsState(), setFillingRgbColor(r, g, b), beginText());
    const sx = numberText(at.sx);
    // The width of a character written beside a glyph: it stands just outside the glyph's left
    // edge or just inside its right one, so readers see no gap before the next glyph.
    const edge = (at.sizePt * EDGE_WIDTH) / 1000;
    let current: DocumentFont | null = null;
    let currentFont: WholeFont | null = null;
    let invisible = false;
    const show = (code: number, x: number, y: string, paint = true) => {
      if (paint === invisible) {
        invisible = !paint;
        this.parts.push(paint ? "0 Tr\n" : "3 Tr\n");
      }
      // Written as pdf-lib writes setTextMatrix and showText with a hexadecimal string.
      this.parts.push(`${sx} 0 0 1 ${numberText(at.x0 + x * at.sx)} ${y} Tm\n<${code.toString(16).padStart(4, "0")}> Tj\n`);
    };
    const use = (wanted: DocumentFont): WholeFont => {
      if (wanted !== current || !currentFont) {
        current = wanted;
        currentFont = embedded(this.ctx, current);
        this.push(setFontAndSize(this.fontName(currentFont), at.sizePt));
      }
      return currentFont;
    };
    for (const [index, glyph] of shaped.glyphs.entries()) {
      const y = numberText(at.y0 + glyph.dy);
      const blankFont = blankShownIn(shaped.glyphs, index);
      if (blankFont) {
        show(use(blankFont).blankCode(glyph.text, (glyph.advance * 1000) / at.sizePt), glyph.x, y);
        continue;
      }
      const font = use(glyph.font);
      const { before, own, after } = glyphTextParts(glyph.text);
      // Beside a letter its characters share its baseline; marks with no letter keep the line's.
      const besideY = own === "" ? numberText(at.y0) : y;
      const paint = before.length + after.length === 0 || !font.textHidden;
      for (const character of before) show(font.textCode(character), glyph.pen - edge, besideY, paint);
      show(font.codeFor(glyph.glyphId, own), glyph.x, y);
      for (const character of after) show(font.textCode(character), glyph.pen + glyph.advance - edge, besideY, paint);
    }
    this.push(endText(), popGraphicsState(), endMarkedContent());
  }

  private fontName(font: WholeFont): PDFName {
    let name = this.fontNames.get(font);
    if (!name) {
      name = this.page.node.newFontDictionary(font.resourceTag, font.ref);
      this.fontNames.set(font, name);
    }
    return name;
  }
}

interface TextBox {
  x: number;
  y: number;
  w: number;
  h: number;
  text: string;
  dir: TextDirection;
  align: PhysicalAlign;
  font: FieldFont;
  scaleX: number;
}

function shapeWith(ctx: PdfDrawContext, font: FieldFont, text: string, dir: TextDirection) {
  const primary = fontFor(ctx, font.family, font.weight);
  const fallback = fontFor(ctx, fallbackFontFamily, font.weight);
  return { primary, shaped: ctx.shape(text, dir, { primary, fallback }, font.sizePt, font.letterSpacing) };
}

function drawTextBox(ctx: PdfDrawContext, content: PageContent, box: TextBox): void {
  const { primary, shaped } = shapeWith(ctx, box.font, box.text, box.dir);
  const width = shaped.widthPt * box.scaleX;
  const left = box.x * k;
  const boxWidth = box.w * k;
  const x0 =
    box.align === "center" ? left + (boxWidth - width) / 2 : box.align === "left" ? left : left + boxWidth - width;
  const engine = primary.engine;
  const a = (engine.ascent / engine.unitsPerEm) * box.font.sizePt;
  const d = (engine.descent / engine.unitsPerEm) * box.font.sizePt;
  const b = (box.h * k - (a - d)) / 2 + a;
  const y0 = content.height - (box.y * k + b);
  content.glyphs(shaped, { x0, y0, sizePt: box.font.sizePt, sx: box.scaleX, color: box.font.color });
}

/** A line as pdf-lib's drawLine draws it. */
function lineOperators(start: { x: number; y: number }, end: { x: number; y: number }, thickness: number, color: string): PDFOperator[] {
  const operators = drawLine({
    start,
    end,
    thickness,
    color: rgb(...colourOf(color)),
    dashArray: undefined,
    dashPhase: undefined,
    lineCap: undefined,
    graphicsState: undefined,
  });
  return operators;
}

function drawLineOp(content: PageContent, op: LineOp): void {
  const h = content.height;
  content.push(...lineOperators({ x: op.x1 * k, y: h - op.y1 * k }, { x: op.x2 * k, y: h - op.y2 * k }, op.thickness * k, op.color));
}

function drawCrossing(ctx: PdfDrawContext, content: PageContent, op: CrossingOp): void {
  const cx = (op.x + op.w / 2) * k;
  const cy = content.height - (op.y + op.h / 2) * k;
  const t = Math.min(op.thickness, op.h / 2);
  for (const y of [cy + ((op.h - t) * k) / 2, cy - ((op.h - t) * k) / 2]) {
    content.push(...lineOperators({ x: cx - (op.w * k) / 2, y }, { x: cx + (op.w * k) / 2, y }, t * k, op.color));
  }
  if (op.text === "") return;
  const { primary, shaped } = shapeWith(ctx, op.font, op.text, op.dir);
  const engine = primary.engine;
  const y0 = cy - ((engine.ascent + engine.descent) / 2 / engine.unitsPerEm) * op.font.sizePt;
  content.glyphs(shaped, { x0: cx - shaped.widthPt / 2, y0, sizePt: op.font.sizePt, sx: 1, color: op.font.color });
}

/** A picture fitted into its box, as pdf-lib's drawImage draws it with an opacity. */
function drawImageOp(ctx: PdfDrawContext, content: PageContent, op: ImageOp): void {
  const image = ctx.images.get(imageKey(op.assetId, op.tint || null));
  if (!image) return;
  const boxWidth = op.w * k;
  const boxHeight = op.h * k;
  const s = Math.min(boxWidth / image.width, boxHeight / image.height);
  const width = image.width * s;
  const height = image.height * s;
  const node = content.page.node;
  const name = node.newXObject("Image", image.ref);
  const graphicsState = node.newExtGState("GS", ctx.doc.context.obj({ Type: "ExtGState", ca: op.opacity }));
  content.push(
    ...drawImage(name, {
      x: op.x * k + (boxWidth - width) / 2,
      y: content.height - op.y * k - boxHeight + (boxHeight - height) / 2,
      width,
      height,
      rotate: degrees(0),
      xSkew: degrees(0),
      ySkew: degrees(0),
      graphicsState,
    }),
  );
}

function drawOp(ctx: PdfDrawContext, content: PageContent, op: RenderOp): void {
  switch (op.kind) {
    case "text":
      return drawTextBox(ctx, content, textBoxOf(op));
    case "boxes":
      for (const box of op.boxes) {
        if (box.char === "") continue;
        drawTextBox(ctx, content, { ...box, text: box.char, dir: "ltr", align: "center", font: op.font, scaleX: 1 });
      }
      return;
    case "line":
      return drawLineOp(content, op);
    case "crossing":
      return drawCrossing(ctx, content, op);
    case "image":
      return drawImageOp(ctx, content, op);
    default:
      return;
  }
}

function textBoxOf(op: TextOp): TextBox {
  return { x: op.x, y: op.y, w: op.w, h: op.h, text: op.text + op.fill, dir: op.dir, align: op.align, font: op.font, scaleX: op.scaleX };
}

function drawField(ctx: PdfDrawContext, content: PageContent, field: FieldRender): void {
  if (field.ops.length === 0) return;
  const turned = isTurned(field.rotation);
  if (turned) {
    // The model turns clockwise on screen (y down); the PDF's y runs up, so the angle flips.
    const radians = (-field.rotation * Math.PI) / 180;
    const cos = Math.cos(radians);
    const sin = Math.sin(radians);
    const ox = field.originX * k;
    const oy = content.height - field.originY * k;
    content.push(pushGraphicsState(), concatTransformationMatrix(cos, sin, -sin, cos, ox - cos * ox + sin * oy, oy - sin * ox - cos * oy));
  }
  for (const op of field.ops) drawOp(ctx, content, op);
  if (turned) content.push(popGraphicsState());
}

/** Pages drawn between two chances for the page to paint (a spinner turns while a batch is written). */
const PAGES_PER_TURN = 100;
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Without `sheets` every cheque has a page of its own size (the export); with them, cheque i is
 * drawn on sheets[i] as it goes through a printer.
 */
export async function writeChequesPdf(
  renders: readonly ChequeRender[],
  deps: PdfWriterDeps,
  info: PdfInfo = {},
  sheets?: readonly SheetPage[],
): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  if (info.title) doc.setTitle(info.title);
  if (info.creator) {
    doc.setCreator(info.creator);
    doc.setProducer(info.creator);
  }
  const [fonts, images] = await Promise.all([loadFonts(renders, deps), loadImages(doc, renders, deps)]);
  const deflate = deps.shared ? compressingOnce(deflateFor(doc.context), deps.shared.compressed) : deflateFor(doc.context);
  const ctx: PdfDrawContext = { doc, deflate, fonts, images, shape: createShaper<DocumentFont>() };
  const encoder = new TextEncoder();
  // Each page's stream is compressed while the next pages are drawn, and given to its page in order.
  const streams: { page: PDFPage; compressed: Promise<Uint8Array> }[] = [];
  for (const [index, render] of renders.entries()) {
    const pageHeight = render.heightMm * k;
    const sheet = sheets?.[index];
    const page = doc.addPage(sheet ? [sheet.widthMm * k, sheet.heightMm * k] : [render.widthMm * k, pageHeight]);
    const content = new PageContent(page, pageHeight, ctx);
    for (const field of render.fields) drawField(ctx, content, field);
    const text = sheet ? sheetContent(content.text(), render.widthMm, render.heightMm, sheet) : content.text();
    if (text !== "") streams.push({ page, compressed: ctx.deflate(encoder.encode(text)) });
    if (index % PAGES_PER_TURN === PAGES_PER_TURN - 1) await nextTurn();
  }
  for (const { page, compressed } of streams) {
    const stream = doc.context.stream(await compressed, { Filter: "FlateDecode" });
    page.node.addContentStream(doc.context.register(stream));
  }
  for (const font of fonts.values()) await font.embedded?.finish();
  return doc.save();
}
