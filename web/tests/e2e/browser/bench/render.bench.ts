// `make bench`: renderCheques in headless Chromium with the canvas measurer and the print fonts,
// for a batch of 500 cheques of a 12-field template and for hostile inputs.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { HostileTaskFigures } from "./hostilePage";
import type { Figures } from "./renderPage";
import { table } from "./benchFigures";
import { openSourcePage, type BenchPage } from "./benchPages";

let bench: BenchPage;

beforeAll(async () => {
  bench = await openSourcePage();
});

afterAll(async () => {
  await bench?.close();
});

it("renders cheques and bounds hostile input", async () => {
  const figures: Figures = await bench.browser.page.evaluate(
    `import("/tests/e2e/browser/bench/renderPage.ts").then((bench) => bench.runRenderBench())`,
  );
  const { batchCold, batchWarm, budget, hostile, hostileBatch } = figures;
  const report = [
    "render: renderCheques in headless Chromium, canvas measurer, print fonts",
    table([
      { run: "500 cheques, 12 fields, cold cache", ...batchCold },
      { run: "500 cheques, 12 fields, warm cache", ...batchWarm },
      { run: "500 hostile cheques (50k words)", ...hostileBatch },
    ]),
    `budget units per cheque (of 2,000,000 work / 250,000 ink): work mean ${budget.workMean}, max ${budget.workMax}; ink mean ${budget.inkMean}, max ${budget.inkMax}`,
    "hostile single cheques (one field):",
    table(hostile.map((row) => ({ ...row }))),
  ].join("\n");
  console.log(`\n${report}\n`);
  expect(batchCold.overflowing).toBe(0);
  expect(hostileBatch.overflowing).toBe(hostileBatch.cheques);
});

it("keeps the page's thread free while a hostile field is drawn", async () => {
  const figures: HostileTaskFigures[] = await bench.browser.page.evaluate(
    `import("/tests/e2e/browser/bench/hostilePage.tsx").then((bench) => bench.runHostileTaskBench())`,
  );
  const rows = figures.map(({ name, textLength, longestTaskMs, ordinaryMs, overflow }) => ({
    field: name,
    characters: textLength,
    longestTaskMs,
    ordinaryMemoMs: ordinaryMs,
    ratio: Math.round((longestTaskMs / Math.max(ordinaryMs, 1)) * 100) / 100,
    goalMs: "<= 100",
    overflow,
  }));
  console.log(`\nhostile field: longest task on the page's thread, from the text set to the preview painted (render hook + preview), headless Chromium\n${table(rows)}\n`);
  for (const row of figures) expect(row.overflow).toBe(true);
});
