/**
 * Writes cheque renders as a PDF: one page per cheque at the cheque's own size, every text shaped
 * and placed glyph by glyph exactly where the render model put it, fonts embedded whole.
 */
import fontkit from "@pdf-lib/fontkit";
import type { Glyph } from "@pdf-lib/fontkit";
import {
  beginText,
  concatTransformationMatrix,
  endText,
  PDFDocument,
  PDFHexString,
  popGraphicsState,
  pushGraphicsState,
  rgb,
  setFillingRgbColor,
  setFontAndSize,
  setTextMatrix,
  showText,
  type PDFFont,
  type PDFImage,
  type PDFName,
  type PDFOperator,
  type PDFPage,
} from "pdf-lib";
import type { PictureBytes } from "../images";
import type { TextDirection, PhysicalAlign } from "../model/language";
import type { FieldFont } from "../model/template";
import { fallbackFontFamily, findFont, printWeight } from "../render/fontCatalogue";
import type { ChequeRender, CrossingOp, FieldRender, ImageOp, LineOp, RenderOp, TextOp } from "../render/types";
import { shapeText, type ShapedText, type ShapeFont, type ShapingEngine } from "./shapeText";

export const PT_PER_MM = 72 / 25.4;
const k = PT_PER_MM;

export interface PdfWriterDeps {
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  loadImage(assetId: string, tint: string | null): Promise<PictureBytes | null>;
}

export interface PdfInfo {
  title?: string;
  creator?: string;
}

/**
 * The part of pdf-lib's whole-font embedder the writer reaches into: the glyphs whose widths and
 * Unicode mapping the PDF will carry. pdf-lib fills it from the font's character map only, which
 * leaves out the contextual forms shaping picks (Arabic letters joined in a word); the writer adds
 * every glyph it draws, or readers would see wrong widths and text.
 */
interface WholeFontEmbedder {
  glyphCache: { access(): Glyph[] };
}

interface PdfFontEntry {
  pdfFont: PDFFont;
  known: Set<number>;
  glyphs: Glyph[];
}

/** A font shaped with at once and embedded on its first drawn glyph (an unused fallback costs nothing). */
interface EmbeddedFont extends ShapeFont {
  bytes: Uint8Array;
  embedded: Promise<PdfFontEntry> | null;
}

/** One document's state: its caches hold the pending load, so concurrent requests share it. */
interface PdfDrawContext {
  doc: PDFDocument;
  deps: PdfWriterDeps;
  fonts: Map<string, Promise<EmbeddedFont>>;
  fontNames: Map<PDFPage, Map<PdfFontEntry, PDFName>>;
  images: Map<string, Promise<PDFImage | null>>;
}

function fontFor(ctx: PdfDrawContext, family: string, weight: number): Promise<EmbeddedFont> {
  const found = findFont(family).family;
  const printed = printWeight(weight);
  const key = `${found}|${printed}`;
  let pending = ctx.fonts.get(key);
  if (!pending) {
    pending = ctx.deps.loadFont(found, printed).then((bytes) => ({
      engine: fontkit.create(bytes) as ShapingEngine,
      bytes,
      embedded: null,
    }));
    ctx.fonts.set(key, pending);
  }
  return pending;
}

function embed(ctx: PdfDrawContext, font: EmbeddedFont): Promise<PdfFontEntry> {
  font.embedded ??= ctx.doc.embedFont(font.bytes, { subset: false }).then((pdfFont) => {
    const embedder = (pdfFont as unknown as { embedder: WholeFontEmbedder }).embedder;
    const glyphs = embedder.glyphCache.access();
    return { pdfFont, glyphs, known: new Set(glyphs.map((glyph) => glyph.id)) };
  });
  return font.embedded;
}

function imageFor(ctx: PdfDrawContext, assetId: string, tint: string | null): Promise<PDFImage | null> {
  const key = `${assetId}|${tint ?? ""}`;
  let pending = ctx.images.get(key);
  if (!pending) {
    pending = (async () => {
      const picture = await ctx.deps.loadImage(assetId, tint || null);
      if (!picture) return null;
      return picture.type === "png" ? ctx.doc.embedPng(picture.bytes) : ctx.doc.embedJpg(picture.bytes);
    })();
    ctx.images.set(key, pending);
  }
  return pending;
}

