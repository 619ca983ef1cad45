/**
 * Turning a line of text into positioned glyphs for the PDF: bidirectional reordering into visual
 * runs, the choice between a field's font and the Arabic fallback per character, and shaping by
 * the font engine. Positions are points from the text's start, so the writer only has to place them.
 */
import bidiFactory from "bidi-js";
import type { TextDirection } from "../model/language";
import type { ShapeFont } from "./shapingEngine";
import { layoutRun, type WordMemory } from "./wordLayouts";

export type { ShapeFont, ShapingEngine } from "./shapingEngine";


export interface ShapedGlyph<F extends ShapeFont> {
  font: F;
  glyphId: number;
  /** Points from the text's start. */
  x: number;
  /** Vertical offset in points (up). */
  dy: number;
  /**
   * The characters of the text the glyph stands for, in the order they are seen on the page, left
   * to right (a right-to-left ligature's letters reversed); "" for a mark split off its letter.
   */
  text: string;
  /** Points from the text's start to where the pen stood for the glyph (`x` less its offset). */
  pen: number;
  /** Points the pen moves on after the glyph, letter spacing aside. */
  advance: number;
}

export interface ShapedSegment<F extends ShapeFont> {
  text: string;
  font: F;
  dir: TextDirection;
}

export interface ShapedText<F extends ShapeFont> {
  glyphs: ShapedGlyph<F>[];
  segments: ShapedSegment<F>[];
  widthPt: number;
}

export interface VisualRun {
  text: string;
  rtl: boolean;
}

export interface FontRun<F> {
  text: string;
  font: F;
}

let bidi: ReturnType<typeof bidiFactory> | null = null;
function bidiEngine(): ReturnType<typeof bidiFactory> {
  bidi ??= bidiFactory();
  return bidi;
}

function mirrored(text: string): string {
  const engine = bidiEngine();
  let out = "";
  for (const char of text) out += engine.getMirroredCharacter(char) ?? char;
  return out;
}

/** The text's runs in visual order (left to right on the page), right-to-left runs mirrored. */
export function visualRuns(text: string, dir: TextDirection): VisualRun[] {
  return orderedRuns(text, dir).map((run) => ({ text: run.rtl ? mirrored(run.text) : run.text, rtl: run.rtl }));
}

/** The text's runs in visual order, each with its characters as the text holds them (not mirrored). */
function orderedRuns(text: string, dir: TextDirection): VisualRun[] {
  if (text === "") return [];
  const { levels } = bidiEngine().getEmbeddingLevels(text, dir);
  const runs: { start: number; end: number; level: number }[] = [];
  let start = 0;
  for (let i = 1; i <= text.length; i += 1) {
    if (i === text.length || levels[i] !== levels[start]) {
      runs.push({ start, end: i, level: levels[start] ?? 0 });
      start = i;
    }
  }
  // Rule L2: from the highest level down to the lowest odd one, reverse every maximal sequence
  // of runs at that level or above.
  const highest = Math.max(...runs.map((run) => run.level));
  const lowestOdd = Math.min(...runs.map((run) => (run.level % 2 === 1 ? run.level : run.level + 1)));
  for (let level = highest; level >= lowestOdd; level -= 1) {
    let i = 0;
    while (i < runs.length) {
      if ((runs[i]?.level ?? 0) < level) {
        i += 1;
        continue;
      }
      let end = i;
      while (end < runs.length && (runs[end]?.level ?? 0) >= level) end += 1;
      const reversed = runs.slice(i, end).reverse();
      runs.splice(i, end - i, ...reversed);
      i = end;
    }
  }
  return runs.map((run) => ({ text: text.slice(run.start, run.end), rtl: run.level % 2 === 1 }));
}

/**
 * Runs of one font: the primary font for every character it has, and for characters the fallback
 * lacks too (the primary's own missing-glyph box beats nothing).
 */
export function fontRuns<F extends ShapeFont>(text: string, primary: F, fallback: F): FontRun<F>[] {
  const runs: FontRun<F>[] = [];
  for (const char of text) {
    const codePoint = char.codePointAt(0) ?? 0;
    const font =
      primary.engine.hasGlyphForCodePoint(codePoint) || !fallback.engine.hasGlyphForCodePoint(codePoint) ? primary : fallback;
    const last = runs.at(-1);
    if (last && last.font === font) last.text += char;
    else runs.push({ text: char, font });
  }
  return runs;
}

