/*
 * A 200,000-row CSV from its bytes to the review's entries, stage by stage, in Node: each stage's
 * median time over a few runs and the heap and resident size it leaves behind, beside a bare split
 * of the same text (lines, then fields). A batch reads the sheet's first 50,000 rows: the review
 * holds 49,999 cheques. Run through scripts/bench/csv-review.sh.
 */
import { performance } from "node:perf_hooks";
import { withTemplateLanguage } from "../src/app/model/language";
import { sampleTemplate } from "../src/app/model/testdata/sampleTemplate";
import { defaultWordsStyles } from "../src/app/model/words";
import { gridLineList } from "../src/app/ui/grid/model";
import { sumAmounts } from "../src/app/model/money";
import { rowsFromSheet, mergeRows } from "../src/features/batch/batchRows";
import { decodeSpreadsheetText } from "../src/features/batch/sheets/decodeText";
import { countDataRows, extractRows } from "../src/features/batch/extractRows";
import { batchTargets, autoMapColumns, targetKinds } from "../src/features/batch/mapping";
import { textSheet } from "../src/features/batch/sheets/delimitedText";
import { filterEntries, reviewCounts } from "../src/features/batch/review";
import { createReviewer, type ReviewShared } from "../src/features/batch/reviewCache";
import { cellText } from "../src/features/batch/sheets/sheet";
import { MAX_SHEET_ROWS } from "../src/features/batch/sheets/readLimits";
import { detectTable } from "../src/features/batch/tableRange";

const ROWS = Number(process.env.TQ_ROWS ?? 200_000);
const RUNS = Number(process.env.TQ_RUNS ?? 5);
const MB = 1024 * 1024;

/** The same CSV as the desktop bench's. */
function csvText(rows: number): string {
  const lines = ["Payee,Amount,Date,Memo"];
  for (let i = 0; i < rows; i++) {
    lines.push(`E2E Payee ${i % 997},${(i % 5000) + 1}.50,${String((i % 28) + 1).padStart(2, "0")}/05/2099,Invoice ${i}`);
  }
  return lines.join("\n") + "\n";
}

const gc = (globalThis as { gc?: () => void }).gc ?? (() => {});
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

export async function main(): Promise<void> {
  const bytes = new TextEncoder().encode(csvText(ROWS));
  const template = withTemplateLanguage(sampleTemplate(), "en");
  const measure = (text: string, font: { sizePt: number }) => text.length * font.sizePt * 0.2;
  const words = { defaultCurrency: "EGP", wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } } };
  const times = new Map<string, number[]>();
  const heaps = new Map<string, number>();
  const time = <T>(name: string, work: () => T): T => {
    const started = performance.now();
    const out = work();
    const ms = performance.now() - started;
    times.set(name, [...(times.get(name) ?? []), ms]);
    return out;
  };
  const held = (name: string) => {
    if (heaps.has(name)) return;
    gc();
    heaps.set(name, process.memoryUsage().heapUsed);
  };
  let bare = 0;
  for (let run = 0; run < RUNS; run++) {
    gc();
    if (run === 0) heaps.set("start", process.memoryUsage().heapUsed);
    const splitStart = performance.now();
    const split = new TextDecoder().decode(bytes).split("\n").map((line) => line.split(","));
    times.set("bare split", [...(times.get("bare split") ?? []), performance.now() - splitStart]);
    bare = split.length;
    const text = time("decode", () => decodeSpreadsheetText(bytes));
    const sheet = time("split into a sheet", () => textSheet(text, "bench"));
    held("sheet");
    const range = time("detect the table", () => detectTable(sheet))!;
    const targets = batchTargets(template);
    const headers: string[] = [];
    for (let c = range.firstCol; c <= range.lastCol; c++) headers.push(cellText(sheet.cells[range.headerRow]?.[c]));
    const mapping = autoMapColumns(headers, targets);
    time("count the rows", () => countDataRows(sheet, range));
    const extraction = time("extract the rows", () => extractRows(sheet, range, mapping, { kinds: targetKinds(targets), dateOrder: "DMY", roundTo: "piastres" }));
    held("extraction");
    const made = time("batch rows", () => rowsFromSheet(extraction.rows));
    const rows = time("merge", () => mergeRows([], made).rows);
    held("rows");
    const shared: ReviewShared = { template, defaults: { payee: "", fields: {} }, run: "template", interfaceLanguage: "en", words, measure: null, today: "2026-05-13", printed: new Map() };
    // The print fonts are in long before a file is picked: the review is made once, with them.
    const fitted = time("review", () => createReviewer()(rows, { ...shared, measure }));
    held("review");
    time("counts + filter", () => (reviewCounts(fitted), filterEntries(fitted, "all")));
    time("total", () => sumAmounts(fitted, (entry) => entry.values.amount));
    // The grid's scroller asks every line's key.
    time("grid line keys", () => {
      const lines = gridLineList(fitted, { collapsed: new Set() });
      for (let i = 0; i < lines.length; i++) lines.key(i);
    });
    held("end");
    if (fitted.length !== Math.min(ROWS, MAX_SHEET_ROWS - 1) || extraction.total === "") throw new Error("wrong row count");
  }
  console.log(`${ROWS} rows (${Math.min(ROWS, MAX_SHEET_ROWS - 1)} read), ${RUNS} runs, medians (bare split ${bare} lines)`);
  let sum = 0;
  for (const [name, values] of times) {
    if (name !== "bare split") sum += median(values);
    console.log(`${name.padEnd(24)} ${median(values).toFixed(1).padStart(8)} ms`);
  }
  console.log(`${"all stages".padEnd(24)} ${sum.toFixed(1).padStart(8)} ms, ratio to the bare split ${(sum / median(times.get("bare split")!)).toFixed(1)}`);
  const start = heaps.get("start")!;
  for (const [name, heap] of heaps) if (name !== "start") console.log(`heap held after ${name.padEnd(12)} ${((heap - start) / MB).toFixed(1).padStart(7)} MB`);
  console.log(`resident peak ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB`);
}
