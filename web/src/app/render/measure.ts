/**
 * Text measuring on a 2D canvas with the print fonts: the widths fitting works with. Measuring is
 * the costly part of fitting a batch, so widths are cached.
 */
import type { MeasureFont, TextMeasurer } from "../model/fit";
import { cssFontFamily, printWeight } from "./fontCatalogue";
import { onPrintFontsLoaded } from "./fonts";

const MM_PER_PX = 25.4 / 96;
const PX_PER_PT = 96 / 72;
const MM_PER_PT = 25.4 / 72;
const CACHE_LIMIT = 5000;

/** The part of a 2D context measuring needs. */
export interface MeasuringContext {
  font: string;
  measureText(text: string): { width: number };
}

export interface CanvasMeasurer extends TextMeasurer {
  /** Forgets every cached width (after fonts have changed). */
  clear(): void;
}

function offscreenContext(): MeasuringContext | null {
  if (typeof document !== "undefined") return document.createElement("canvas").getContext("2d");
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(1, 1).getContext("2d");
  return null;
}

export function createCanvasMeasurer(context: MeasuringContext | null = offscreenContext()): CanvasMeasurer {
  if (!context) throw new Error("2D canvas unavailable");
  const cache = new Map<string, number>();
  // Setting a context's font parses it as CSS each time, which costs more than many measures: a
  // batch fits thousands of texts in a few fonts, so the font is set only when it changes. Forgotten
  // with the widths, so a font that has loaded since is taken up by setting it anew.
  let fontSet = "";
  const measure = (text: string, font: MeasureFont): number => {
    const key = `${font.family}|${font.weight}|${font.sizePt}|${font.letterSpacingPt}|${text}`;
    const known = cache.get(key);
    if (known !== undefined) return known;
    const wanted = `${printWeight(font.weight)} ${font.sizePt * PX_PER_PT}px ${cssFontFamily(font.family)}`;
    if (wanted !== fontSet) {
      context.font = wanted;
      fontSet = wanted;
    }
    let width = context.measureText(text).width * MM_PER_PX;
    if (font.letterSpacingPt !== 0) {
      let characters = 0;
      for (const _ of text) characters += 1;
      width += font.letterSpacingPt * MM_PER_PT * characters;
    }
    if (cache.size > CACHE_LIMIT) cache.clear();
    cache.set(key, width);
    return width;
  };
  const clear = () => {
    cache.clear();
    fontSet = "";
  };
  return Object.assign(measure, { clear });
}

let shared: CanvasMeasurer | null = null;

/** The page's one canvas measurer, made on first use. */
export function getTextMeasurer(): CanvasMeasurer {
  if (!shared) {
    const measurer = createCanvasMeasurer();
    // Widths measured while a print font was still loading came from a fallback font.
    onPrintFontsLoaded(() => measurer.clear());
    shared = measurer;
  }
  return shared;
}
