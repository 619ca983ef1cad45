// The extraction test page (served by Vite from source): makes synthetic scans and detects and
// straightens them through the program's extraction worker and on the page's own thread, while a
// page timer counts how often the page's thread got to run.
import type { DetectionResult, Quad } from "@/app/scan/detect";
import { makeScan, pixelChecksum, scanOptions, type ScanClassName, type ScanRequest } from "@/app/scan/detect/testing/scanHarness";
import { createExtractor, type Extractor } from "@/app/scan/extract";

/** The page's extractor through the real module worker, shared by the page's runs. */
export const worker: Extractor = createExtractor();
const inline: Extractor = createExtractor({ inline: true });

/** The stored scan size: 8 px a millimetre of a 175 × 82 mm cheque. */
const STORED = { width: 1400, height: 656 };

export interface SideBySide {
  worker: DetectionResult | null;
  inline: DetectionResult | null;
  /** Checksums of the straightened scans, and their size. */
  warped: { worker: string; inline: string; width: number; height: number };
  /** The picture's checksum before and after both runs: the caller's pixels stay as they were. */
  before: string;
  after: string;
}

/** Detects and straightens one synthetic scan through the worker and inline. */
export async function sideBySide(kind: ScanClassName, request: ScanRequest): Promise<SideBySide> {
  const scan = makeScan(kind, request);
  const picture = { width: scan.width, height: scan.height, data: scan.pixels };
  const before = pixelChecksum(scan.pixels);
  const [viaWorker, viaPage] = await Promise.all([worker.detect(picture, scanOptions(scan)), inline.detect(picture, scanOptions(scan))]);
  const quad = (viaWorker?.quad ?? scan.corners) as Quad;
  const [warpedWorker, warpedPage] = await Promise.all([
    worker.warp(picture, quad, STORED.width, STORED.height),
    inline.warp(picture, quad, STORED.width, STORED.height),
  ]);
  return {
    worker: viaWorker,
    inline: viaPage,
    warped: { worker: pixelChecksum(warpedWorker.data), inline: pixelChecksum(warpedPage.data), width: warpedWorker.width, height: warpedWorker.height },
    before,
    after: pixelChecksum(scan.pixels),
  };
}

export interface TimedRun {
  result: DetectionResult | null;
  /** Page timer ticks between the request and its reply, and the longest wait between two. */
  ticks: number;
  longestGapMs: number;
  roundTripMs: number;
}

/** Detects a scan through the worker while a 4 ms page timer runs. */
export async function timedDetect(kind: ScanClassName, request: ScanRequest): Promise<TimedRun> {
  const scan = makeScan(kind, request);
  const stamps: number[] = [];
  const timer = setInterval(() => stamps.push(performance.now()), 4);
  const start = performance.now();
  stamps.push(start);
  const result = await worker.detect({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan));
  const end = performance.now();
  clearInterval(timer);
  stamps.push(end);
  let longestGapMs = 0;
  for (let i = 1; i < stamps.length; i++) longestGapMs = Math.max(longestGapMs, (stamps[i] as number) - (stamps[i - 1] as number));
  return { result, ticks: stamps.length - 2, longestGapMs, roundTripMs: end - start };
}

export interface DisposeRun {
  /** What the running detection settled to before the page's next task. */
  pending: string;
  later: string;
}

/** Starts an A4 detection in a worker of its own and disposes of the extractor once it runs. */
export async function disposeDuringDetection(): Promise<DisposeRun> {
  const scan = makeScan("white-lid", { seed: 4, dpi: 300 });
  const extractor = createExtractor();
  const text = (promise: Promise<unknown>) => promise.then(() => "resolved", (error: Error) => error.message);
  const running = text(extractor.detect({ width: scan.width, height: scan.height, data: scan.pixels }, scanOptions(scan)));
  // Let the request reach the worker before ending it.
  await new Promise((resolve) => setTimeout(resolve, 0));
  extractor.dispose();
  const nextTask = new Promise<string>((resolve) => setTimeout(() => resolve("still pending at the next task"), 0));
  const pending = await Promise.race([running, nextTask]);
  return { pending, later: await text(extractor.warp({ width: 1, height: 1, data: new Uint8ClampedArray(4) }, scan.corners as Quad, 10, 10)) };
}

declare global {
  interface Window {
    extractPage?: { sideBySide: typeof sideBySide; timedDetect: typeof timedDetect; disposeDuringDetection: typeof disposeDuringDetection };
  }
}
window.extractPage = { sideBySide, timedDetect, disposeDuringDetection };
document.documentElement.dataset.ready = "true";
