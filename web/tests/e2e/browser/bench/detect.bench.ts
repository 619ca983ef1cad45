// `make bench`: detectCheque in a Chromium page (on the page's thread, and through the extraction
// worker) against OpenCV.js's usual outline recipe on the page's thread, on the same synthetic
// scans: time on a 300 dpi A4 scan, and corner errors per class of scan.
import { createRequire } from "node:module";
import { afterAll, beforeAll, expect, it } from "vitest";
import { openHarness, type HarnessSession } from "../support";
import type { ClassFigures, SpeedFigures, SweepFigures } from "./detectBenchPage";
import { table } from "./benchFigures";

let harness: HarnessSession;

beforeAll(async () => {
  harness = await openHarness();
  await harness.page.goto(`${harness.origin}/tests/e2e/browser/extract/index.html`);
  await harness.page.waitForFunction(() => document.documentElement.dataset.ready === "true", undefined, { timeout: 60_000 });
  await harness.page.addScriptTag({ path: createRequire(import.meta.url).resolve("@techstark/opencv-js") });
  await harness.page.evaluate(`import("/tests/e2e/browser/bench/detectBenchPage.ts").then((bench) => bench.openCvReady())`);
});

afterAll(async () => {
  await harness?.close();
});

it("detects a 300 dpi A4 scan and every class of synthetic scan", async () => {
  const speed: SpeedFigures = await harness.page.evaluate(`import("/tests/e2e/browser/bench/detectBenchPage.ts").then((bench) => bench.speed(9))`);
  const classes: ClassFigures[] = await harness.page.evaluate(`import("/tests/e2e/browser/bench/detectBenchPage.ts").then((bench) => bench.accuracy(5))`);
  const ratio = speed.oursMedianMs / speed.openCvMedianMs;
  console.log(
    [
      "",
      `detect: ${speed.width} x ${speed.height} white-lid scan, median of ${speed.runs} runs after a warm-up`,
      `  detectCheque on the page: ${speed.oursMedianMs.toFixed(0)} ms (through the extraction worker, the picture's copy and transfer included: ${speed.oursRoundTripMedianMs.toFixed(0)} ms)`,
      `  OpenCV.js outline recipe on the page: ${speed.openCvMedianMs.toFixed(0)} ms`,
      `  ratio of medians (ours / OpenCV): ${ratio.toFixed(2)}`,
      "corner error in mm per class (5 scans each at 300 dpi, photos 2000 x 1500); sure / unsure: results that do not / do ask the user to check the corners; oursMaxSureMm: the largest error among sure ones; none: OpenCV found no contour",
      table(classes.map((row) => ({ ...row }))),
      "",
    ].join("\n"),
  );
  expect(speed.oursMedianMs).toBeGreaterThan(0);
});

it("detects the seeded sweep of flatbed placements", async () => {
  const swept: SweepFigures = await harness.page.evaluate(`import("/tests/e2e/browser/bench/detectBenchPage.ts").then((bench) => bench.sweep(200))`);
  console.log(
    [
      "",
      `detect: sweep of ${swept.placements} flatbed placements at 100 dpi (A5 landscape, tilt up to ±5°, against a border, a few mm from one or free, both lids, four noise levels), ${swept.meanMs.toFixed(0)} ms each on average in the worker`,
      `  sure ${swept.sure}, unsure ${swept.unsure}; largest error when sure ${swept.maxSureMm.toFixed(2)} mm, when unsure ${swept.maxUnsureMm.toFixed(2)} mm`,
      ...swept.sureMisses.map((miss) => `  sure and more than 2 mm off: ${JSON.stringify(miss)}`),
      "",
    ].join("\n"),
  );
  expect(swept.sure + swept.unsure).toBe(swept.placements);
});
