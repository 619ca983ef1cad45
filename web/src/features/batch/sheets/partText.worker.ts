// The inflating thread: inflates, checks and decodes the one entry its reader asks for, a few
// batches ahead of the reader, and ends with it.
import { AHEAD, servePartText, type PartTextCredit, type PartTextRequest } from "./partTextServe";

let credits = AHEAD;
let waiting: (() => void) | null = null;
// A head reader's text waits at its split until the reader asks for the rest.
let resume = () => {};
const resumed = new Promise<void>((resolve) => (resume = resolve));

const credit = async () => {
  while (credits === 0) await new Promise<void>((resolve) => (waiting = resolve));
  credits--;
};

self.onmessage = (event: MessageEvent<PartTextRequest | PartTextCredit>) => {
  const message = event.data;
  if ("kind" in message) {
    if (message.kind === "resume") return resume();
    credits++;
    const wake = waiting;
    waiting = null;
    wake?.();
    return;
  }
  void servePartText(message, (answer) => self.postMessage(answer), credit, () => resumed);
};
