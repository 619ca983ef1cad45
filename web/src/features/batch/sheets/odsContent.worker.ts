// The thread that reads an OpenDocument content's table for its page, and ends with it. Its own
// inflating thread starts with it, so both load while the page hands over the file.
import { serveOdsContent, type OdsContentRequest } from "./odsContentServe";
import { newPartTextWorker } from "./partTextThread";
import { workerPort } from "./readingThread";

const textWorker = typeof Worker === "undefined" ? null : newPartTextWorker();

self.onmessage = (event: MessageEvent<OdsContentRequest>) => {
  void serveOdsContent(event.data, (message, transfer = []) => self.postMessage(message, { transfer }), textWorker && ((events) => workerPort(textWorker, events)));
};
