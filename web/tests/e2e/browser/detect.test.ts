// Cheque detection in a module worker of a page in headless Chromium: the same corners as in Node,
// and the page keeps running while a full A4 scan is detected.
import { afterAll, beforeAll, expect, it } from "vitest";
import { detectCheque } from "../../../src/features/wizard/detect";
import { asPicture, makeScan, pixelChecksum, scanOptions, type ScanClassName, type ScanRequest } from "../../../src/features/wizard/detect/testing/scanHarness";
import { openHarness, type HarnessSession } from "./support";
import type { PageRun } from "./detect/detectPage";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
  await harness.page.goto(`${harness.origin}/tests/e2e/browser/detect/index.html`);
  await harness.page.waitForFunction(() => document.documentElement.dataset.ready === "true", undefined, { timeout: 60_000 });
});
afterAll(async () => {
  await harness?.close();
});

const inPage = (kind: ScanClassName, request: ScanRequest): Promise<PageRun> =>
  harness.page.evaluate(([k, r]) => window.detectPage!.scanAndDetect(k, r), [kind, request] as const);

it.each([
  ["white-lid", { seed: 1, dpi: 100 }],
  ["photo", { seed: 2, photoSize: { width: 1200, height: 900 } }],
  ["one-bit-white", { seed: 2, dpi: 100 }],
] as [ScanClassName, ScanRequest][])("finds the same corners in the worker as in Node: %s", async (kind, request) => {
  const page = await inPage(kind, request);
  const scan = makeScan(kind, request);
  const node = detectCheque(asPicture(scan), scanOptions(scan));
  expect(page.checksum).toBe(pixelChecksum(scan.pixels));
  expect(page.result?.method).toBe(node?.method);
  expect(page.result?.reasons).toEqual(node?.reasons);
  page.result?.quad.forEach((corner, k) => {
    expect(Math.abs(corner.x - (node?.quad[k]?.x ?? Number.NaN))).toBeLessThan(0.01);
    expect(Math.abs(corner.y - (node?.quad[k]?.y ?? Number.NaN))).toBeLessThan(0.01);
  });
});

it("keeps the page's timer ticking while the worker detects a 300 dpi A4 scan", async () => {
  const run = await inPage("white-lid", { seed: 3, dpi: 300 });
  expect(run.result?.method).toBe("floating");
  // Had the detection held the page's thread, no tick would have come between sending and reply.
  expect(run.ticks).toBeGreaterThanOrEqual(3);
  expect(run.longestGapMs).toBeLessThan(run.workerMs);
});
