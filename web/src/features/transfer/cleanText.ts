import { transferLimits } from "./limits";

// Characters that never belong in a name: controls, bidi embeddings and isolates, line and
// paragraph separators, and the byte-order mark. Each becomes a space.
const UNWANTED = /[\u0000-\u001F\u007F-\u009F\u202A-\u202E\u2066-\u2069\u2028\u2029\uFEFF]/g;
const WHITE_SPACE_RUN = /[\t\n\v\f\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+/g;

const isHighSurrogate = (unit: number): boolean => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number): boolean => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * The first `max` UTF-16 units of a text, one fewer when the cut would split a surrogate pair, so
 * that a name of emoji is never left with half a character.
 */
export function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const splitsPair = max > 0 && isHighSurrogate(text.charCodeAt(max - 1)) && isLowSurrogate(text.charCodeAt(max));
  return text.slice(0, splitsPair ? max - 1 : max);
}

/**
 * A name as it may travel in a file: unwanted characters become spaces, runs of white space one
 * space, trimmed, and cut to `max` UTF-16 units (the unit every limit of the file counts).
 */
export function cleanText(text: string, max: number = transferLimits.name): string {
  const spaced = text.replace(UNWANTED, " ").replace(WHITE_SPACE_RUN, " ").trim();
  return cutUnits(spaced, max).trim();
}
