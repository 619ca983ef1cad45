/**
 * The print pages' boxes and page rule. Every page is one sheet: a box a little less tall than the
 * sheet, so rounding never spills a page onto a second sheet.
 */
import type { PrinterProfile } from "../data/repos/printerProfiles";
import type { ChequeRender } from "../render/types";
import { placeChequeOnPage, type PagePlacement } from "./placement";

/** "webkit" sizes pages in whole pixels of whole 3-point steps, as WebKit's own print does. */
export type PrintLayoutMode = "css" | "webkit";

export interface PageBox {
  width: string;
  height: string;
}

export interface PrintPage {
  placement: PagePlacement;
  /** No page carries a named page rule. */
  pageName: null;
  box: PageBox;
}

export interface PrintPageLayout {
  pages: PrintPage[];
  /** The page at-rule for the first page's size; empty without pages. */
  css: string;
}

export interface PageRun {
  start: number;
  /** Exclusive. */
  end: number;
  widthMm: number;
  heightMm: number;
}

/** Consecutive placements of the same page size, in order, each run at most `maxPages` long. */
export function groupPagesBySize(placements: readonly PagePlacement[], maxPages = Number.POSITIVE_INFINITY): PageRun[] {
  const runs: PageRun[] = [];
  placements.forEach((placement, index) => {
    const current = runs.at(-1);
    if (
      current &&
      current.widthMm === placement.pageWidthMm &&
      current.heightMm === placement.pageHeightMm &&
      current.end - current.start < maxPages
    ) {
      current.end = index + 1;
    } else {
      runs.push({ start: index, end: index + 1, widthMm: placement.pageWidthMm, heightMm: placement.pageHeightMm });
    }
  });
  return runs;
}

const POINTS_PER_MM = 72 / 25.4;

/** Whole pixels of a length that WebKit rounds down to 3-point steps. */
function webkitPixels(mm: number): number {
  const points = 3 * Math.floor((mm * POINTS_PER_MM) / 3 + 0.000000001);
  return (points / 3) * 4;
}

function pageBox(placement: PagePlacement, mode: PrintLayoutMode): PageBox {
  if (mode === "webkit") {
    return { width: `${webkitPixels(placement.pageWidthMm)}px`, height: `${webkitPixels(placement.pageHeightMm) - 2}px` };
  }
  return { width: `${placement.pageWidthMm}mm`, height: `calc(${placement.pageHeightMm}mm - 2px)` };
}

function pageRule(placement: PagePlacement, mode: PrintLayoutMode): string {
  const size = `size: ${placement.pageWidthMm}mm ${placement.pageHeightMm}mm;`;
  return mode === "css" ? `@page { ${size} margin: 0; }` : `@page { ${size} }`;
}

export function printPageLayout(
  renders: readonly ChequeRender[],
  profile: PrinterProfile,
  mode: PrintLayoutMode,
): PrintPageLayout {
  const placements = renders.map((render) => placeChequeOnPage(render.widthMm, render.heightMm, profile));
  const [first] = placements;
  if (!first) return { pages: [], css: "" };
  return {
    pages: placements.map((placement) => ({ placement, pageName: null, box: pageBox(placement, mode) })),
    css: pageRule(first, mode),
  };
}
