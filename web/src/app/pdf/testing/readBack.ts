/**
 * Reading a PDF back the way text readers do (poppler's pdftotext, pdf.js, Ghostscript) and where
 * the render model and the writer's formulas say each line must be: for tests that run in Node.
 */
import fontkit from "@pdf-lib/fontkit";
import { execFile, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { TextItem } from "pdfjs-dist/types/src/display/api";
import type { TextOp } from "../../render/types";
import { fallbackFontFamily } from "../../render/fontCatalogue";
import { shapeText, type ShapeFont, type ShapingEngine } from "../shapeText";
import { PT_PER_MM } from "../writeChequesPdf";
import { nodeFontPath } from "./nodeFonts";

/** Runs `work` with a fresh folder holding the PDF as "in.pdf", and removes the folder after. */
function withPdfFile<T>(bytes: Uint8Array, work: (folder: string, file: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), "tallyquill-readback-"));
  try {
    const file = join(folder, "in.pdf");
    writeFileSync(file, bytes);
    return work(folder, file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The lines of each page, empty lines dropped. */
function pagesOf(text: string): string[][] {
  const pages = text.split("\f");
  if (pages.at(-1)?.trim() === "") pages.pop();
  return pages.map((page) => page.split("\n").filter((line) => line.trim() !== ""));
}

/** Direction marks and isolates pdftotext wraps runs in; they are its own, not the document's. */
const DIRECTION_MARKS = /[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** A reader's text of a whole document: its output, pages split at form feeds. */
function run(command: string, args: readonly string[]): Promise<string> {
  return new Promise((resolve, reject) => {
    execFile(command, args, { encoding: "utf8", maxBuffer: 64 << 20 }, (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });
}

/** What each command-line reader reads of one PDF, the readers run side by side. */
export interface ReadersPages {
  pdftotext: string[][];
  ghostscript: string[][];
  mutool: string[][];
  pypdf: string[][];
}

/** Debian's own Python, which has the python3-pypdf package (a Python of the user's may not). */
const DEBIAN_PYTHON = "/usr/bin/python3";
const PYPDF_TEXT = "import sys, pypdf\nfor page in pypdf.PdfReader(sys.argv[1]).pages: sys.stdout.write(page.extract_text() + '\\f')";

/**
 * Each page's lines as pdftotext, Ghostscript's text device, MuPDF (`mutool draw -F txt`) and pypdf
 * read them, every reader's own characters kept (but pdftotext's direction marks, see
 * `pdftotextPages`): empty lines dropped, each line trimmed.
 */
export async function readersPages(bytes: Uint8Array): Promise<ReadersPages> {
  return readWith(bytes, ["pdftotext", "ghostscript", "mutool", "pypdf"]);
}

/** The PDF as Ghostscript rewrites it, and what pdftotext and Ghostscript's text device read of that. */
export async function ghostscriptRewritten(bytes: Uint8Array): Promise<{ pdftotext: string[][]; ghostscript: string[][] }> {
  const folder = await mkdtemp(join(tmpdir(), "tallyquill-rewrite-"));
  try {
    const file = join(folder, "in.pdf");
    const out = join(folder, "out.pdf");
    await writeFile(file, bytes);
    await run("gs", ["-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", `-sOutputFile=${out}`, file]);
    const read = await readWith(new Uint8Array(await readFile(out)), ["pdftotext", "ghostscript"]);
    return { pdftotext: read.pdftotext, ghostscript: read.ghostscript };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

async function readWith(bytes: Uint8Array, wanted: readonly (keyof ReadersPages)[]): Promise<ReadersPages> {
  const folder = await mkdtemp(join(tmpdir(), "tallyquill-readers-"));
  try {
    const file = join(folder, "in.pdf");
    await writeFile(file, bytes);
    const trimmed = (pages: string[][]) => pages.map((page) => page.map((line) => line.trim()));
    const ghostscript = async () => {
      await run("gs", ["-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", `-sOutputFile=${join(folder, "page-%d.txt")}`, file]);
      const pages: string[][] = [];
      for (let number = 1; existsSync(join(folder, `page-${number}.txt`)); number += 1) {
        const text = await readFile(join(folder, `page-${number}.txt`), "utf8");
        pages.push(text.split("\n").map((line) => line.trim()).filter((line) => line !== ""));
      }
      return pages;
    };
    const none = async (): Promise<string[][]> => [];
    const [pdftotext, gsPages, mutool, pypdf] = await Promise.all([
      wanted.includes("pdftotext") ? run("pdftotext", [file, "-"]).then((text) => pagesOf(text.replace(DIRECTION_MARKS, ""))) : none(),
      wanted.includes("ghostscript") ? ghostscript() : none(),
      wanted.includes("mutool") ? run("mutool", ["draw", "-q", "-F", "txt", "-o", "-", file]).then(pagesOf) : none(),
      wanted.includes("pypdf") ? run(DEBIAN_PYTHON, ["-c", PYPDF_TEXT, file]).then(pagesOf) : none(),
    ]);
    return { pdftotext: trimmed(pdftotext), ghostscript: gsPages, mutool: trimmed(mutool), pypdf: trimmed(pypdf) };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** Each page's lines as pdftotext reads them (in logical order), without its direction marks. */
export function pdftotextPages(bytes: Uint8Array): string[][] {
  const text = withPdfFile(bytes, (_folder, file) => execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }));
  return pagesOf(text.replace(DIRECTION_MARKS, ""));
}

/** The first page as pdftoppm draws it at `dpi`: the bytes of a PPM picture. */
export function rasterise(bytes: Uint8Array, dpi = 150): Buffer {
  return withPdfFile(bytes, (folder, file) => {
    execFileSync("pdftoppm", ["-r", String(dpi), "-singlefile", file, join(folder, "page")]);
    return readFileSync(join(folder, "page.ppm"));
  });
}

/** A page's text as pdf.js gives it: placed by where its items stand, and as its viewer copies it. */
export interface PdfjsReading {
  placed: string[][];
  copied: string[][];
}

/**
 * Each page's lines as pdf.js reads them, two ways. pdf.js gives a run of one font as one item,
 * its text in logical order; items come in the order they are drawn, which for a right-to-left
 * line in several fonts (Arabic in a Latin family: spaces and brackets in the family, letters in
 * the fallback) is left to right.
 * - placed: a line's items put in reading order by where they stand, as a viewer that lays them
 *   out does: right to left in the lines `rtl` names (by page, then line).
 * - copied: the items in the order pdf.js gives them, a line ending where it marks one, U+0000
 *   dropped: what its viewer puts on the clipboard when the page is selected and copied.
 */
export async function pdfjsRead(bytes: Uint8Array, rtl: (page: number, line: number) => boolean): Promise<PdfjsReading> {
  // pdf.js asks for a newer script runtime than Node 20 has.
  const promises = Promise as unknown as { withResolvers?: () => unknown };
  promises.withResolvers ??= () => {
    let resolve: unknown;
    let reject: unknown;
    const promise = new Promise((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise, resolve, reject };
  };
  const { getDocument } = await import("pdfjs-dist/legacy/build/pdf.mjs");
  const loading = getDocument({ data: bytes.slice(), disableFontFace: true, verbosity: 0 });
  const doc = await loading.promise;
  const withoutNul = (text: string) => text.replaceAll("\0", "");
  try {
    const reading: PdfjsReading = { placed: [], copied: [] };
    for (let number = 1; number <= doc.numPages; number += 1) {
      const content = await (await doc.getPage(number)).getTextContent({ includeMarkedContent: true });
      const items = content.items.filter((item) => "str" in item);
      const copied = withoutNul(items.map((item) => item.str + (item.hasEOL ? "\n" : "")).join(""));
      reading.copied.push(copied.split("\n").map((line) => line.trim()).filter((line) => line !== ""));
      // Lines by baseline, top to bottom: pdf.js marks line ends on whichever item comes next.
      const lines: TextItem[][] = [];
      let baseline = Number.NaN;
      for (const item of items) {
        if (item.str === "") continue;
        const y = item.transform[5] ?? 0;
        if (!(Math.abs(y - baseline) < 2)) {
          lines.push([]);
          baseline = y;
        }
        lines.at(-1)?.push(item);
      }
      const placed = lines
        .filter((line) => line.some((item) => item.str.trim() !== ""))
        .map((line, index) => {
          const x = (item: TextItem) => item.transform[4] ?? 0;
          const ordered = [...line].sort((a, b) => (rtl(number, index) ? x(b) - x(a) : x(a) - x(b)));
          return withoutNul(ordered.map((item) => item.str).join("")).trim();
        });
      reading.placed.push(placed);
    }
    return reading;
  } finally {
    await loading.destroy();
  }
}

/** Each page's lines as pdf.js reads them, placed by where its items stand (see `pdfjsRead`). */
export async function pdfjsPages(bytes: Uint8Array, rtl: (page: number, line: number) => boolean): Promise<string[][]> {
  return (await pdfjsRead(bytes, rtl)).placed;
}

export interface ReadLine {
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
  text: string;
}

/** Each text line of a page (1 = the first) as pdftotext reads it: points from the page's top-left corner. */
export function readLines(bytes: Uint8Array, page = 1): ReadLine[] {
  const html = withPdfFile(bytes, (_folder, file) =>
    execFileSync("pdftotext", ["-bbox-layout", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" }),
  );
  const lines: ReadLine[] = [];
  const pattern = /<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([\s\S]*?)<\/line>/g;
  for (const match of html.matchAll(pattern)) {
    const words = [...(match[5] ?? "").matchAll(/>([^<]*)<\/word>/g)].map((word) => word[1]).join(" ");
    lines.push({ xMin: Number(match[1]), yMin: Number(match[2]), xMax: Number(match[3]), yMax: Number(match[4]), text: words });
  }
  return lines;
}

/** A font file parsed once, known by its path. */
interface FileFont extends ShapeFont {
  path: string;
}

const engines = new Map<string, FileFont>();
function engineOf(family: string, weight: number): FileFont {
  const path = nodeFontPath(family, weight);
  let found = engines.get(path);
  if (!found) {
    found = { engine: fontkit.create(readFileSync(path)) as ShapingEngine, path };
    engines.set(path, found);
  }
  return found;
}

export interface ExpectedLine {
  left: number;
  right: number;
  /** Points from the page's top. */
  baseline: number;
  /** The primary font's ascent at the size: pdftotext's box starts this far above the baseline. */
  ascent: number;
  /** The glyphs drawn, left to right: the font file, the glyph, points from `left` and up from the baseline. */
  glyphs: { path: string; glyphId: number; x: number; dy: number }[];
}

/** Where a text op's line belongs, by the model and the writer's formulas, on an upright field. */
export function expectedLine(op: Pick<TextOp, "x" | "y" | "w" | "h" | "text" | "fill" | "dir" | "align" | "font" | "scaleX">): ExpectedLine {
  const k = PT_PER_MM;
  const primary = engineOf(op.font.family, op.font.weight);
  const fallback = engineOf(fallbackFontFamily, op.font.weight);
  const shaped = shapeText(op.text + op.fill, op.dir, { primary, fallback }, op.font.sizePt, op.font.letterSpacing);
  const width = shaped.widthPt * op.scaleX;
  const left = op.x * k;
  const x0 = op.align === "center" ? left + (op.w * k - width) / 2 : op.align === "left" ? left : left + op.w * k - width;
  const a = (primary.engine.ascent / primary.engine.unitsPerEm) * op.font.sizePt;
  const d = (primary.engine.descent / primary.engine.unitsPerEm) * op.font.sizePt;
  const glyphs = shaped.glyphs.map((glyph) => ({ path: glyph.font.path, glyphId: glyph.glyphId, x: glyph.x, dy: glyph.dy }));
  return { left: x0, right: x0 + width, baseline: op.y * k + (op.h * k - (a - d)) / 2 + a, ascent: a, glyphs };
}
