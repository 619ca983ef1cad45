/**
 * Reading a PDF back the way a text reader does (poppler's pdftotext) and where the render model
 * and the writer's formulas say each line must be: for tests that run in Node.
 */
import fontkit from "@pdf-lib/fontkit";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { TextOp } from "../../render/types";
import { fallbackFontFamily } from "../../render/fontCatalogue";
import { shapeText, type ShapeFont, type ShapingEngine } from "../shapeText";
import { PT_PER_MM } from "../writeChequesPdf";
import { nodeFontPath } from "./nodeFonts";

export interface ReadLine {
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
  text: string;
}

/** Each text line of a page (1 = the first) as pdftotext reads it: points from the page's top-left corner. */
export function readLines(bytes: Uint8Array, page = 1): ReadLine[] {
  const work = mkdtempSync(join(tmpdir(), "tallyquill-readback-"));
  try {
    const file = join(work, "read.pdf");
    writeFileSync(file, bytes);
    const html = execFileSync("pdftotext", ["-bbox-layout", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" });
    const lines: ReadLine[] = [];
    const pattern = /<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([\s\S]*?)<\/line>/g;
    for (const match of html.matchAll(pattern)) {
      const words = [...(match[5] ?? "").matchAll(/>([^<]*)<\/word>/g)].map((word) => word[1]).join(" ");
      lines.push({ xMin: Number(match[1]), yMin: Number(match[2]), xMax: Number(match[3]), yMax: Number(match[4]), text: words });
    }
    return lines;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

const engines = new Map<string, ShapeFont>();
function engineOf(family: string, weight: number): ShapeFont {
  const path = nodeFontPath(family, weight);
  let found = engines.get(path);
  if (!found) {
    found = { engine: fontkit.create(readFileSync(path)) as ShapingEngine };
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
  return { left: x0, right: x0 + width, baseline: op.y * k + (op.h * k - (a - d)) / 2 + a, ascent: a };
}
