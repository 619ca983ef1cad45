// Runs in the page (served by Vite from source): writes 500 rendered cheques as a PDF with the
// program's writer, and draws the same glyph runs with a bare pdf-lib script for comparison.
import fontkit from "@pdf-lib/fontkit";
import { PDFDocument, PDFHexString, beginText, endText, popGraphicsState, pushGraphicsState, rgb, setFillingRgbColor, setFontAndSize, setTextMatrix, showText, type PDFFont, type PDFOperator } from "pdf-lib";
import type { ChequeJob } from "@/app/model/cheque";
import { defaultWordsStyles } from "@/app/model/words";
import { shapeText, type ShapeFont, type ShapingEngine } from "@/app/pdf/shapeText";
import { PT_PER_MM, writeChequesPdf } from "@/app/pdf/writeChequesPdf";
import { fallbackFontFamily, findFont, printWeight } from "@/app/render/fontCatalogue";
import { loadFontBytes, loadPrintFonts } from "@/app/render/fonts";
import { getTextMeasurer } from "@/app/render/measure";
import { renderCheques } from "@/app/render/renderCheque";
import type { ChequeRender } from "@/app/render/types";
import { chequeTemplate, chequeValues } from "./renderPage";
import { median } from "./benchFigures";

const k = PT_PER_MM;

export interface PdfFigures {
  cheques: number;
  writerMs: number;
  bareMs: number;
  ratio: number;
  writerBytes: number;
  bareBytes: number;
}

async function signaturePng(): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = 400;
  canvas.height = 120;
  const context = canvas.getContext("2d") as CanvasRenderingContext2D;
  context.strokeStyle = "#1f3a93";
  context.lineWidth = 4;
  context.beginPath();
  for (let x = 10; x < 390; x += 10) context.lineTo(x, 60 + Math.sin(x / 20) * 40);
  context.stroke();
  const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b as Blob), "image/png"));
  return new Uint8Array(await blob.arrayBuffer());
}

interface Run {
  key: string;
  sizePt: number;
  sx: number;
  x0: number;
  y0: number;
  glyphs: { id: number; x: number; dy: number }[];
}

interface PagePlan {
  width: number;
  height: number;
  runs: Run[];
  lines: { x1: number; y1: number; x2: number; y2: number; t: number }[];
  images: { x: number; y: number; w: number; h: number }[];
}

/** The glyph runs, lines and pictures of every page, shaped beforehand (outside the timing). */
function plan(renders: ChequeRender[], engines: Map<string, ShapeFont>, bytes: Map<string, Uint8Array>): PagePlan[] {
  const engine = (family: string, weight: number) => {
    const key = `${findFont(family).family}|${printWeight(weight)}`;
    let found = engines.get(key);
    if (!found) {
      found = { engine: fontkit.create(bytes.get(key) as Uint8Array) as ShapingEngine };
      engines.set(key, found);
    }
    return { key, font: found };
  };
  const keyOf = new Map<ShapeFont, string>();
  return renders.map((render) => {
    const page: PagePlan = { width: render.widthMm * k, height: render.heightMm * k, runs: [], lines: [], images: [] };
    const text = (family: string, weight: number, sizePt: number, value: string, dir: "ltr" | "rtl", x: number, y: number, h: number, sx: number) => {
      const primary = engine(family, weight);
      const fallback = engine(fallbackFontFamily, weight);
      keyOf.set(primary.font, primary.key);
      keyOf.set(fallback.font, fallback.key);
      const shaped = shapeText(value, dir, { primary: primary.font, fallback: fallback.font }, sizePt);
      const byFont = new Map<string, Run>();
      for (const glyph of shaped.glyphs) {
        const key = keyOf.get(glyph.font) as string;
        let run = byFont.get(key);
        if (!run) {
          run = { key, sizePt, sx, x0: x * k, y0: page.height - (y + h / 2) * k, glyphs: [] };
          byFont.set(key, run);
          page.runs.push(run);
        }
        run.glyphs.push({ id: glyph.glyphId, x: glyph.x, dy: glyph.dy });
      }
    };
    for (const field of render.fields) {
      for (const op of field.ops) {
        if (op.kind === "text") text(op.font.family, op.font.weight, op.font.sizePt, op.text + op.fill, op.dir, op.x, op.y, op.h, op.scaleX);
        else if (op.kind === "boxes") for (const box of op.boxes) text(op.font.family, op.font.weight, op.font.sizePt, box.char, "ltr", box.x, box.y, box.h, 1);
        else if (op.kind === "line") page.lines.push({ x1: op.x1, y1: op.y1, x2: op.x2, y2: op.y2, t: op.thickness });
        else if (op.kind === "crossing") {
          page.lines.push({ x1: op.x, y1: op.y, x2: op.x + op.w, y2: op.y, t: op.thickness });
          page.lines.push({ x1: op.x, y1: op.y + op.h, x2: op.x + op.w, y2: op.y + op.h, t: op.thickness });
          if (op.text) text(op.font.family, op.font.weight, op.font.sizePt, op.text, op.dir, op.x, op.y, op.h, 1);
        } else if (op.kind === "image") page.images.push({ x: op.x, y: op.y, w: op.w, h: op.h });
      }
    }
    return page;
  });
}

