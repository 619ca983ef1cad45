// `make bench`: reading a generated 50,000-row XLSX in headless Chromium, the program's reader
// against SheetJS's bare read of the same bytes with the same options; the same file with one stray
// cell in column IV (every row padded to 256 cells); heap held by each result; table detection and
// row extraction over the 50,000 rows.
import type { CDPSession } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { ReadFigures, TableFigures } from "./spreadsheetPage";
import { openSourcePage, type BenchPage } from "./benchPages";

const PAGE = "/tests/e2e/browser/bench/spreadsheetPage.ts";
const RUNS = 5;

let bench: BenchPage;
let cdp: CDPSession;

beforeAll(async () => {
  bench = await openSourcePage({ optimizeEntries: ["tests/e2e/browser/bench/spreadsheetPage.ts"] });
  cdp = await bench.browser.context.newCDPSession(bench.browser.page);
  await cdp.send("HeapProfiler.enable");
});

afterAll(async () => {
  await bench?.close();
});

function call<T>(name: string, ...args: unknown[]): Promise<T> {
  // A text expression: a function here would be transformed for Node before it reached the page.
  return bench.browser.page.evaluate(`import(${JSON.stringify(PAGE)}).then((m) => m.${name}(...${JSON.stringify(args)}))`) as Promise<T>;
}

/** Live JS heap after a full collection, in MB. */
async function heapMb(): Promise<number> {
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / 1048576;
}

/** The heap one kept result holds, over the heap with nothing kept. */
async function heldMb(what: string): Promise<{ shape: string; heldMb: number }> {
  await call("keep", "nothing");
  const base = await heapMb();
  const shape = await call<string>("keep", what);
  const held = (await heapMb()) - base;
  await call("keep", "nothing");
  return { shape, heldMb: Math.round(held * 10) / 10 };
}

it("reads 50,000 rows, detects the table and extracts the rows", async () => {
  const sizes = await call<{ plainBytes: number; paddedBytes: number }>("makeFiles");
  // One untimed pass each, so the library and the reader are compiled before anything is timed.
  await call("timeReads", "plain", 1);
  await call("timeReads", "padded", 1);
  const plain = await call<ReadFigures>("timeReads", "plain", RUNS);
  const padded = await call<ReadFigures>("timeReads", "padded", RUNS);
  const heap = {
    oursPlain: await heldMb("ours-plain"),
    barePlain: await heldMb("bare-plain"),
    oursPadded: await heldMb("ours-padded"),
    barePadded: await heldMb("bare-padded"),
  };
  const table = await call<TableFigures>("timeTable", RUNS);
  const report = [
    "spreadsheet: readSpreadsheet in headless Chromium, 50,000-row XLSX (Arabic and English payees, amounts, dates)",
    `  files: ${sizes.plainBytes} bytes; with a stray cell in IV: ${sizes.paddedBytes} bytes; median of ${RUNS} runs each`,
    `  50,000 × 4:   readSpreadsheet ${plain.readSpreadsheetMs} ms, bare XLSX.read ${plain.bareReadMs} ms, ratio ${plain.ratio}; conversion alone ${plain.conversionMs} ms`,
    `  50,000 × 256: readSpreadsheet ${padded.readSpreadsheetMs} ms, bare XLSX.read ${padded.bareReadMs} ms, ratio ${padded.ratio}; conversion alone ${padded.conversionMs} ms`,
    `  heap held: ours ${heap.oursPlain.heldMb} MB (${heap.oursPlain.shape}), bare ${heap.barePlain.heldMb} MB;` +
      ` padded: ours ${heap.oursPadded.heldMb} MB (${heap.oursPadded.shape}), bare ${heap.barePadded.heldMb} MB`,
    `  detectTable ${table.detectMs} ms, autoMapColumns + extractRows ${table.extractMs} ms: ${table.rows} rows, total ${table.total}, ${table.withIssues} rows with issues`,
  ].join("\n");
  console.log(`\n${report}\n`);
  expect(table.rows).toBe(49_999);
  expect(heap.oursPadded.shape).toBe("50000 × 256");
});
