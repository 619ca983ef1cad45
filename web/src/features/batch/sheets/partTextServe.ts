/**
 * The reading thread's side: one entry's text, inflated, checked and decoded, posted in batches a
 * few ahead of its reader. The same code serves the thread and its tests.
 */
import { decodedPieces, type PartEnd } from "./partText";
import { threadFailure, type ThreadError } from "./readingThread";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

/** The reader's request: the entry's packed bytes alone (its data at offset 0) and the bound on its inflated bytes. */
export interface PartTextRequest {
  packed: Uint8Array;
  entry: ZipEntry;
  byteLimit: number;
}

/** The thread's answers, in order: batches of text, then one end, damage or failure. */
export type PartTextMessage =
  | { kind: "text"; pieces: string[] }
  | { kind: "end"; end: PartEnd }
  | ThreadError;

/** The reader asks for one more batch each time it takes one. */
export interface PartTextCredit {
  kind: "more";
}

/** Characters of text posted at a time. */
const BATCH_CHARS = 512 * 1024;
/** Batches the thread may post before the reader took any: 4 MB of text in flight at most. */
export const AHEAD = 4;

/**
 * Serves one request: posts the entry's text in batches, waiting for `credit` before each, then how
 * it ended. Never throws, so the reader always hears how it ended.
 */
export async function servePartText(request: PartTextRequest, post: (message: PartTextMessage) => void, credit: () => Promise<void>): Promise<void> {
  try {
    const source = decodedPieces(entryChunks(request.packed, request.entry), request.byteLimit);
    let pieces: string[] = [];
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
      pieces.push(step.value);
      chars += step.value.length;
      if (chars >= BATCH_CHARS) await flush();
    }
    await flush();
    post({ kind: "end", end: step.value });
  } catch (error) {
    post(threadFailure(error));
  }
}
