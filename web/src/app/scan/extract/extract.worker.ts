// The extraction worker: answers each request of its page in arrival order, handing the
// straightened pixels back without copying them.
import { handleExtractRequest } from "./handleExtractRequest";
import type { ExtractRequest } from "./types";

self.onmessage = (event: MessageEvent<ExtractRequest>) => {
  const { response, transfer } = handleExtractRequest(event.data);
  self.postMessage(response, { transfer });
};
