import { cutUnits } from "@/app/model/cutUnits";
import { transferLimits } from "./limits";

// Characters that never belong in a name: controls, bidi embeddings and isolates, line and
// paragraph separators, and the byte-order mark. Each becomes a space.
const UNWANTED = /[\u0000-\u001F\u007F-\u009F\u202A-\u202E\u2066-\u2069\u2028\u2029\uFEFF]/g;
const WHITE_SPACE_RUN = /[\t\n\v\f\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+/g;

/**
 * A name as it may travel in a file: unwanted characters become spaces, runs of white space one
 * space, trimmed, and cut to `max` UTF-16 units (the unit every limit of the file counts).
 */
export function cleanText(text: string, max: number = transferLimits.name): string {
  const spaced = text.replace(UNWANTED, " ").replace(WHITE_SPACE_RUN, " ").trim();
  return cutUnits(spaced, max).trim();
}
