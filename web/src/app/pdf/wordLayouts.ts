/**
 * Laying out a run of one font and direction, word by word from a memory.
 *
 * Shaping is most of the time a document of cheques takes, and its texts are made of few words
 * (amounts in words, names, labels), so each word is laid out once and the run put together from
 * its words and the spaces between them. A space joins no letters; where a font still shapes
 * across one (see `layoutRun`) the words stay together, so the glyphs and positions are those of
 * the whole run, which the tests compare over amounts and names in every print family. The engine
 * finds a run's script in its first letter that has one; each word is laid out in that script, as
 * it would be within the run.
 */
import type { TextDirection } from "../model/language";
import { layoutWithTexts } from "./glyphTexts";
import type { ShapingEngine } from "./shapingEngine";

/** One glyph as the engine laid it out, in font units, with the characters it stands for. */
export interface RunGlyph {
  glyphId: number;
  xAdvance: number;
  xOffset: number;
  yOffset: number;
  text: string;
}

/** The engine's name for "no script found"; a run of digits and spaces has it. */
const NO_SCRIPT = "zzzz";

interface WordLayout {
  /** The script the engine laid the word out in. */
  script: string;
  glyphs: RunGlyph[];
}

/** Laid-out words by font, kept for one document. */
export type WordMemory = Map<ShapingEngine, Map<string, WordLayout>>;

/** The glyphs of one font run (`shown` as drawn, `held` as the text has it) in visual order. */
function layoutWhole(engine: ShapingEngine, shown: string, held: string, dir: TextDirection, script?: string): WordLayout {
  const { run, texts } = layoutWithTexts(engine, shown, held, dir, script);
  const space = engine.glyphForCodePoint(0x20).id;
  const glyphs: RunGlyph[] = [];
  run.glyphs.forEach((glyph, index) => {
    const position = run.positions[index];
    if (!position) return;
    const { xAdvance, xOffset, yOffset } = position;
    // The engine stands a zero-width space glyph in for invisible controls (bidi marks).
    if (glyph.id === space && xAdvance === 0 && xOffset === 0 && yOffset === 0) return;
    glyphs.push({ glyphId: glyph.id, xAdvance, xOffset, yOffset, text: texts[index] ?? "" });
  });
  return { script: run.script, glyphs };
}

/** The run cut before and after each stretch of spaces, as drawn and as held. */
function words(shown: string, held: string): { shown: string; held: string }[] {
  const shownChars = Array.from(shown);
  const heldChars = Array.from(held);
  const found: { shown: string; held: string }[] = [];
  let start = 0;
  for (let index = 1; index <= shownChars.length; index += 1) {
    if (index < shownChars.length && (shownChars[index] === " ") === (shownChars[index - 1] === " ")) continue;
    found.push({ shown: shownChars.slice(start, index).join(""), held: heldChars.slice(start, index).join("") });
    start = index;
  }
  return found;
}

/** The last (or first) two characters of a word: enough for a letter's joining form. */
const edge = (text: string, last: boolean) => {
  const characters = Array.from(text);
  return (last ? characters.slice(-2) : characters.slice(0, 2)).join("");
};

/**
 * The glyphs of one font run in visual order: laid out whole without `memory`, else word by word,
 * each word from `memory` where it was laid out before in the same font, direction and script.
 * Where the font positions or substitutes across a space (Roboto kerns a space before "T", a vowel
 * sign after a space sits on it), the words on both sides stay one piece: each meeting of a word's
 * end, a space and a word's start is checked once, laid out whole and in parts.
 */
export function layoutRun(engine: ShapingEngine, shown: string, held: string, dir: TextDirection, memory?: WordMemory): RunGlyph[] {
  if (!memory) return layoutWhole(engine, shown, held, dir).glyphs;
  let known = memory.get(engine);
  if (!known) memory.set(engine, (known = new Map()));
  const keyOf = (word: { shown: string; held: string }, script: string) => `${dir}|${script}|${word.shown}|${word.held}`;
  const recall = (word: { shown: string; held: string }, script?: string): WordLayout => {
    let found = known.get(keyOf(word, script ?? ""));
    if (!found) {
      found = layoutWhole(engine, word.shown, word.held, dir, script);
      known.set(keyOf(word, script ?? ""), found);
      // Also known by the script the engine found, which the run may name.
      known.set(keyOf(word, found.script), found);
    }
    return found;
  };
  const parts = words(shown, held);
  if (parts.length === 1) return recall(parts[0] as { shown: string; held: string }).glyphs;
  const detected = parts.map((word) => recall(word));
  const script = detected.find((layout) => layout.script !== NO_SCRIPT)?.script ?? NO_SCRIPT;
  const same = (a: readonly RunGlyph[], b: readonly RunGlyph[]) =>
    a.length === b.length &&
    a.every((glyph, index) => {
      const other = b[index] as RunGlyph;
      return glyph.glyphId === other.glyphId && glyph.xAdvance === other.xAdvance && glyph.xOffset === other.xOffset && glyph.yOffset === other.yOffset;
    });
  /** Whether a space between words ending in `before` and starting with `after` changes nothing when cut. */
  const separable = (before: string, blank: string, after: string): boolean => {
    const key = `${dir}|${script}|${before}|${blank}|${after}|meet`;
    let found = known.get(key);
    if (!found) {
      const pieces = [before, blank, after].map((text) => recall({ shown: text, held: text }, script).glyphs);
      if (dir === "rtl") pieces.reverse();
      const whole = recall({ shown: before + blank + after, held: before + blank + after }, script).glyphs;
      found = { script, glyphs: same(whole, pieces.flat()) ? [] : whole };
      known.set(key, found);
    }
    return found.glyphs.length === 0;
  };
  // Words joined where a space between them must not be cut.
  const pieces: { shown: string; held: string }[] = [];
  let joinNext = false;
  for (const [index, part] of parts.entries()) {
    const last = pieces.at(-1);
    let join = joinNext;
    joinNext = false;
    if (part.shown.startsWith(" ")) {
      const before = edge(parts[index - 1]?.shown ?? "", true);
      const after = edge(parts[index + 1]?.shown ?? "", false);
      join = joinNext = !separable(before, part.shown, after);
    }
    if (last && join) {
      last.shown += part.shown;
      last.held += part.held;
    } else pieces.push({ ...part });
  }
  const layouts = pieces.map((piece) => recall(piece, script));
  // A right-to-left run is drawn from its last word on the left.
  if (dir === "rtl") layouts.reverse();
  return layouts.flatMap((layout) => layout.glyphs);
}