async function bareScript(pages: PagePlan[], bytes: Map<string, Uint8Array>, png: Uint8Array): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  const fonts = new Map<string, PDFFont>();
  for (const [key, data] of bytes) fonts.set(key, await doc.embedFont(data, { subset: false }));
  const image = await doc.embedPng(png);
  for (const plan of pages) {
    const page = doc.addPage([plan.width, plan.height]);
    const names = new Map<string, ReturnType<typeof page.node.newFontDictionary>>();
    for (const run of plan.runs) {
      let name = names.get(run.key);
      if (!name) {
        const font = fonts.get(run.key) as PDFFont;
        name = page.node.newFontDictionary(font.name, font.ref);
        names.set(run.key, name);
      }
      const ops: PDFOperator[] = [pushGraphicsState(), setFillingRgbColor(0, 0, 0), beginText(), setFontAndSize(name, run.sizePt)];
      for (const glyph of run.glyphs) {
        ops.push(setTextMatrix(run.sx, 0, 0, 1, run.x0 + glyph.x * run.sx, run.y0 + glyph.dy));
        ops.push(showText(PDFHexString.of(glyph.id.toString(16).padStart(4, "0"))));
      }
      ops.push(endText(), popGraphicsState());
      page.pushOperators(...ops);
    }
    for (const line of plan.lines) {
      page.drawLine({ start: { x: line.x1 * k, y: plan.height - line.y1 * k }, end: { x: line.x2 * k, y: plan.height - line.y2 * k }, thickness: line.t * k, color: rgb(0, 0, 0) });
    }
    for (const box of plan.images) page.drawImage(image, { x: box.x * k, y: plan.height - (box.y + box.h) * k, width: box.w * k, height: box.h * k });
  }
  return doc.save();
}

/** The bench's two sides, ready to run: the program's writer and the bare script, on the same cheques. */
export async function preparePdfBench(count: number): Promise<{ writer: () => Promise<Uint8Array>; bare: () => Promise<Uint8Array> }> {
  await loadPrintFonts();
  const snapshot = chequeTemplate();
  const jobs: ChequeJob[] = chequeValues(count).map((values) => ({ snapshot, values }));
  const renders = renderCheques(jobs, {
    defaultCurrency: "EGP",
    wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
    measure: getTextMeasurer(),
  });
  const png = await signaturePng();
  // The font files every run uses, fetched once before any timing (the page keeps them).
  const families = new Set<string>();
  for (const render of renders) {
    for (const field of render.fields) {
      for (const op of field.ops) {
        if ("font" in op) {
          families.add(`${findFont(op.font.family).family}|${printWeight(op.font.weight)}`);
          families.add(`${fallbackFontFamily}|${printWeight(op.font.weight)}`);
        }
      }
    }
  }
  const bytes = new Map<string, Uint8Array>();
  for (const key of families) {
    const [family, weight] = key.split("|") as [string, string];
    bytes.set(key, await loadFontBytes(family, Number(weight)));
  }
  const pages = plan(renders, new Map(), bytes);
  return {
    writer: () => writeChequesPdf(renders, { loadFont: loadFontBytes, loadImage: async () => ({ bytes: png, type: "png" }) }, { title: "Bench", creator: "Tallyquill" }),
    bare: () => bareScript(pages, bytes, png),
  };
}

export async function runPdfBench(count = 500, repeats = 3): Promise<PdfFigures> {
  const sides = await preparePdfBench(count);
  const writerTimes: number[] = [];
  const bareTimes: number[] = [];
  let writerBytes = 0;
  let bareBytes = 0;
  for (let i = 0; i < repeats; i += 1) {
    let start = performance.now();
    const written = await sides.writer();
    writerTimes.push(performance.now() - start);
    writerBytes = written.length;
    start = performance.now();
    const bare = await sides.bare();
    bareTimes.push(performance.now() - start);
    bareBytes = bare.length;
  }
  const writerMs = Math.round(median(writerTimes));
  const bareMs = Math.round(median(bareTimes));
  return { cheques: count, writerMs, bareMs, ratio: Math.round((writerMs / bareMs) * 100) / 100, writerBytes, bareBytes };
}
