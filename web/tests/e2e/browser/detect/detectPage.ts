// The detection test page (served by Vite from source): makes synthetic scans and detects them in
// a module worker, while a page timer counts how often the page's own thread got to run.
import type { DetectionResult, DetectOptions, Picture } from "@/features/wizard/detect";
import { makeScan, pixelChecksum, scanOptions, type ScanClassName, type ScanRequest } from "@/features/wizard/detect/testing/scanHarness";

type Reply = { id: number; ok: true; result: DetectionResult | null; ms: number } | { id: number; ok: false; error: string };

const worker = new Worker(new URL("./detectWorker.ts", import.meta.url), { type: "module" });
const pending = new Map<number, (reply: Reply) => void>();
let nextId = 1;
worker.onmessage = (event: MessageEvent<Reply>) => {
  pending.get(event.data.id)?.(event.data);
  pending.delete(event.data.id);
};

/** Detects in the worker; the picture's pixels are handed over, not copied. */
export function detectInWorker(picture: Picture, opts: DetectOptions): Promise<{ result: DetectionResult | null; ms: number }> {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, (reply) => (reply.ok ? resolve({ result: reply.result, ms: reply.ms }) : reject(new Error(reply.error))));
    worker.postMessage({ id, picture, opts }, [picture.data.buffer]);
  });
}

export interface PageRun {
  result: DetectionResult | null;
  checksum: string;
  workerMs: number;
  /** Page timer ticks between posting the picture and the reply, and the longest wait between two. */
  ticks: number;
  longestGapMs: number;
  roundTripMs: number;
}

export async function scanAndDetect(kind: ScanClassName, request: ScanRequest): Promise<PageRun> {
  const scan = makeScan(kind, request);
  const checksum = pixelChecksum(scan.pixels);
  const stamps: number[] = [];
  const timer = setInterval(() => stamps.push(performance.now()), 4);
  const start = performance.now();
  stamps.push(start);
  const { result, ms } = await detectInWorker({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan));
  const end = performance.now();
  clearInterval(timer);
  stamps.push(end);
  let longestGapMs = 0;
  for (let i = 1; i < stamps.length; i++) longestGapMs = Math.max(longestGapMs, (stamps[i] as number) - (stamps[i - 1] as number));
  return { result, checksum, workerMs: ms, ticks: stamps.length - 2, longestGapMs, roundTripMs: end - start };
}

declare global {
  interface Window {
    detectPage?: { scanAndDetect: typeof scanAndDetect; detectInWorker: typeof detectInWorker };
  }
}
window.detectPage = { scanAndDetect, detectInWorker };
document.documentElement.dataset.ready = "true";
