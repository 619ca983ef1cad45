// `make bench`: writeChequesPdf in headless Chromium against a bare pdf-lib script drawing the same glyph runs,
// for 500 cheques of the render bench's 12-field template (Arabic and English).
import { afterAll, beforeAll, expect, it } from "vitest";
import type { PdfFigures } from "./pdfPage";
import { table } from "./benchFigures";
import { openSourcePage, type BenchPage } from "./benchPages";

let bench: BenchPage;

beforeAll(async () => {
  bench = await openSourcePage();
});

afterAll(async () => {
  await bench?.close();
});

it("writes 500 cheques as a PDF", async () => {
  const figures: PdfFigures = await bench.browser.page.evaluate(
    `import("/tests/e2e/browser/bench/pdfPage.ts").then((bench) => bench.runPdfBench())`,
  );
  console.log(`\npdf: writeChequesPdf against a bare pdf-lib script, headless Chromium, median of 3\n${table([{ ...figures }])}\n`);
  expect(figures.writerBytes).toBeGreaterThan(0);
}, 600_000);
