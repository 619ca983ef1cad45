/**
 * How many cells an OpenDocument spreadsheet's content asks a reader to make. A cell may say it is
 * repeated across thousands of columns, inside a row repeated a million times, and the library
 * makes every one of them: a file of a kilobyte can ask for billions. The content is inflated as a
 * counted stream and only its tags are read, so the count costs no more memory than a chunk.
 */
import { zipStream, type ZipPart } from "./zipSizes";

// A row, a cell or a covered cell, with or without a namespace prefix, and whether it closes itself.
const TAG = /<(?:[\w.-]+:)?(table-row|table-cell|covered-table-cell)\b([^>]*?)(\/?)>/g;
const ROWS_REPEATED = /(?:^|\s)(?:[\w.-]+:)?number-rows-repeated\s*=\s*["'](\d+)["']/;
const COLUMNS_REPEATED = /(?:^|\s)(?:[\w.-]+:)?number-columns-repeated\s*=\s*["'](\d+)["']/;

const repeat = (attributes: string, pattern: RegExp): number => Math.max(1, Number(pattern.exec(attributes)?.[1] ?? 1) || 1);

/**
 * The cells a reader makes of `content.xml`, counted until they pass `limit` (then the count so
 * far is answered). A cell with content is made once per column it repeats over, in every row its
 * row repeats; an empty cell that closes itself once; a covered cell once per column.
 */
export async function odsCellCount(bytes: Uint8Array, part: ZipPart, limit: number): Promise<number> {
  const decoder = new TextDecoder();
  let carry = "";
  let rowRepeat = 1;
  let cells = 0;
  for await (const chunk of zipStream(bytes, part)) {
    const text = carry + decoder.decode(chunk, { stream: true });
    // A tag cut by the chunk's end waits for the next chunk.
    const cut = text.lastIndexOf("<");
    const whole = cut > text.lastIndexOf(">") ? text.slice(0, cut) : text;
    carry = text.slice(whole.length);
    for (const [, name, attributes = "", closes] of whole.matchAll(TAG)) {
      if (name === "table-row") {
        rowRepeat = repeat(attributes, ROWS_REPEATED);
        continue;
      }
      const columns = repeat(attributes, COLUMNS_REPEATED);
      if (name === "covered-table-cell") cells += columns;
      else cells += closes === "/" ? 1 : rowRepeat * columns;
      if (cells > limit) return cells;
    }
  }
  return cells;
}
