/**
 * What text each glyph of a laid-out run stands for, so a PDF can map it back to exactly that.
 *
 * The font engine hands back one shared glyph object per glyph id, carrying the characters it was
 * first made for: the base shape of ش is the glyph of س, and the "fi" ligature is the glyph of
 * U+FB01. What a glyph stands for in one layout (a ligature's letters, nothing for dots the font
 * split off their letter) the engine keeps only in its per-layout records, which it drops when the
 * layout ends; they are read just before that. Each record lists the run's characters its glyph
 * took in, in logical order.
 */
import type { GlyphRun } from "@pdf-lib/fontkit";
import type { TextDirection } from "../model/language";
import { tolerateMissingAnchors } from "./missingAnchors";
import type { ShapingEngine } from "./shapingEngine";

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
  /** The characters each glyph of the last layout took in, in logical order; null when unknown. */
  last: number[][] | null;
}

const watches = new WeakMap<object, Watch | null>();

/** The engine of `font`, watched so that each layout leaves its glyphs' characters behind. */
function watchOf(font: ShapingEngine): Watch | null {
  if (watches.has(font)) return watches.get(font) ?? null;
  let watch: Watch | null = null;
  const engine = (font as { _layoutEngine?: { engine?: RecordingEngine } })._layoutEngine?.engine;
  const cleanup = engine?.cleanup;
  if (engine && typeof cleanup === "function") {
    const found: Watch = { last: null };
    engine.cleanup = function (this: RecordingEngine) {
      found.last = this.glyphInfos?.map((record) => [...record.codePoints]) ?? null;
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
 * own (a mark the font split off) gets "". Without `script` the engine finds it in `shown`.
 */
export function layoutWithTexts(font: ShapingEngine, shown: string, logical: string, dir: TextDirection, script?: string): LaidOutRun {
  tolerateMissingAnchors(font);
  const watch = watchOf(font);
  if (watch) watch.last = null;
  const run = font.layout(shown, undefined, script, undefined, dir);
  const characters = Array.from(logical);
  // Without an advanced engine every glyph is the character map's glyph of what it took in.
  const records = watch ? watch.last : run.glyphs.map((glyph) => glyph.codePoints);
  const taken = records && records.length === run.glyphs.length ? charactersTaken(records, Array.from(shown)) : null;
  let texts: string[];
  if (taken) {
    joinMarksToBases(taken, characters);
    texts = taken.map((indices) => indices.map((index) => characters[index] ?? "").join(""));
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
 * A mark drawn as a glyph of its own (a vowel sign, tanween) joins the characters of its letter's
 * glyph, the cluster's first, where it stands in the text (a lam-alef ligature takes the lam's
 * vowel sign between its two letters): a reader that meets the mark's own character drawn off the
 * baseline starts a new line with it. `taken` holds each glyph's characters, in logical order.
 */
function joinMarksToBases(taken: number[][], characters: readonly string[]): void {
  let base = -1;
  taken.forEach((indices, index) => {
    const text = indices.map((at) => characters[at] ?? "").join("");
    if (text === "") return;
    const joining = taken[base];
    if (joining && MARKS_ONLY.test(text)) {
      joining.push(...indices);
      joining.sort((a, b) => a - b);
      taken[index] = [];
    } else base = SPACES_ONLY.test(text) ? -1 : index;
  });
}

/**
 * For each glyph's characters (in logical order), where in `shown` each stands; null unless the
 * glyphs took in as many characters as `shown` has. The glyphs come in logical order, so each
 * character is the first of its kind not yet taken, even when a ligature takes letters that are
 * not side by side (lam and alef around the lam's vowel sign). The engine may name a character by
 * another that shares its glyph (see settleGlyphCharacters); such a one takes the first character
 * not yet taken.
 */
function charactersTaken(records: readonly (readonly number[])[], shown: readonly string[]): number[][] | null {
  if (sum(records.map((record) => record.length)) !== shown.length) return null;
  const points = shown.map((character) => character.codePointAt(0));
  const used = new Array<boolean>(points.length).fill(false);
  let firstFree = 0;
  const take = (point: number) => {
    let found = -1;
    for (let index = firstFree; index < points.length; index += 1) {
      if (used[index]) continue;
      if (found < 0) found = index;
      if (points[index] === point) {
        found = index;
        break;
      }
    }
    used[found] = true;
    while (used[firstFree]) firstFree += 1;
    return found;
  };
  return records.map((record) => record.map(take));
}

function sum(values: readonly number[]): number {
  let total = 0;
  for (const value of values) total += value;
  return total;
}
