/**
 * An OpenDocument content's table read on a thread of its own: its text inflated on one thread,
 * parsed on another, and only its rows handed to the page, packed. A LibreOffice table of 50,000
 * rows is parsed off the page, and the page's memory never holds its 60 MB of text. Where no thread
 * can be started, the page reads the content itself as before.
 */
import { odsWorkbook, readOdsContentText } from "./odsSheet";
import type { OdsContentRequest, OdsContentThreadFactory } from "./odsContentServe";
import { unpackRows } from "./packedRows";
import { partText } from "./partTextThread";
import { ReadRefused } from "./readLimits";
import { listenTo, packedEntry, settleFailure, workerPort } from "./readingThread";
import type { ImportedWorkbook, SheetCell } from "./sheet";
import type { ZipEntry } from "./zipDirectory";

export type { OdsContentThreadFactory };

/** The embedded module worker. */
export const startOdsContentWorker: OdsContentThreadFactory = (events) => workerPort(new Worker(new URL("./odsContent.worker.ts", import.meta.url), { type: "module" }), events);

/** A content of this many bytes is parsed on two threads at once. */
const SPLIT_BYTES = 8 * 1024 * 1024;
/**
 * Where the second thread takes over, as a share of the content: it inflates all that comes before
 * (it cannot start within a deflated stream) while the first parses it, so it takes less than half.
 */
const SPLIT_SHARE = 0.6;

/** How the first table of a content this large is split, on a machine with a second core for it. */
export function splitOf(entry: ZipEntry, index: number, cores: number): OdsContentRequest["split"] {
  if (index !== 0 || entry.size < SPLIT_BYTES || cores < 2) return undefined;
  return { role: "head", at: Math.floor(entry.size * SPLIT_SHARE) };
}

/**
 * Table `index` (0-based) of the content entry, its other tables by name: as `readOdsContentText`
 * reads it, and throwing as it would. A thread that fails before it answered (it could not start)
 * leaves the reading to the page's thread; one that fails later fails the reading.
 */
export async function readOdsContentOffPage(
  bytes: Uint8Array,
  entry: ZipEntry,
  index: number,
  byteLimit: number,
  startThread: OdsContentThreadFactory | null = typeof Worker === "undefined" ? null : startOdsContentWorker,
): Promise<ImportedWorkbook> {
  const here = () => readOdsContentText(partText(bytes, entry, byteLimit), entry.name, index);
  if (!startThread) return here();
  const { port, next } = listenTo(startThread);
  const rows: (SheetCell[] | undefined)[] = [];
  let started = false;
  try {
    const { packed, entry: moved } = packedEntry(bytes, entry);
    const split = splitOf(entry, index, globalThis.navigator?.hardwareConcurrency ?? 1);
    port.post({ packed, entry: moved, byteLimit, index, ...(split && { split }) }, [packed.buffer]);
    for (;;) {
      const message = await next();
      switch (message.kind) {
        case "rows":
          started = true;
          unpackRows(message.rows, rows);
          break;
        case "end":
          return odsWorkbook(rows, message.tail);
        case "refused":
          throw new ReadRefused(message.refusal);
        case "groups":
        case "tail-end":
        case "unsplit":
          throw new Error("the reading thread answered as the thread of a table's rest");
        default:
          settleFailure(message, started, port, "reading an OpenDocument table");
          return await here();
      }
    }
  } finally {
    port.end();
  }
}
