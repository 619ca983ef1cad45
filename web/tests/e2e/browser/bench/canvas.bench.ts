// `make bench`: dragging a field on the designer canvas of a 20-field cheque in a production build in
// headless Chromium, 300 pointer moves, against a bare React div moved by useState on every pointer
// move: per move, from the event to the end of that frame's DOM writes; the intervals between
// animation frames (median, 95th percentile, share over 16.7 ms); and the release to the next
// painted frame (the canvas commits its one change to the store there).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openBuiltPage, type BenchPage } from "./benchPages";
import { newField } from "../../../../src/app/model/fields";
import type { Field } from "../../../../src/app/model/template";
import { sampleTemplate } from "../../../../src/app/model/testdata/sampleTemplate";
import type { DragFigures } from "./canvasBenchPage";

const PAGE = "tests/e2e/browser/bench/canvas.html";
const MOVES = 300;
const RUNS = 5;

let bench: BenchPage;

beforeAll(async () => {
  bench = await openBuiltPage(PAGE, { width: 1300, height: 800 });
}, 300_000);

afterAll(async () => {
  await bench?.close();
});

/** Four rows of five fields of mixed kinds, Arabic and English. */
function twentyFields(): Field[] {
  const types = ["payee", "text", "amount_number", "date", "amount_words"] as const;
  const fields: Field[] = [];
  for (let row = 0; row < 4; row += 1) {
    for (let col = 0; col < 5; col += 1) {
      const type = types[col]!;
      fields.push(newField(type, { id: `f${row}${col}`, lang: row % 2 ? "ar" : "en", zones: [{ x: 4 + col * 34, y: 6 + row * 12, w: 30, h: 7 }] }));
    }
  }
  return fields;
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};
const over = (values: number[], limit: number) => values.filter((v) => v > limit).length / Math.max(1, values.length);

async function dragOnce(from: { x: number; y: number }): Promise<DragFigures> {
  const page = bench.browser.page;
  await page.mouse.move(from.x, from.y);
  await page.evaluate(() => window.canvasBench.start());
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i += 1) await page.mouse.move(from.x + i * 0.5, from.y + (i % 40) * 0.25);
  await page.mouse.up();
  return page.evaluate(() => window.canvasBench.finish());
}

interface Summary {
  moveMedian: number;
  moveP95: number;
  frameMedian: number;
  frameP95: number;
  framesOver: number;
  framesMissed: number;
  releaseMs: number;
  moves: number;
}

function summarise(runs: DragFigures[]): Summary {
  const moves = runs.flatMap((r) => r.moveMs);
  const frames = runs.flatMap((r) => r.frameMs);
  const releases = runs.map((r) => r.releaseMs);
  return {
    moveMedian: quantile(moves, 0.5),
    moveP95: quantile(moves, 0.95),
    frameMedian: quantile(frames, 0.5),
    frameP95: quantile(frames, 0.95),
    framesOver: over(frames, 16.7),
    // rAF times jitter by a tenth of a millisecond about 16.7: a frame over 25 ms is one missed.
    framesMissed: over(frames, 25),
    releaseMs: quantile(releases, 0.5),
    moves: moves.length / runs.length,
  };
}

describe("dragging a field on a 20-field cheque", () => {
  it("moves once a frame and commits once", async () => {
    const page = bench.browser.page;
    const template = sampleTemplate({ fields: twentyFields() });
    const canvasRuns: DragFigures[] = [];
    const bareRuns: DragFigures[] = [];
    // The first run of each warms the page's code and is not counted.
    for (let run = 0; run <= RUNS; run += 1) {
      await page.evaluate((t) => window.canvasBench.showCanvas(t), template);
      const box = (await page.locator('.tq-zone[data-zone-field="f11"]').boundingBox())!;
      const canvas = await dragOnce({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
      const past = await page.evaluate(() => window.editorStore!.getState().past.length);
      expect(past).toBe(1);
      await page.evaluate(() => window.canvasBench.showBare());
      const bare = await dragOnce({ x: 300, y: 300 });
      if (run > 0) {
        canvasRuns.push(canvas);
        bareRuns.push(bare);
      }
    }
    const c = summarise(canvasRuns);
    const b = summarise(bareRuns);
    const ms = (v: number) => `${v.toFixed(2)} ms`;
    const pct = (v: number) => `${(v * 100).toFixed(1)} %`;
    console.log(
      [
        "",
        `canvas drag: 20-field cheque, ${MOVES} pointer moves, ${RUNS} runs; production build, headless Chromium, 1300 x 800`,
        `                      canvas      bare div    ratio`,
        `move to DOM written   ${ms(c.moveMedian).padEnd(11)} ${ms(b.moveMedian).padEnd(11)} ${(c.moveMedian / b.moveMedian).toFixed(2)}   (median)`,
        `move to DOM written   ${ms(c.moveP95).padEnd(11)} ${ms(b.moveP95).padEnd(11)} ${(c.moveP95 / b.moveP95).toFixed(2)}   (95th percentile)`,
        `frame interval        ${ms(c.frameMedian).padEnd(11)} ${ms(b.frameMedian).padEnd(11)}        (median)`,
        `frame interval        ${ms(c.frameP95).padEnd(11)} ${ms(b.frameP95).padEnd(11)}        (95th percentile)`,
        `frames over 16.7 ms   ${pct(c.framesOver).padEnd(11)} ${pct(b.framesOver).padEnd(11)}`,
        `frames over 25 ms     ${pct(c.framesMissed).padEnd(11)} ${pct(b.framesMissed).padEnd(11)}`,
        `release to painted    ${ms(c.releaseMs).padEnd(11)} ${ms(b.releaseMs).padEnd(11)}`,
        `moves timed per run   ${c.moves.toFixed(0).padEnd(11)} ${b.moves.toFixed(0).padEnd(11)}`,
        "",
      ].join("\n"),
    );
  }, 600_000);
});
