// Printed sheets read back as pixels, for suites that check what reaches the paper: a PDF's pages
// rasterised in grey at 10 px per mm (pdftoppm), and a sheet held against its twin printed another
// way (another theme, another print).
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";

export const PX_PER_MM = 10;

/** A sheet is white outside the ink when its paper averages within this many levels of 255. */
export const WHITE_LEVELS = 2;

export interface Sheet {
  width: number;
  height: number;
  /** Grey levels, row by row; below 128 is ink. */
  pixels: Uint8Array;
}

export interface MmBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Every page of the PDF file, in order; `scratch` names the temporary files (removed again). */
export function rasteriseSheets(pdf: string, scratch: string): Sheet[] {
  const pages = Number(/^Pages:\s+(\d+)/m.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1] ?? 0);
  return Array.from({ length: pages }, (_, index) => {
    const page = String(index + 1);
    const out = `${scratch}-${page}`;
    execFileSync("pdftoppm", ["-r", String(PX_PER_MM * 25.4), "-gray", "-f", page, "-l", page, "-singlefile", pdf, out]);
    const bytes = readFileSync(`${out}.pgm`);
    rmSync(`${out}.pgm`);
    const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString("latin1"));
    if (!header) throw new Error("pdftoppm wrote no 8-bit PGM");
    return { width: Number(header[1]), height: Number(header[2]), pixels: bytes.subarray(header[0].length) };
  });
}

export interface SheetComparison {
  /** Mean grey of `sheet` where its twin has no ink at or next to the pixel. */
  paperMean: number;
  /** Pixels inked on both sheets, out of those inked on either. */
  inkAgreement: number;
}

/** Holds a sheet against its twin of the same size; a sheet against itself gives its own paper. */
export function compareSheets(sheet: Sheet, twin: Sheet): SheetComparison {
  const { width, height } = twin;
  const paper = twin.pixels;
  let paperSum = 0;
  let paperCount = 0;
  let inkBoth = 0;
  let inkEither = 0;
  for (let y = 1; y < height - 1; y += 1) {
    for (let x = 1; x < width - 1; x += 1) {
      const at = y * width + x;
      const inked = sheet.pixels[at]! < 128;
      const twinInked = paper[at]! < 128;
      if (inked || twinInked) inkEither += 1;
      if (inked && twinInked) inkBoth += 1;
      // Anti-aliased glyph edges next to ink are neither ink nor paper.
      if (paper[at]! >= 250 && paper[at - 1]! >= 250 && paper[at + 1]! >= 250 && paper[at - width]! >= 250 && paper[at + width]! >= 250) {
        paperSum += sheet.pixels[at]!;
        paperCount += 1;
      }
    }
  }
  return { paperMean: paperSum / paperCount, inkAgreement: inkEither === 0 ? 1 : inkBoth / inkEither };
}

/** The box around every ink pixel, in mm; null on a blank sheet. */
export function inkBox(sheet: Sheet): MmBox | null {
  let box: MmBox | null = null;
  for (let y = 0; y < sheet.height; y += 1) {
    for (let x = 0; x < sheet.width; x += 1) {
      if (sheet.pixels[y * sheet.width + x]! >= 128) continue;
      box = box
        ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x + 1), bottom: Math.max(box.bottom, y + 1) }
        : { left: x, top: y, right: x + 1, bottom: y + 1 };
    }
  }
  return box && { left: box.left / PX_PER_MM, top: box.top / PX_PER_MM, right: box.right / PX_PER_MM, bottom: box.bottom / PX_PER_MM };
}

/** Share of ink pixels inside a box given in mm. */
export function inkShare(sheet: Sheet, box: MmBox): number {
  let ink = 0;
  let all = 0;
  for (let y = Math.round(box.top * PX_PER_MM); y < Math.round(box.bottom * PX_PER_MM); y += 1) {
    for (let x = Math.round(box.left * PX_PER_MM); x < Math.round(box.right * PX_PER_MM); x += 1) {
      all += 1;
      if (sheet.pixels[y * sheet.width + x]! < 128) ink += 1;
    }
  }
  return ink / all;
}
