/**
 * How the text a drawn glyph stands for is handed to text readers.
 *
 * Readers take the text of each code from the font's map back to text, and some take a code that
 * maps to several characters for garbage (Ghostscript's reader turns "fi" into two CJK
 * ideographs), so every code a page shows stands for one character at most. A glyph that stands
 * for more (a ligature, a letter with its vowel sign) shows the one character readers expect to
 * see it as, and each further character is written beside it as a glyph that has no outline: the
 * characters before it in the line's left-to-right order just before its left edge, those after it
 * just inside its right edge. They are painted like any glyph (painting them adds no ink): MuPDF
 * passes over a glyph without an outline drawn invisibly (text render mode 3, as scanned pages
 * carry their text), which read "five fifty" as "fve ffty".
 */

/** A glyph's text (in the order it is seen on the page, left to right) as readers are given it. */
export interface GlyphTextParts {
  /** Characters seen left of the glyph's own: vowel signs of a right-to-left letter. */
  before: readonly string[];
  /** The character the glyph itself reads as: its first that is not a mark; "" for none. */
  own: string;
  /** Characters seen right of it: a ligature's further letters, a left-to-right letter's marks. */
  after: readonly string[];
}

const MARK = /^\p{M}$/u;
const NONE: readonly string[] = [];

export function glyphTextParts(text: string): GlyphTextParts {
  // Most glyphs stand for one character of the basic plane.
  if (text.length === 1 && !MARK.test(text)) return { before: NONE, own: text, after: NONE };
  const characters = Array.from(text);
  const first = characters.findIndex((character) => !MARK.test(character));
  if (first < 0) return { before: characters, own: "", after: [] };
  return { before: characters.slice(0, first), own: characters[first] ?? "", after: characters.slice(first + 1) };
}

/**
 * The font to show a blank glyph (a space between words) in: that of the glyphs on both sides of
 * it, when they share one other than its own; else null. pdf.js makes one item of each stretch of
 * one font and copies items in the order they are drawn, so Arabic words drawn in the fallback
 * with a Latin family's spaces between them would be copied last word first. A space paints
 * nothing in any font, so the page looks the same.
 */
export function blankShownIn<F>(glyphs: readonly { font: F; text: string }[], index: number): F | null {
  const [before, glyph, after] = [glyphs[index - 1], glyphs[index], glyphs[index + 1]];
  if (!before || !glyph || !after || !BLANK.test(glyph.text)) return null;
  return before.font === after.font && before.font !== glyph.font ? before.font : null;
}

const BLANK = /^\s+$/u;
