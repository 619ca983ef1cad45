// The thread that reads an OpenDocument content's table for its page, and ends with it. Its own
// inflating thread starts with it, so both load while the page hands over the file; the thread that
// reads the rest of a large table starts when the table is split.
import { serveOdsContent, type OdsContentRequest } from "./odsContentServe";
import { newPartTextWorker } from "./partTextThread";
import { workerPort } from "./readingThread";

const textWorker = typeof Worker === "undefined" ? null : newPartTextWorker();

self.onmessage = (event: MessageEvent<OdsContentRequest>) => {
  void serveOdsContent(
    event.data,
    (message, transfer = []) => self.postMessage(message, { transfer }),
    textWorker && ((events) => workerPort(textWorker, events)),
    typeof Worker === "undefined" ? null : (events) => workerPort(new Worker(new URL("./odsTail.worker.ts", import.meta.url), { type: "module" }), events),
  );
};
