/**
 * A zip entry's text, inflated, checked and decoded on a thread of its own while the page parses
 * what came before: for a LibreOffice table of 50,000 rows that is half the reading taken off the
 * page's thread. The thread runs ahead by a few batches only, so a part that inflates to a gigabyte
 * is never held whole in either. Where no thread can be started, the same work runs on the page's.
 */
import { decodedPieces, type PartEnd } from "./partText";
import type { PartTextCredit, PartTextMessage, PartTextRequest } from "./partTextServe";
import type { ZipEntry } from "./zipDirectory";
import { EntryDamaged, entryChunks } from "./zipEntry";

/** The page's side of a thread: what it posts, what it hears, and its end. */
export interface PartTextPort {
  post(message: PartTextRequest | PartTextCredit, transfer?: Transferable[]): void;
  end(): void;
}

export interface PartTextEvents {
  message(message: PartTextMessage): void;
  /** The thread could not start or broke down. */
  failed(text: string): void;
}

export type PartTextThreadFactory = (events: PartTextEvents) => PartTextPort;

/** The embedded module worker. */
export const startPartTextWorker: PartTextThreadFactory = (events) => {
  const worker = new Worker(new URL("./partText.worker.ts", import.meta.url), { type: "module" });
  worker.onmessage = (event: MessageEvent<PartTextMessage>) => events.message(event.data);
  worker.onmessageerror = () => events.failed("a message of the reading thread could not be read");
  worker.onerror = (event) => events.failed(event instanceof ErrorEvent ? event.message : "the reading thread failed");
  return {
    post: (message, transfer = []) => worker.postMessage(message, transfer),
    end: () => worker.terminate(),
  };
};

/** The same text read on the page's own thread. */
async function* onThisThread(bytes: Uint8Array, entry: ZipEntry, byteLimit: number): AsyncGenerator<string, PartEnd, undefined> {
  return yield* decodedPieces(entryChunks(bytes, entry), byteLimit);
}

/**
 * The entry's text, piece by piece, read on a thread of its own; returns how it ended. Throws
 * `EntryDamaged` as reading it here would. A thread that fails before its first text (it could not
 * start) leaves the reading to the page's thread; one that fails later fails the reading.
 */
export async function* partText(
  bytes: Uint8Array,
  entry: ZipEntry,
  byteLimit: number,
  startThread: PartTextThreadFactory | null = typeof Worker === "undefined" ? null : startPartTextWorker,
): AsyncGenerator<string, PartEnd, undefined> {
  if (!startThread) return yield* onThisThread(bytes, entry, byteLimit);
  const heard: (PartTextMessage | { kind: "broken"; text: string })[] = [];
  let wake: (() => void) | null = null;
  const hear = (message: PartTextMessage | { kind: "broken"; text: string }) => {
    heard.push(message);
    wake?.();
  };
  const port = startThread({ message: hear, failed: (text) => hear({ kind: "broken", text }) });
  let started = false;
  try {
    const packed = bytes.slice(entry.dataOffset, entry.dataOffset + entry.compressedSize);
    port.post({ packed, entry: { ...entry, dataOffset: 0 }, byteLimit } satisfies PartTextRequest, [packed.buffer]);
    for (;;) {
      while (heard.length === 0) await new Promise<void>((resolve) => (wake = resolve));
      wake = null;
      const message = heard.shift()!;
      switch (message.kind) {
        case "text":
          started = true;
          // Asked for before this batch is parsed, so the thread inflates the next one meanwhile.
          port.post({ kind: "more" } satisfies PartTextCredit);
          yield* message.pieces;
          break;
        case "end":
          return message.end;
        case "damaged":
          throw new EntryDamaged(message.part, message.reason, message.detail);
        case "failed":
          throw new Error(`the reading thread failed: ${message.message}`);
        case "broken":
          if (started) throw new Error(`the reading thread failed: ${message.text}`);
          console.warn("batch: reading on the page's thread,", message.text);
          port.end();
          return yield* onThisThread(bytes, entry, byteLimit);
      }
    }
  } finally {
    port.end();
  }
}
