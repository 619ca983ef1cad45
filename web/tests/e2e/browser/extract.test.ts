// The extraction worker in headless Chromium: the program's module worker detects and straightens
// exactly as the same code does on the page (and as Node does, so Node stands for Chromium in the
// desktop check), and the page keeps running while it works.
import { afterAll, beforeAll, expect, it } from "vitest";
import { detectCheque } from "../../../src/app/scan/detect";
import { asPicture, makeScan, pixelChecksum, scanOptions, type ScanClassName, type ScanRequest } from "../../../src/app/scan/detect/testing/scanHarness";
import { openHarness, type HarnessSession } from "./support";
import type { DisposeRun, SideBySide, TimedRun } from "./extract/extractPage";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
  await harness.page.goto(`${harness.origin}/tests/e2e/browser/extract/index.html`);
  await harness.page.waitForFunction(() => document.documentElement.dataset.ready === "true", undefined, { timeout: 150_000 });
  // The page's first build by Vite, Chromium's start and the worker's: on a machine shared with
  // other runs they take longer than the default minute.
}, 240_000);
afterAll(async () => {
  await harness?.close();
});

it.each([
  ["white-lid", { seed: 1, dpi: 100 }],
  ["photo", { seed: 2, photoSize: { width: 1200, height: 900 } }],
  ["one-bit-white", { seed: 2, dpi: 100 }],
] as [ScanClassName, ScanRequest][])("detects and straightens in the worker as on the page: %s", async (kind, request) => {
  const run: SideBySide = await harness.page.evaluate(([k, r]) => window.extractPage!.sideBySide(k, r), [kind, request] as const);
  expect(run.worker).not.toBeNull();
  expect(run.worker).toEqual(run.inline);
  expect(run.warped.worker).toBe(run.warped.inline);
  expect([run.warped.width, run.warped.height]).toEqual([1400, 656]);
  expect(run.after).toBe(run.before);
  const scan = makeScan(kind, request);
  expect(run.before).toBe(pixelChecksum(scan.pixels));
  const node = detectCheque(asPicture(scan), scanOptions(scan));
  expect(run.inline?.method).toBe(node?.method);
  expect(run.inline?.reasons).toEqual(node?.reasons);
  run.inline?.quad.forEach((corner, k) => {
    expect(Math.abs(corner.x - (node?.quad[k]?.x ?? Number.NaN))).toBeLessThan(0.01);
    expect(Math.abs(corner.y - (node?.quad[k]?.y ?? Number.NaN))).toBeLessThan(0.01);
  });
});

it("keeps the page's timer ticking while the worker detects a 300 dpi A4 scan", async () => {
  const run: TimedRun = await harness.page.evaluate(() => window.extractPage!.timedDetect("white-lid", { seed: 3, dpi: 300 }));
  expect(run.result?.method).toBe("floating");
  // Had the detection held the page's thread, no tick would have come between request and reply.
  expect(run.ticks).toBeGreaterThanOrEqual(3);
  expect(run.longestGapMs).toBeLessThan(run.roundTripMs / 2);
});

it("rejects a running detection at once on dispose, and every later call", async () => {
  const run: DisposeRun = await harness.page.evaluate(() => window.extractPage!.disposeDuringDetection());
  expect(run).toEqual({ pending: "extractor disposed", later: "extractor disposed" });
});
