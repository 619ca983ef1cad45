// `make bench`: the data grid with the batch review's columns at 1,000, 5,000 and 50,000 rows in a
// production build in headless Chromium, against a bare React table of the same rows and cells (no
// editing, selection, groups or windowing): mount to first paint, ticking every row, and committing
// one cell, each to the next painted frame.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openBuiltPage, type BenchPage } from "./benchPages";
import type { RunFigures } from "./gridBenchPage";
import { median, table } from "./benchFigures";

const PAGE = "tests/e2e/browser/bench/grid.html";

let bench: BenchPage;

beforeAll(async () => {
  bench = await openBuiltPage(PAGE, { width: 1300, height: 900 });
}, 300_000);

afterAll(async () => {
  await bench?.close();
});

interface Summary {
  mountMs: number;
  tickMs: number;
  commitMs: number;
  drawnRows: number;
}

async function measure(kind: "grid" | "bare", count: number, runs: number, warmUp: boolean): Promise<Summary> {
  const figures: RunFigures[] = [];
  // A warm-up run is not counted: the page's code is compiled and its caches filled.
  for (let run = warmUp ? 0 : 1; run <= runs; run += 1) {
    const result: RunFigures = await bench.browser.page.evaluate(([k, n]) => window.gridBench.runOnce(k as "grid" | "bare", n as number), [kind, count] as const);
    if (run > 0) figures.push(result);
  }
  return {
    mountMs: median(figures.map((f) => f.mountMs)),
    tickMs: median(figures.flatMap((f) => [f.tickMs, f.untickMs])),
    commitMs: median(figures.map((f) => f.commitMs)),
    drawnRows: figures[0]!.drawnRows,
  };
}

const results: Record<string, unknown>[] = [];
const sizes = (process.env.TQ_GRID_BENCH_ROWS ?? "1000:7,5000:5,50000:2").split(",").map((pair) => pair.split(":").map(Number) as [number, number]);

describe.each(sizes)("%i rows", (count, runs) => {
  it("mounts, ticks every row and commits a cell", async () => {
    const warmUp = count === sizes[0]![0];
    const grid = await measure("grid", count, runs, warmUp);
    const bare = await measure("bare", count, runs, warmUp);
    const ratio = (a: number, b: number) => (a / b).toFixed(2);
    const row = {
      rows: count.toLocaleString("en-US"),
      "grid mount": `${grid.mountMs.toFixed(1)} ms`,
      "bare mount": `${bare.mountMs.toFixed(1)} ms`,
      "mount ratio": ratio(grid.mountMs, bare.mountMs),
      "grid tick all": `${grid.tickMs.toFixed(1)} ms`,
      "bare all rows": `${bare.tickMs.toFixed(1)} ms`,
      "tick ratio": ratio(grid.tickMs, bare.tickMs),
      "grid commit": `${grid.commitMs.toFixed(1)} ms`,
      "bare one cell": `${bare.commitMs.toFixed(1)} ms`,
      "commit ratio": ratio(grid.commitMs, bare.commitMs),
      "grid rows drawn": grid.drawnRows,
    };
    results.push(row);
    console.log(table([row]));
    expect(grid.drawnRows).toBeLessThan(100);
  }, 1_800_000);
});

afterAll(() => {
  console.log(
    [
      "",
      "grid: DataGrid (batch review columns, selection, editing, windowed) against a bare React <table> of the same rows and cells;",
      "production build, headless Chromium, 1300 x 900 window; median ms from the change to the next painted frame",
      "(bare all rows: the bare table re-rendered with every row's look changed, as ticking all does)",
      table(results),
      "",
    ].join("\n"),
  );
});