/** One glyph as the font engine laid it out, in font units, before it is placed at a size. */
export interface LaidOutGlyph<F extends ShapeFont> {
  font: F;
  glyphId: number;
  xAdvance: number;
  xOffset: number;
  yOffset: number;
  /** The characters it stands for (see `ShapedGlyph`). */
  text: string;
}

/** A text laid out by the font engine: its drawn glyphs in visual order and its font runs. */
export interface LaidOutText<F extends ShapeFont> {
  glyphs: LaidOutGlyph<F>[];
  segments: ShapedSegment<F>[];
}

/** A font run of one bidirectional run: the characters drawn, and the same characters as the text holds them. */
interface Piece<F> {
  font: F;
  shown: string;
  held: string;
}

/** A run's font runs in visual order; a right-to-left run's characters are drawn mirrored. */
function piecesOf<F extends ShapeFont>(run: VisualRun, fonts: { primary: F; fallback: F }): Piece<F>[] {
  const held = Array.from(run.text);
  let at = 0;
  const pieces = fontRuns(run.rtl ? mirrored(run.text) : run.text, fonts.primary, fonts.fallback).map((piece) => {
    // Mirroring swaps one character for another, so the two texts line up character by character.
    const count = Array.from(piece.text).length;
    const found: Piece<F> = { font: piece.font, shown: piece.text, held: held.slice(at, at + count).join("") };
    at += count;
    return found;
  });
  return run.rtl ? pieces.reverse() : pieces;
}

/**
 * The glyphs of a text in visual order, in font units: bidirectional runs, the font of each
 * character, and the font engine's shaping of each font run (word by word with `memory`, see
 * wordLayouts). Independent of size and spacing.
 */
export function layoutText<F extends ShapeFont>(
  text: string,
  dir: TextDirection,
  fonts: { primary: F; fallback: F },
  memory?: WordMemory,
): LaidOutText<F> {
  const laidOut: LaidOutText<F> = { glyphs: [], segments: [] };
  if (text === "") return laidOut;
  for (const run of orderedRuns(text, dir)) {
    const runDir: TextDirection = run.rtl ? "rtl" : "ltr";
    for (const piece of piecesOf(run, fonts)) {
      for (const glyph of layoutRun(piece.font.engine, piece.shown, piece.held, runDir, memory)) laidOut.glyphs.push({ font: piece.font, ...glyph });
      laidOut.segments.push({ text: piece.shown, font: piece.font, dir: runDir });
    }
  }
  return laidOut;
}

/** A laid-out text placed at a size: positions in points from its start, letter spacing added. */
export function placeText<F extends ShapeFont>(laidOut: LaidOutText<F>, sizePt: number, letterSpacing = 0): ShapedText<F> {
  const shaped: ShapedText<F> = { glyphs: [], segments: laidOut.segments, widthPt: 0 };
  let pen = 0;
  for (const glyph of laidOut.glyphs) {
    const scale = sizePt / glyph.font.engine.unitsPerEm;
    const { font, glyphId, text } = glyph;
    const advance = glyph.xAdvance * scale;
    shaped.glyphs.push({ font, glyphId, x: pen + glyph.xOffset * scale, dy: glyph.yOffset * scale, text, pen, advance });
    pen += advance;
    if (letterSpacing !== 0 && glyph.xAdvance > 0) pen += letterSpacing;
  }
  shaped.widthPt = pen;
  return shaped;
}

export function shapeText<F extends ShapeFont>(
  text: string,
  dir: TextDirection,
  fonts: { primary: F; fallback: F },
  sizePt: number,
  letterSpacing = 0,
): ShapedText<F> {
  return placeText(layoutText(text, dir, fonts), sizePt, letterSpacing);
}

/**
 * Shaping with a memory: a document draws the same texts again and again (labels, names, dates,
 * single digits), and a text's layout does not depend on its size, so each is laid out once;
 * texts that differ share their words, each laid out once too.
 */
export function createShaper<F extends ShapeFont>(): typeof shapeText<F> {
  const layouts = new Map<F, Map<F, Map<string, LaidOutText<F>>>>();
  const words: WordMemory = new Map();
  return (text, dir, fonts, sizePt, letterSpacing = 0) => {
    let byFallback = layouts.get(fonts.primary);
    if (!byFallback) layouts.set(fonts.primary, (byFallback = new Map()));
    let byText = byFallback.get(fonts.fallback);
    if (!byText) byFallback.set(fonts.fallback, (byText = new Map()));
    const key = `${dir}|${text}`;
    let laidOut = byText.get(key);
    if (!laidOut) byText.set(key, (laidOut = layoutText(text, dir, fonts, words)));
    return placeText(laidOut, sizePt, letterSpacing);
  };
}
