// The test page's own module worker: detects the cheque in each picture it is sent and answers
// with the result and the time the detection took inside the worker.
import { detectCheque, type DetectOptions, type Picture } from "@/features/wizard/detect";

export interface DetectRequest {
  id: number;
  picture: Picture;
  opts: DetectOptions;
}

self.onmessage = (event: MessageEvent<DetectRequest>) => {
  const { id, picture, opts } = event.data;
  try {
    const start = performance.now();
    const result = detectCheque(picture, opts);
    self.postMessage({ id, ok: true, result, ms: performance.now() - start });
  } catch (error) {
    self.postMessage({ id, ok: false, error: error instanceof Error ? error.message : String(error) });
  }
};
