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
  // OpenCV.js compiles some 10 MB of WebAssembly first: on a machine shared with other runs that
  // alone can take longer than a minute.
}, 300_000);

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
      "corner error in mm per class (5 scans each at 300 dpi; the kinds users made, from shadow-band on, 6 each at 300, 200 and 150 dpi; photos 2000 x 1500); sure / unsure: results that do not / do ask the user to check the corners; oursMaxSureMm: the largest error among sure ones; sureOver1_5: sure and more than 1.5 mm off (must be 0); none: OpenCV found no contour",
      table(classes.map((row) => ({ ...row }))),
      `sure and more than 1.5 mm off, all classes: ${classes.reduce((sum, row) => sum + row.sureOver1_5, 0)}`,
      "",
    ].join("\n"),
  );
  expect(speed.oursMedianMs).toBeGreaterThan(0);
});

it("detects the seeded sweeps of flatbed placements", async () => {
  const sweeps: SweepFigures[] = await harness.page.evaluate(`import("/tests/e2e/browser/bench/detectBenchPage.ts").then((bench) => bench.sweep(200, 120))`);
  const lines = [""];
  for (const swept of sweeps) {
    lines.push(
      swept.name === "placements"
        ? `detect: sweep of ${swept.placements} flatbed placements at 100 dpi (A5 landscape, tilt up to ±5°, against a border, a few mm from one or free, both lids, four noise levels), ${swept.meanMs.toFixed(0)} ms each on average in the worker`
        : `detect: widened sweep of ${swept.placements} placements (a dark lid 1 to 6 mm from a border, a lid's shadow band with the cheque just inside it, one-bit scans of a white lid; tilt up to ±3°, 100 or 150 dpi), ${swept.meanMs.toFixed(0)} ms each on average in the worker`,
      `  sure ${swept.sure}, unsure ${swept.unsure}; largest error when sure ${swept.maxSureMm.toFixed(2)} mm, when unsure ${swept.maxUnsureMm.toFixed(2)} mm; sure and more than 1.5 mm off: ${swept.sureMisses.length}`,
      ...swept.sureMisses.map((miss) => `  sure and more than 1.5 mm off: ${JSON.stringify(miss)}`),
    );
  }
  console.log([...lines, ""].join("\n"));
  for (const swept of sweeps) expect(swept.sure + swept.unsure).toBe(swept.placements);
});
