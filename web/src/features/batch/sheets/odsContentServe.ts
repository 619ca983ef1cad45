/**
 * The thread that reads an OpenDocument content: its text inflated on a thread of its own in turn
 * (`partText`), parsed here, and its rows posted packed as they are read, so the page only unpacks
 * them. The same code serves the thread and its tests.
 */
import { odsContentReader, type OdsTail } from "./odsSheet";
import { packedBuffers, packRows, type PackedRows } from "./packedRows";
import type { PartEnd } from "./partText";
import { partText, startPartTextWorker, type PartTextThreadFactory } from "./partTextThread";
import { ReadRefused, type ReadRefusal } from "./readLimits";
import { threadFailure, type ThreadError } from "./readingThread";
import { readXmlText } from "./xmlReader";
import type { ZipEntry } from "./zipDirectory";

/** The page's request: the entry's packed bytes alone (its data at offset 0), the bound on its inflated bytes, and the table to read. */
export interface OdsContentRequest {
  packed: Uint8Array;
  entry: ZipEntry;
  byteLimit: number;
  index: number;
}

/** The thread's answers, in order: batches of rows, then the rest of the reading, or why it failed. */
export type OdsContentMessage =
  | { kind: "rows"; rows: PackedRows }
  | { kind: "end"; tail: OdsTail }
  | { kind: "refused"; refusal: ReadRefusal }
  | ThreadError;

/** Characters of text parsed between two batches of rows: some 1,500 rows of a LibreOffice table. */
const BATCH_CHARS = 2 * 1024 * 1024;

/** The pieces handed on, `flush` called after each `every` characters; ending the reading ends them. */
async function* flushing(pieces: AsyncGenerator<string, PartEnd, undefined>, every: number, flush: () => void): AsyncGenerator<string, PartEnd, undefined> {
  let since = 0;
  try {
    for (;;) {
      const step = await pieces.next();
      if (step.done) return step.value;
      yield step.value;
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

/**
 * Serves one request: posts the rows in batches as they are read, then the rest of the reading.
 * Never throws, so the page always hears how it ended.
 */
export async function serveOdsContent(
  request: OdsContentRequest,
  post: (message: OdsContentMessage, transfer?: Transferable[]) => void,
  textThread: PartTextThreadFactory | null = typeof Worker === "undefined" ? null : startPartTextWorker,
): Promise<void> {
  try {
    const reader = odsContentReader(request.entry.name, request.index);
    const flush = () => {
      const { from, rows } = reader.takeRows();
      if (rows.length === 0) return;
      const packed = packRows(from, rows);
      post({ kind: "rows", rows: packed }, packedBuffers(packed));
    };
    const pieces = flushing(partText(request.packed, request.entry, request.byteLimit, textThread), BATCH_CHARS, flush);
    const result = await readXmlText(pieces, reader.handler, reader.options);
    flush();
    post({ kind: "end", tail: reader.tail(result) });
  } catch (error) {
    post(error instanceof ReadRefused ? { kind: "refused", refusal: error.refusal } : threadFailure(error));
  }
}
