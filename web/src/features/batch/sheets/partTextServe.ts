/**
 * The reading thread's side: one entry's text, inflated, checked and decoded, posted in batches a
 * few ahead of its reader. The same code serves the thread and its tests.
 */
import { decodedPieces, splitPieces, type PartEnd, type PartPiece, type SplitPlan } from "./partText";
import { threadFailure, type ThreadError } from "./readingThread";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

/**
 * The reader's request: the entry's packed bytes alone (its data at offset 0), the bound on its
 * inflated bytes, and the reader's part of a split, if the text is split between two readers.
 */
export interface PartTextRequest {
  packed: Uint8Array;
  entry: ZipEntry;
  byteLimit: number;
  split?: SplitPlan;
}

/** The thread's answers, in order: batches of text, then one end, damage or failure. */
export type PartTextMessage =
  | { kind: "text"; pieces: PartPiece[] }
  | { kind: "end"; end: PartEnd }
  | ThreadError;

/**
 * The reader asks for one more batch each time it takes one; a head reader that met its split asks
 * for the rest ("resume") only when the other reader could not take it over.
 */
export interface PartTextCredit {
  kind: "more" | "resume";
}

/** Characters of text posted at a time. */
const BATCH_CHARS = 512 * 1024;
/** Batches the thread may post before the reader took any: 4 MB of text in flight at most. */
export const AHEAD = 4;

/**
 * Serves one request: posts the entry's text in batches, waiting for `credit` before each, then how
 * it ended. A head reader's text stops at its split until `resumed`. Never throws, so the reader
 * always hears how it ended.
 */
export async function servePartText(
  request: PartTextRequest,
  post: (message: PartTextMessage) => void,
  credit: () => Promise<void>,
  resumed: () => Promise<void>,
): Promise<void> {
  try {
    const chunks = entryChunks(request.packed, request.entry);
    const source: Iterator<PartPiece, PartEnd> = request.split ? splitPieces(chunks, request.byteLimit, request.split) : decodedPieces(chunks, request.byteLimit);
    let pieces: PartPiece[] = [];
    let chars = 0;
    const flush = async () => {
      if (pieces.length === 0) return;
      await credit();
      post({ kind: "text", pieces });
      pieces = [];
      chars = 0;
    };
    let step = source.next();
    for (; !step.done; step = source.next()) {
      const piece = step.value;
      pieces.push(piece);
      if (typeof piece === "string") chars += piece.length;
      else if (piece.mark === "row" && piece.at === "split") {
        await flush();
        await resumed();
        continue;
      }
      if (chars >= BATCH_CHARS) await flush();
    }
    await flush();
    post({ kind: "end", end: step.value });
  } catch (error) {
    post(threadFailure(error));
  }
}
