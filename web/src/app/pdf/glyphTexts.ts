/**
 * What text each glyph of a laid-out run stands for, so a PDF can map it back to exactly that.
 *
 * The font engine hands back one shared glyph object per glyph id, carrying the characters it was
 * first made for: the base shape of ش is the glyph of س, and the "fi" ligature is the glyph of
 * U+FB01. What a glyph stands for in one layout (a ligature's letters, nothing for dots the font
 * split off their letter) the engine keeps only in its per-layout records, which it drops when the
 * layout ends; they are read just before that. Each record says how many of the run's characters
 * its glyph took in; read in logical order, those counts cut the text into the glyphs' own texts.
 */
import type { GlyphRun } from "@pdf-lib/fontkit";
import type { TextDirection } from "../model/language";
import { tolerateMissingAnchors } from "./missingAnchors";
import type { ShapingEngine } from "./shapeText";

/** The engine's per-layout record of one glyph (the characters it took in). */
interface GlyphRecord {
  readonly codePoints: readonly number[];
}

/** The advanced layout engine of a parsed font, as far as its records go. */
interface RecordingEngine {
  glyphInfos?: readonly GlyphRecord[] | null;
  cleanup?: () => void;
}

interface Watch {
  /** Characters taken in by each glyph of the last layout, in logical order; null when unknown. */
  last: number[] | null;
}

const watches = new WeakMap<object, Watch | null>();

/** The engine of `font`, watched so that each layout leaves its glyphs' character counts behind. */
function watchOf(font: ShapingEngine): Watch | null {
  if (watches.has(font)) return watches.get(font) ?? null;
  let watch: Watch | null = null;
  const engine = (font as { _layoutEngine?: { engine?: RecordingEngine } })._layoutEngine?.engine;
  const cleanup = engine?.cleanup;
  if (engine && typeof cleanup === "function") {
    const found: Watch = { last: null };
    engine.cleanup = function (this: RecordingEngine) {
      found.last = this.glyphInfos?.map((record) => record.codePoints.length) ?? null;
      cleanup.call(this);
    };
    watch = found;
  }
  watches.set(font, watch);
  return watch;
}

/** One string per glyph of `run`, in the run's (visual) order. */
export interface LaidOutRun {
  run: GlyphRun;
  texts: string[];
}

/**
 * Lays out `shown` (the characters drawn: a right-to-left run's brackets already mirrored) and
 * gives each glyph its part of `logical` (the same characters as the text holds them), so a
 * mirrored bracket stands for the bracket the text has. A glyph that took in no character of its
 * own (a mark the font split off) gets "".
 */
export function layoutWithTexts(font: ShapingEngine, shown: string, logical: string, dir: TextDirection): LaidOutRun {
  tolerateMissingAnchors(font);
  const watch = watchOf(font);
  if (watch) watch.last = null;
  const run = font.layout(shown, undefined, undefined, undefined, dir);
  const characters = Array.from(logical);
  // Without an advanced engine every glyph is the character map's glyph of what it took in.
  const counts = watch ? watch.last : run.glyphs.map((glyph) => glyph.codePoints.length);
  const logicalOrder = counts && counts.length === run.glyphs.length && sum(counts) === characters.length ? counts : null;
  let texts: string[];
  if (logicalOrder) {
    let at = 0;
    texts = logicalOrder.map((count) => {
      const text = characters.slice(at, at + count).join("");
      at += count;
      return text;
    });
    joinMarksToBases(texts);
    if (dir === "rtl") texts.reverse();
  } else {
    // The engine said nothing usable: the shared glyphs' characters, the best left to go on.
    texts = run.glyphs.map((glyph) => String.fromCodePoint(...glyph.codePoints));
  }
  // Readers turn a right-to-left run around character by character, a ligature's characters with
  // it, so those are handed over in the order they are seen on the page.
  if (dir === "rtl") texts = texts.map((text) => (text.length > 1 ? Array.from(text).reverse().join("") : text));
  return { run, texts };
}

const MARKS_ONLY = /^\p{M}+$/u;
const SPACES_ONLY = /^\s+$/u;

/**
 * A mark drawn as a glyph of its own (a vowel sign, tanween) joins the text of its letter's
 * glyph, the cluster's first: a reader that meets the mark's own character drawn off the baseline
 * starts a new line with it. `texts` in logical order.
 */
function joinMarksToBases(texts: string[]): void {
  let base = -1;
  texts.forEach((text, index) => {
    if (text === "") return;
    if (base >= 0 && MARKS_ONLY.test(text)) {
      texts[base] += text;
      texts[index] = "";
    } else base = SPACES_ONLY.test(text) ? -1 : index;
  });
}

function sum(values: readonly number[]): number {
  let total = 0;
  for (const value of values) total += value;
  return total;
}
