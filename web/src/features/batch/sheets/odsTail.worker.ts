// The thread that reads the rest of a large OpenDocument table from where it is split, for the
// thread that reads the table for the page, and ends with it. Its own inflating thread starts with it.
import { serveOdsContent, type OdsContentRequest } from "./odsContentServe";
import { newPartTextWorker } from "./partTextThread";
import { workerPort } from "./readingThread";

const textWorker = typeof Worker === "undefined" ? null : newPartTextWorker();

self.onmessage = (event: MessageEvent<OdsContentRequest>) => {
  void serveOdsContent(event.data, (message, transfer = []) => self.postMessage(message, { transfer }), textWorker && ((events) => workerPort(textWorker, events)));
};
