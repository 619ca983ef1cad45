/**
 * The page's side of a thread that reads part of a file: what it posts, what it hears in order, and
 * its end. The same shape serves a real worker and a thread played in tests.
 */
import type { ZipEntry } from "./zipDirectory";
import { EntryDamaged, type DamageReason } from "./zipEntry";

export interface ThreadPort<Post> {
  post(message: Post, transfer?: Transferable[]): void;
  end(): void;
}

export interface ThreadEvents<Message> {
  message(message: Message): void;
  /** The thread could not start or broke down. */
  failed(text: string): void;
}

export type ThreadFactory<Post, Message> = (events: ThreadEvents<Message>) => ThreadPort<Post>;

/** A started module worker as a port. */
export function workerPort<Post, Message>(worker: Worker, events: ThreadEvents<Message>): ThreadPort<Post> {
  worker.onmessage = (event: MessageEvent<Message>) => events.message(event.data);
  worker.onmessageerror = () => events.failed("a message of the reading thread could not be read");
  worker.onerror = (event) => events.failed(event instanceof ErrorEvent ? event.message : "the reading thread failed");
  return {
    post: (message, transfer = []) => worker.postMessage(message, transfer),
    end: () => worker.terminate(),
  };
}

/** What the thread said, or that it broke down. */
export type Heard<Message> = Message | { kind: "broken"; text: string };

/** Starts a thread and hands what it says on in order, one message per `next`. */
export function listenTo<Post, Message>(start: ThreadFactory<Post, Message>): { port: ThreadPort<Post>; next(): Promise<Heard<Message>> } {
  const heard: Heard<Message>[] = [];
  let wake: (() => void) | null = null;
  const hear = (message: Heard<Message>) => {
    heard.push(message);
    wake?.();
  };
  const port = start({ message: hear, failed: (text) => hear({ kind: "broken", text }) });
  return {
    port,
    async next() {
      while (heard.length === 0) await new Promise<void>((resolve) => (wake = resolve));
      wake = null;
      return heard.shift()!;
    },
  };
}

/** The entry's packed bytes alone, copied out to be moved to a thread, with its data at offset 0. */
export function packedEntry(bytes: Uint8Array, entry: ZipEntry): { packed: Uint8Array; entry: ZipEntry } {
  return { packed: bytes.slice(entry.dataOffset, entry.dataOffset + entry.compressedSize), entry: { ...entry, dataOffset: 0 } };
}

/** What a reading thread posts of an error it met: damage it found, or an error of its own. */
export type ThreadError = { kind: "damaged"; part: string; reason: DamageReason; detail: string } | { kind: "failed"; message: string };

/** How a reading thread can fail: an error it posted, or the thread breaking down. */
export type ThreadFailure = ThreadError | Heard<never>;

/** What a thread posts of an error it met: damage as it is, any other error by its message. */
export function threadFailure(error: unknown): ThreadError {
  if (error instanceof EntryDamaged) return { kind: "damaged", part: error.part, reason: error.reason, detail: error.detail };
  return { kind: "failed", message: error instanceof Error ? error.message : String(error) };
}

/**
 * Throws what a thread's failure comes to, damage as reading here would throw it. A thread that broke
 * down before it answered could not start: it is ended, and the reading is left to this thread.
 */
export function settleFailure(failure: ThreadFailure, answered: boolean, port: ThreadPort<unknown>, work: string): void {
  if (failure.kind === "damaged") throw new EntryDamaged(failure.part, failure.reason, failure.detail);
  if (failure.kind === "failed") throw new Error(`the reading thread failed: ${failure.message}`);
  if (answered) throw new Error(`the reading thread failed: ${failure.text}`);
  console.warn(`batch: ${work} on this thread,`, failure.text);
  port.end();
}