function fontName(ctx: PdfDrawContext, page: PDFPage, font: PdfFontEntry): PDFName {
  let names = ctx.fontNames.get(page);
  if (!names) {
    names = new Map();
    ctx.fontNames.set(page, names);
  }
  let name = names.get(font);
  if (!name) {
    name = page.node.newFontDictionary(font.pdfFont.name, font.pdfFont.ref);
    names.set(font, name);
  }
  return name;
}

/** "#rrggbb" as 0–1 channels; anything else is black. */
function colourOf(hex: string): [number, number, number] {
  const match = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!match?.[1]) return [0, 0, 0];
  const value = Number.parseInt(match[1], 16);
  return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255];
}

async function drawGlyphs(
  ctx: PdfDrawContext,
  page: PDFPage,
  shaped: ShapedText<EmbeddedFont>,
  at: { x0: number; y0: number; sizePt: number; sx: number; color: string },
): Promise<void> {
  if (shaped.glyphs.length === 0) return;
  const entries = new Map<EmbeddedFont, PdfFontEntry>();
  for (const segment of shaped.segments) {
    let entry = entries.get(segment.font);
    if (!entry) {
      entry = await embed(ctx, segment.font);
      entries.set(segment.font, entry);
    }
    // Every glyph drawn goes into the font's widths and Unicode map.
    for (const glyph of segment.glyphs) {
      if (entry.known.has(glyph.id)) continue;
      entry.known.add(glyph.id);
      entry.glyphs.push(glyph);
    }
  }
  const [r, g, b] = colourOf(at.color);
  const ops: PDFOperator[] = [pushGraphicsState(), setFillingRgbColor(r, g, b), beginText()];
  let current: EmbeddedFont | null = null;
  for (const glyph of shaped.glyphs) {
    if (glyph.font !== current) {
      current = glyph.font;
      const entry = entries.get(current) ?? (await embed(ctx, current));
      ops.push(setFontAndSize(fontName(ctx, page, entry), at.sizePt));
    }
    ops.push(setTextMatrix(at.sx, 0, 0, 1, at.x0 + glyph.x * at.sx, at.y0 + glyph.dy));
    ops.push(showText(PDFHexString.of(glyph.glyphId.toString(16).padStart(4, "0"))));
  }
  ops.push(endText(), popGraphicsState());
  page.pushOperators(...ops);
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

async function shapeWith(ctx: PdfDrawContext, font: FieldFont, text: string, dir: TextDirection) {
  const [primary, fallback] = await Promise.all([
    fontFor(ctx, font.family, font.weight),
    fontFor(ctx, fallbackFontFamily, font.weight),
  ]);
  return { primary, shaped: shapeText(text, dir, { primary, fallback }, font.sizePt, font.letterSpacing) };
}

async function drawTextBox(ctx: PdfDrawContext, page: PDFPage, pageHeight: number, box: TextBox): Promise<void> {
  const { primary, shaped } = await shapeWith(ctx, box.font, box.text, box.dir);
  const width = shaped.widthPt * box.scaleX;
  const left = box.x * k;
  const boxWidth = box.w * k;
  const x0 =
    box.align === "center" ? left + (boxWidth - width) / 2 : box.align === "left" ? left : left + boxWidth - width;
  const engine = primary.engine;
  const a = (engine.ascent / engine.unitsPerEm) * box.font.sizePt;
  const d = (engine.descent / engine.unitsPerEm) * box.font.sizePt;
  const b = (box.h * k - (a - d)) / 2 + a;
  const y0 = pageHeight - (box.y * k + b);
  await drawGlyphs(ctx, page, shaped, { x0, y0, sizePt: box.font.sizePt, sx: box.scaleX, color: box.font.color });
}

function drawLine(page: PDFPage, pageHeight: number, op: LineOp): void {
  page.drawLine({
    start: { x: op.x1 * k, y: pageHeight - op.y1 * k },
    end: { x: op.x2 * k, y: pageHeight - op.y2 * k },
    thickness: op.thickness * k,
    color: rgb(...colourOf(op.color)),
  });
}

async function drawCrossing(ctx: PdfDrawContext, page: PDFPage, pageHeight: number, op: CrossingOp): Promise<void> {
  const cx = (op.x + op.w / 2) * k;
  const cy = pageHeight - (op.y + op.h / 2) * k;
  const t = Math.min(op.thickness, op.h / 2);
  const color = rgb(...colourOf(op.color));
  for (const y of [cy + ((op.h - t) * k) / 2, cy - ((op.h - t) * k) / 2]) {
    page.drawLine({ start: { x: cx - (op.w * k) / 2, y }, end: { x: cx + (op.w * k) / 2, y }, thickness: t * k, color });
  }
  if (op.text === "") return;
  const { primary, shaped } = await shapeWith(ctx, op.font, op.text, op.dir);
  const engine = primary.engine;
  const y0 = cy - ((engine.ascent + engine.descent) / 2 / engine.unitsPerEm) * op.font.sizePt;
  await drawGlyphs(ctx, page, shaped, { x0: cx - shaped.widthPt / 2, y0, sizePt: op.font.sizePt, sx: 1, color: op.font.color });
}

async function drawImage(ctx: PdfDrawContext, page: PDFPage, pageHeight: number, op: ImageOp): Promise<void> {
  const image = await imageFor(ctx, op.assetId, op.tint);
  if (!image) return;
  const boxWidth = op.w * k;
  const boxHeight = op.h * k;
  const s = Math.min(boxWidth / image.width, boxHeight / image.height);
  const width = image.width * s;
  const height = image.height * s;
  page.drawImage(image, {
    x: op.x * k + (boxWidth - width) / 2,
    y: pageHeight - op.y * k - boxHeight + (boxHeight - height) / 2,
    width,
    height,
    opacity: op.opacity,
  });
}

async function drawOp(ctx: PdfDrawContext, page: PDFPage, pageHeight: number, op: RenderOp): Promise<void> {
  switch (op.kind) {
    case "text":
      return drawTextBox(ctx, page, pageHeight, textBoxOf(op));
    case "boxes":
      for (const box of op.boxes) {
        if (box.char === "") continue;
        await drawTextBox(ctx, page, pageHeight, {
          ...box,
          text: box.char,
          dir: "ltr",
          align: "center",
          font: op.font,
          scaleX: 1,
        });
      }
      return;
    case "line":
      return drawLine(page, pageHeight, op);
    case "crossing":
      return drawCrossing(ctx, page, pageHeight, op);
    case "image":
      return drawImage(ctx, page, pageHeight, op);
    default:
      return;
  }
}

function textBoxOf(op: TextOp): TextBox {
  return { x: op.x, y: op.y, w: op.w, h: op.h, text: op.text + op.fill, dir: op.dir, align: op.align, font: op.font, scaleX: op.scaleX };
}

async function drawField(ctx: PdfDrawContext, page: PDFPage, pageHeight: number, field: FieldRender): Promise<void> {
  if (field.ops.length === 0) return;
  const turned = field.rotation !== 0;
  if (turned) {
    // The model turns clockwise on screen (y down); the PDF's y runs up, so the angle flips.
    const radians = (-field.rotation * Math.PI) / 180;
    const cos = Math.cos(radians);
    const sin = Math.sin(radians);
    const ox = field.originX * k;
    const oy = pageHeight - field.originY * k;
    page.pushOperators(
      pushGraphicsState(),
      concatTransformationMatrix(cos, sin, -sin, cos, ox - cos * ox + sin * oy, oy - sin * ox - cos * oy),
    );
  }
  for (const op of field.ops) await drawOp(ctx, page, pageHeight, op);
  if (turned) page.pushOperators(popGraphicsState());
}

export async function writeChequesPdf(
  renders: readonly ChequeRender[],
  deps: PdfWriterDeps,
  info: PdfInfo = {},
): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  if (info.title) doc.setTitle(info.title);
  if (info.creator) {
    doc.setCreator(info.creator);
    doc.setProducer(info.creator);
  }
  const ctx: PdfDrawContext = { doc, deps, fonts: new Map(), fontNames: new Map(), images: new Map() };
  for (const render of renders) {
    const pageWidth = render.widthMm * k;
    const pageHeight = render.heightMm * k;
    const page = doc.addPage([pageWidth, pageHeight]);
    for (const field of render.fields) await drawField(ctx, page, pageHeight, field);
  }
  // The glyph lists must be in id order when pdf-lib writes the widths and the Unicode map.
  for (const pending of ctx.fonts.values()) {
    const embedded = (await pending).embedded;
    if (embedded) (await embedded).glyphs.sort((left, right) => left.id - right.id);
  }
  return doc.save();
}
