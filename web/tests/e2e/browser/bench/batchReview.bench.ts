// `make bench`: the batch review at 5,000 rows over a database of 10,000 printed cheques, in a
// production build in headless Chromium: from showing the review to the table's first paint, to
// every row's warnings (the printed cheques read for "Already printed"), and an edit to its paint.
// In the same page: the grid bench's bare React table of 5,000 rows, and the same cheques rendered
// and checked (renderCheques + reviewWarnings) with nothing drawn.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openBuiltPage, type BenchPage } from "./benchPages";
import type { ReviewFigures } from "./batchReviewBenchPage";
import { median, table } from "./benchFigures";

const PAGE = "tests/e2e/browser/bench/batchReview.html";
const RUNS = Number(process.env.TQ_BATCH_BENCH_RUNS ?? 5);

let bench: BenchPage;

beforeAll(async () => {
  bench = await openBuiltPage(PAGE, { width: 1300, height: 900 });
  await bench.browser.page.waitForFunction(() => document.documentElement.dataset.benchReady === "true" || document.documentElement.dataset.benchError, null, {
    timeout: 300_000,
  });
  const error = await bench.browser.page.evaluate(() => document.documentElement.dataset.benchError);
  if (error) throw new Error(error);
}, 600_000);

afterAll(async () => {
  await bench?.close();
});

const ms = (value: number) => `${value.toFixed(1)} ms`;

describe("the batch review at 5,000 rows with 10,000 printed cheques", () => {
  it("paints the table, then every warning, and an edit", async () => {
    const page = bench.browser.page;
    const reviews: ReviewFigures[] = [];
    const bareTables: number[] = [];
    const bareChecks: number[] = [];
    const reviewers: number[] = [];
    const printedReads: number[] = [];
    // The first round compiles the page's code and fills its caches; it is not counted.
    for (let run = 0; run <= RUNS; run += 1) {
      const review = await page.evaluate(() => window.batchReviewBench.runReview());
      const bareTable = await page.evaluate(() => window.batchReviewBench.runBareTable());
      const bareCheck = await page.evaluate(() => window.batchReviewBench.runBareChecks());
      const reviewer = await page.evaluate(() => window.batchReviewBench.runReviewer());
      const printedRead = await page.evaluate(() => window.batchReviewBench.runPrintedKeys());
      if (run === 0) continue;
      reviews.push(review);
      bareTables.push(bareTable);
      bareChecks.push(bareCheck);
      reviewers.push(reviewer);
      printedReads.push(printedRead);
    }
    const firstPaint = median(reviews.map((r) => r.firstPaintMs));
    const warnings = median(reviews.map((r) => r.warningsMs));
    const edit = median(reviews.map((r) => r.editMs));
    const bareTable = median(bareTables);
    const bareCheck = median(bareChecks);
    console.log(
      [
        "",
        "batch review: 5,000 rows, 10,000 printed cheques stored; production build, headless Chromium, 1300 x 900 window;",
        `median of ${RUNS} runs after a warm-up, ms from the change to the next painted frame`,
        table([
          {
            "review to table": ms(firstPaint),
            "review to all warnings": ms(warnings),
            "edit to paint": ms(edit),
            "bare table mount": ms(bareTable),
            "bare renderCheques + reviewWarnings": ms(bareCheck),
            "review cache alone": ms(median(reviewers)),
            "printed keys read": ms(median(printedReads)),
            "table / (bare table + bare checks)": (firstPaint / (bareTable + bareCheck)).toFixed(2),
            "warnings / (bare table + bare checks)": (warnings / (bareTable + bareCheck)).toFixed(2),
            "rows drawn": reviews[0]!.drawnRows,
          },
        ]),
        "",
      ].join("\n"),
    );
    expect(reviews[0]!.drawnRows).toBeLessThan(100);
  }, 1_800_000);
});
