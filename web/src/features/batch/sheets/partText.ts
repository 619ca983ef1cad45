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

/**
 * Where a second reader takes over the text of a large OpenDocument table, so that two threads parse
 * it at once: from the first row's start tag at or past byte `at`. The "head" reader is given the
 * text up to there, with the start tags of the first row and of that row marked for its parser to
 * check; the "tail" reader the text before the first row (the document's opening, so its parser
 * stands where the head's does at a row) and then the text from that row on.
 */
export interface SplitPlan {
  role: "head" | "tail";
  at: number;
}

export type SplitMark =
  /** A row's start tag, as its text; the parser checks that it is one where it stands. */
  | { mark: "row"; at: "first" | "split"; text: string }
  /** (tail) What follows is the text from the split on. */
  | { mark: "splice" }
  /** (tail) There is no split: nothing follows. */
  | { mark: "unsplit" };

export type PartPiece = string | SplitMark;

const ROW_TAG = Array.from("<table:table-row", (char) => char.charCodeAt(0));
/** A start tag longer than this is not sought as a mark: the next row's is. */
const MAX_MARKED_TAG = 4096;

/** The first row start tag (as LibreOffice and most writers prefix it) wholly within the chunk at or past `from`. */
function rowTagIn(chunk: Uint8Array, from: number): { start: number; end: number } | null {
  for (let at = chunk.indexOf(0x3c, from); at >= 0; at = chunk.indexOf(0x3c, at + 1)) {
    let matched = 1;
    while (matched < ROW_TAG.length && chunk[at + matched] === ROW_TAG[matched]) matched++;
    if (matched < ROW_TAG.length) continue;
    const next = chunk[at + matched];
    if (next !== 0x20 && next !== 0x09 && next !== 0x0a && next !== 0x0d && next !== 0x3e && next !== 0x2f) continue;
    const close = chunk.indexOf(0x3e, at + matched);
    if (close < 0) return null;
    if (close - at < MAX_MARKED_TAG) return { start: at, end: close + 1 };
  }
  return null;
}

/**
 * `decodedPieces` for one of the two readers of a split (`plan`). Both find the same rows, so the
 * tail's text starts exactly where the head's stops. A part not in UTF-8 is not split.
 */
export function* splitPieces(chunks: Iterable<Uint8Array>, byteLimit: number, plan: SplitPlan): Generator<PartPiece, PartEnd, undefined> {
  let decoder: TextDecoder | null = null;
  let bytes = 0;
  // Seeking the first row, seeking the split, then past it.
  let state: "first" | "split" | "done" = "first";
  const text = function* (chunk: Uint8Array): Generator<string> {
    for (let from = 0; from < chunk.length; from += PIECE) {
      const piece = decoder!.decode(chunk.subarray(from, from + PIECE), { stream: true });
      if (piece !== "") yield piece;
    }
  };
  const tail = plan.role === "tail";
  for (const chunk of chunks) {
    const base = bytes;
    bytes += chunk.length;
    if (bytes > byteLimit) return "passed";
    if (!decoder) {
      decoder = decoderFor(chunk);
      if (decoder.encoding !== "utf-8") {
        if (tail) {
          yield { mark: "unsplit" };
          return "ended";
        }
        state = "done";
      }
    }
    // Text before `shown` has been handed on (or, in the tail, passed over); the split is sought from `sought`.
    let shown = 0;
    let sought = 0;
    if (state === "first") {
      const first = rowTagIn(chunk, 0);
      if (!first) {
        yield* text(chunk);
        continue;
      }
      yield* text(chunk.subarray(0, first.start));
      if (tail) yield { mark: "splice" };
      else yield { mark: "row", at: "first", text: decoder.decode(chunk.subarray(first.start, first.end), { stream: true }) };
      state = "split";
      shown = tail ? chunk.length : first.end;
      sought = first.end;
    }
    if (state === "split") {
      const split = bytes > plan.at ? rowTagIn(chunk, Math.max(sought, plan.at - base)) : null;
      if (!split) {
        if (!tail) yield* text(chunk.subarray(shown));
        continue;
      }
      state = "done";
      if (tail) {
        decoder = new TextDecoder("utf-8");
        shown = split.start;
      } else {
        yield* text(chunk.subarray(shown, split.start));
        yield { mark: "row", at: "split", text: decoder.decode(chunk.subarray(split.start, split.end), { stream: true }) };
        shown = split.end;
      }
    }
    yield* text(chunk.subarray(shown));
  }
  if (tail && state !== "done") {
    yield { mark: "unsplit" };
    return "ended";
  }
  const rest = decoder?.decode() ?? "";
  if (rest !== "") yield rest;
  return "ended";
}
