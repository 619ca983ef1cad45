/**
 * An XML part's bytes decoded to text a piece at a time, in the encoding its first bytes and its
 * declaration say. The pieces are bounded, so the bound on the text a reader asks for is checked
 * between them, and no inflated chunk of hundreds of kilobytes becomes one string that every text
 * cut from it keeps alive.
 */

/** Characters decoded at a time, at most. */
const PIECE = 64 * 1024;

/** How a part's text ended: read to its end, or cut once its bytes passed the limit. */
export type PartEnd = "ended" | "passed";

/** The text decoder for a part, by its first bytes and its declaration: UTF-8, UTF-16, or as declared. */
function decoderFor(head: Uint8Array): TextDecoder {
  if (head[0] === 0xff && head[1] === 0xfe) return new TextDecoder("utf-16le");
  if (head[0] === 0xfe && head[1] === 0xff) return new TextDecoder("utf-16be");
  if (head[0] === 0x3c && head[1] === 0x00) return new TextDecoder("utf-16le");
  if (head[0] === 0x00 && head[1] === 0x3c) return new TextDecoder("utf-16be");
  const declared = /^(?:\uFEFF)?<\?xml[^>]*?\sencoding\s*=\s*["']([A-Za-z0-9._-]+)["']/.exec(new TextDecoder("latin1").decode(head.subarray(0, 256)));
  const label = declared?.[1]?.toLowerCase();
  if (label && label !== "utf-8" && label !== "utf8") {
    try {
      return new TextDecoder(label);
    } catch {
      // An encoding the platform does not know: read as UTF-8, as most such files are.
    }
  }
  return new TextDecoder("utf-8");
}

/** The chunks' text, piece by piece; returns "passed" as soon as more than `byteLimit` bytes came. */
export function* decodedPieces(chunks: Iterable<Uint8Array>, byteLimit = Number.POSITIVE_INFINITY): Generator<string, PartEnd, undefined> {
  let decoder: TextDecoder | null = null;
  let bytes = 0;
  for (const chunk of chunks) {
    bytes += chunk.length;
    if (bytes > byteLimit) return "passed";
    decoder ??= decoderFor(chunk);
    for (let from = 0; from < chunk.length; from += PIECE) {
      const piece = decoder.decode(chunk.subarray(from, from + PIECE), { stream: true });
      // Bytes of one character split across chunks decode to nothing until its last byte comes.
      if (piece !== "") yield piece;
    }
  }
  const rest = decoder?.decode() ?? "";
  if (rest !== "") yield rest;
  return "ended";
}
