/**
 * The text of one run of cheque lettering as the HTML surface hands it to the page, so that
 * WebKitGTK draws it on the line where the PDF writer does.
 *
 * WebKitGTK 2.50 draws every shaped run of glyphs moved up or down by the vertical offset of the
 * run's visually first glyph. In right-to-left Arabic that glyph is the last letter's mark: a
 * tanween over a final alef (IBM Plex Sans Arabic lifts it 0.45 em, so ألفاً rose 2.3 mm at 14 pt),
 * or the dot that Noto Naskh Arabic and Noto Sans Arabic draw apart from its letter (مائتان
 * dropped 2.5 mm and left its dot behind). With spaces kept as they are, every word is a run of
 * its own, and so is every stretch of Arabic that a Latin family leaves to its Arabic fallback:
 * words rose and dropped one by one. A run that starts with a glyph without an offset is drawn
 * where it belongs, so every stretch of Arabic ends in a zero-width non-joiner, which stays in its
 * letter's run and draws nothing. Cairo and IBM Plex Sans Arabic have no such glyph (WebKit would
 * draw the letter with the joiner in another font): there the spaces after Arabic become no-break
 * spaces, which keep a right-to-left line in one run, and a line that ends in Arabic gets one more
 * at its left end, whose width the run's style gives back.
 */
import { findFont, type PrintWeight } from "../render/fontCatalogue";

const ZWNJ = "\u200c";
const ZWJ = "\u200d";
const NBSP = "\u00a0";

/** The print families whose fonts map no zero-width non-joiner, with their no-break space's width in em. */
const NO_JOINER_SPACE_EM: Readonly<Record<string, Readonly<Record<PrintWeight, number>>>> = {
  Cairo: { 400: 0.22, 700: 0.218 },
  "IBM Plex Sans Arabic": { 400: 0.236, 700: 0.236 },
};

export interface RunText {
  text: string;
  /** Width of the no-break space added at the run's left end, in em (0 when none was added). */
  padEm: number;
}

/** An Arabic letter (the kashida included) begins a stretch of Arabic. */
const ARABIC_LETTER = /^(?=\p{scx=Arabic})\p{L}$/u;
/** Marks and the joiners carry a stretch on; anything else ends it. */
const CARRIES_ON = /^[\p{M}\u200c\u200d]$/u;

/**
 * The text with `end(next)` put after every stretch of Arabic letters and their marks; `next` is
 * the character that ends the stretch (undefined at the end of the text), and `end` may replace it.
 */
function endStretches(text: string, end: (next: string | undefined) => { put: string; next?: string }): string {
  let out = "";
  let inArabic = false;
  for (const char of text) {
    let drawn = char;
    if (inArabic && !ARABIC_LETTER.test(char) && !CARRIES_ON.test(char)) {
      const ending = end(char);
      out += ending.put;
      drawn = ending.next ?? char;
      inArabic = false;
    }
    if (ARABIC_LETTER.test(char)) inArabic = true;
    out += drawn;
  }
  return inArabic ? out + end(undefined).put : out;
}

/** The run's text as drawn, for a field in `family` at `weight` whose line runs in `dir`. */
export function runText(text: string, family: string, weight: PrintWeight, dir: "ltr" | "rtl"): RunText {
  const spaceEm = NO_JOINER_SPACE_EM[findFont(family).family];
  if (!spaceEm) return { text: endStretches(text, () => ({ put: ZWNJ })), padEm: 0 };
  const pad = dir === "rtl";
  let padded = false;
  const drawn = endStretches(text, (next) => {
    if (next === " ") return { put: "", next: NBSP };
    if (next !== undefined || !pad) return { put: "" };
    padded = true;
    return { put: NBSP };
  });
  return { text: drawn, padEm: padded ? spaceEm[weight] : 0 };
}
