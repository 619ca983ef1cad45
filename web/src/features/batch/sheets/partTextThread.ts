/**
 * A zip entry's text, inflated, checked and decoded on a thread of its own while its reader (the
 * page, or the thread that reads an OpenDocument table) parses what came before: for a LibreOffice
 * table of 50,000 rows that is half the reading taken off the parsing thread. The thread runs ahead
 * by a few batches only, so a part that inflates to a gigabyte is never held whole in either. Where
 * no thread can be started, the same work runs on the reader's.
 */
import { decodedPieces, splitPieces, type PartEnd, type PartPiece, type SplitPlan } from "./partText";
import type { PartTextCredit, PartTextMessage, PartTextRequest } from "./partTextServe";
import { listenTo, packedEntry, settleFailure, workerPort, type ThreadFactory } from "./readingThread";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

export type PartTextThreadFactory = ThreadFactory<PartTextRequest | PartTextCredit, PartTextMessage>;

/** The embedded module worker, started. */
export const newPartTextWorker = (): Worker => new Worker(new URL("./partText.worker.ts", import.meta.url), { type: "module" });

export const startPartTextWorker: PartTextThreadFactory = (events) => workerPort(newPartTextWorker(), events);

/** The same text read on the reader's own thread. */
async function* onThisThread(bytes: Uint8Array, entry: ZipEntry, byteLimit: number, split?: SplitPlan): AsyncGenerator<PartPiece, PartEnd, undefined> {
  const chunks = entryChunks(bytes, entry);
  return yield* split ? splitPieces(chunks, byteLimit, split) : decodedPieces(chunks, byteLimit);
}

const defaultThread = (): PartTextThreadFactory | null => (typeof Worker === "undefined" ? null : startPartTextWorker);

/**
 * The entry's text, piece by piece, read on a thread of its own; returns how it ended. Throws
 * `EntryDamaged` as reading it here would. A thread that fails before its first text (it could not
 * start) leaves the reading to the reader's thread; one that fails later fails the reading.
 */
export function partText(bytes: Uint8Array, entry: ZipEntry, byteLimit: number, startThread = defaultThread()): AsyncGenerator<string, PartEnd, undefined> {
  // Unsplit, the text comes without marks.
  return partPieces(bytes, entry, byteLimit, undefined, startThread) as AsyncGenerator<string, PartEnd, undefined>;
}

/**
 * `partText` for one reader of a split (`split`), its marks among the pieces. A head reader's text
 * goes on past its split only if the reader asks for more after the split's mark.
 */
export async function* partPieces(
  bytes: Uint8Array,
  entry: ZipEntry,
  byteLimit: number,
  split: SplitPlan | undefined,
  startThread = defaultThread(),
): AsyncGenerator<PartPiece, PartEnd, undefined> {
  if (!startThread) return yield* onThisThread(bytes, entry, byteLimit, split);
  const { port, next } = listenTo(startThread);
  let started = false;
  try {
    const { packed, entry: moved } = packedEntry(bytes, entry);
    port.post({ packed, entry: moved, byteLimit, ...(split && { split }) } satisfies PartTextRequest, [packed.buffer]);
    for (;;) {
      const message = await next();
      switch (message.kind) {
        case "text":
          started = true;
          // Asked for before this batch is parsed, so the thread inflates the next one meanwhile.
          port.post({ kind: "more" } satisfies PartTextCredit);
          for (const piece of message.pieces) {
            yield piece;
            if (typeof piece !== "string" && piece.mark === "row" && piece.at === "split") port.post({ kind: "resume" } satisfies PartTextCredit);
          }
          break;
        case "end":
          return message.end;
        default:
          settleFailure(message, started, port, "inflating");
          return yield* onThisThread(bytes, entry, byteLimit, split);
      }
    }
  } finally {
    port.end();
  }
}
