/**
 * The thread that reads an OpenDocument content: its text inflated on a thread of its own in turn
 * (`partText`), parsed here, and its rows posted packed as they are read, so the page only unpacks
 * them. A large content is split (`SplitPlan`): a tail thread parses its rest meanwhile, and this
 * one takes the tail's rows in at the split as if it had read them. The same code serves the
 * threads and their tests.
 */
import { odsContentReader, Unsplit, type OdsContentReader, type OdsTail, type RowGroup } from "./odsSheet";
import { groupBuffers, packedBuffers, packGroups, packRows, unpackGroups, type PackedGroups, type PackedRows } from "./packedRows";
import type { PartEnd, PartPiece, SplitPlan } from "./partText";
import { partPieces, startPartTextWorker, type PartTextThreadFactory } from "./partTextThread";
import { ReadRefused, type ReadRefusal } from "./readLimits";
import { listenTo, threadFailure, type ThreadError, type ThreadFactory } from "./readingThread";
import { readXmlText, type SplitHooks } from "./xmlReader";
import type { ZipEntry } from "./zipDirectory";

/**
 * The page's request: the entry's packed bytes alone (its data at offset 0), the bound on its
 * inflated bytes, the table to read, and where to split it between two threads ("head").
 */
export interface OdsContentRequest {
  packed: Uint8Array;
  entry: ZipEntry;
  byteLimit: number;
  index: number;
  split?: SplitPlan;
}

/**
 * The thread's answers, in order: batches of rows, then the rest of the reading, or why it failed.
 * A tail thread answers its row groups, then the tables it named, or that it could not read them.
 */
export type OdsContentMessage =
  | { kind: "rows"; rows: PackedRows }
  | { kind: "end"; tail: OdsTail }
  | { kind: "refused"; refusal: ReadRefusal }
  | { kind: "groups"; groups: PackedGroups }
  | { kind: "tail-end"; names: string[] }
  | { kind: "unsplit" }
  | ThreadError;

export type OdsContentThreadFactory = ThreadFactory<OdsContentRequest, OdsContentMessage>;

/** Characters of text parsed between two batches of rows: some 1,500 rows of a LibreOffice table. */
const BATCH_CHARS = 2 * 1024 * 1024;

/** The pieces handed on, `flush` called after each `every` characters; ending the reading ends them. */
async function* flushing(pieces: AsyncGenerator<PartPiece, PartEnd, undefined>, every: number, flush: () => void): AsyncGenerator<PartPiece, PartEnd, undefined> {
  let since = 0;
  try {
    for (;;) {
      const step = await pieces.next();
      if (step.done) return step.value;
      yield step.value;
      if (typeof step.value !== "string") continue;
      since += step.value.length;
      if (since >= every) {
        since = 0;
        flush();
      }
    }
  } finally {
    await pieces.return("ended");
  }
}

const noSplit = () => {
  throw new Error("a split's mark came to the wrong reader");
};

/**
 * The tail thread's reading, as it comes: its groups once it read to the end, or null when it could
 * not (it found no split, met the limits or an error): the head then reads on itself.
 */
function tailReading(request: OdsContentRequest, plan: SplitPlan, start: OdsContentThreadFactory): { outcome: Promise<{ groups: Iterable<RowGroup>; names: string[] } | null>; end(): void } {
  const { port, next } = listenTo(start);
  const packed = request.packed.slice();
  port.post({ ...request, packed, split: { role: "tail", at: plan.at } }, [packed.buffer]);
  const outcome = (async () => {
    const batches: PackedGroups[] = [];
    for (;;) {
      const message = await next();
      if (message.kind === "groups") batches.push(message.groups);
      else if (message.kind === "tail-end") return { groups: batches.flatMap(unpackGroups), names: message.names };
      else return null;
    }
  })();
  return { outcome, end: () => port.end() };
}

/** Serves a tail: posts its row groups in batches, then the tables it named, or that it could not read them. */
async function serveTail(request: OdsContentRequest, plan: SplitPlan, post: (message: OdsContentMessage, transfer?: Transferable[]) => void, textThread: PartTextThreadFactory | null): Promise<void> {
  try {
    const reader = odsContentReader(request.entry.name, request.index);
    const flush = () => {
      const groups = reader.takeGroups();
      if (groups.length === 0) return;
      const packed = packGroups(groups);
      post({ kind: "groups", groups: packed }, groupBuffers(packed));
    };
    const hooks: SplitHooks = {
      context: reader.context,
      atSplit: noSplit,
      splice: reader.splice,
      unsplit: () => {
        throw new Unsplit("no split was found");
      },
    };
    const pieces = flushing(partPieces(request.packed, request.entry, request.byteLimit, plan, textThread), BATCH_CHARS, flush);
    if ((await readXmlText(pieces, reader.handler, reader.options, hooks)) !== "ended") throw new Unsplit("the content was not read to its end");
    flush();
    post({ kind: "tail-end", names: reader.namesSinceSplice() });
  } catch {
    // Whatever stopped the tail, the head meets it itself in reading on.
    post({ kind: "unsplit" });
  }
}

/** What a head reader asks at its split: the tail's reading, taken in when it read to the end. */
function headHooks(reader: OdsContentReader, tail: ReturnType<typeof tailReading>): SplitHooks {
  return {
    context: reader.context,
    async atSplit() {
      const done = await tail.outcome;
      if (!done) return false;
      reader.takeOver(done.groups, done.names);
      return true;
    },
    splice: noSplit,
    unsplit: noSplit,
  };
}

/**
 * Serves one request: posts the rows in batches as they are read, then the rest of the reading.
 * Never throws, so the page always hears how it ended.
 */
export async function serveOdsContent(
  request: OdsContentRequest,
  post: (message: OdsContentMessage, transfer?: Transferable[]) => void,
  textThread: PartTextThreadFactory | null = typeof Worker === "undefined" ? null : startPartTextWorker,
  tailThread: OdsContentThreadFactory | null = null,
): Promise<void> {
  const plan = request.split;
  if (plan?.role === "tail") return serveTail(request, plan, post, textThread);
  const tail = plan && tailThread ? tailReading(request, plan, tailThread) : null;
  try {
    const reader = odsContentReader(request.entry.name, request.index);
    const flush = () => {
      const { from, rows } = reader.takeRows();
      if (rows.length === 0) return;
      const packed = packRows(from, rows);
      post({ kind: "rows", rows: packed }, packedBuffers(packed));
    };
    const pieces = flushing(partPieces(request.packed, request.entry, request.byteLimit, tail ? plan : undefined, textThread), BATCH_CHARS, flush);
    const result = await readXmlText(pieces, reader.handler, reader.options, tail ? headHooks(reader, tail) : undefined);
    flush();
    post({ kind: "end", tail: reader.tail(result) });
  } catch (error) {
    post(error instanceof ReadRefused ? { kind: "refused", refusal: error.refusal } : threadFailure(error));
  } finally {
    tail?.end();
  }
}
