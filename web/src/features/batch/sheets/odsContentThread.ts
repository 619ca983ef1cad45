/**
 * An OpenDocument content's table read on a thread of its own: its text inflated on one thread,
 * parsed on another, and only its rows handed to the page, packed. A LibreOffice table of 50,000
 * rows is parsed off the page, and the page's memory never holds its 60 MB of text. Where no thread
 * can be started, the page reads the content itself as before.
 */
import { odsWorkbook, readOdsContentText } from "./odsSheet";
import type { OdsContentMessage, OdsContentRequest } from "./odsContentServe";
import { unpackRows } from "./packedRows";
import { partText } from "./partTextThread";
import { ReadRefused } from "./readLimits";
import { listenTo, packedEntry, settleFailure, workerPort, type ThreadFactory } from "./readingThread";
import type { ImportedWorkbook, SheetCell } from "./sheet";
import type { ZipEntry } from "./zipDirectory";

export type OdsContentThreadFactory = ThreadFactory<OdsContentRequest, OdsContentMessage>;

/** The embedded module worker. */
export const startOdsContentWorker: OdsContentThreadFactory = (events) => workerPort(new Worker(new URL("./odsContent.worker.ts", import.meta.url), { type: "module" }), events);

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
    port.post({ packed, entry: moved, byteLimit, index }, [packed.buffer]);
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
        default:
          settleFailure(message, started, port, "reading an OpenDocument table");
          return await here();
      }
    }
  } finally {
    port.end();
  }
}
