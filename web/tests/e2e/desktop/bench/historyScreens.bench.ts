// The history screens of the desktop program over the history bench's database (100,000 cheques,
// 2,000 batches) as its data folder's "tallyquill.db": time from opening "#/history?tab=single" to
// the first 100 rows and the totals line painted, and from "#/history" to the first 60 cards,
// against the same repository reads made bare in the same page through the automation handle.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { historyDatabaseFile } from "../../../../scripts/bench-history";
import { launchDesktop, type DesktopSession } from "../support/webdriver";

const RUNS = Number(process.env.TQ_BENCH_RUNS ?? 7);

let session: DesktopSession;
beforeAll(async () => {
  const folder = mkdtempSync(join(tmpdir(), "tallyquill-history-bench-"));
  const data = join(folder, "config", "com.tallyquill.app");
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, "tallyquill.db"), await historyDatabaseFile());
  session = await launchDesktop({ folder });
  await session.waitForStderr(/ready runtime=desktop db=ok /, 120_000);
  // Generating 100,000 cheques in sql.js takes a minute alone, several on a loaded machine.
}, 900_000);
afterAll(async () => {
  await session?.dispose();
});

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

/**
 * Leaves for an address no screen reads anything for (the not-found page), then opens `hash` and answers the milliseconds until its list is shown
 * and two frames have been painted after it.
 */
async function timeOpening(hash: string, done: "single" | "cards"): Promise<number> {
  // The page's policy allows no script made from text: both conditions are written out here.
  return session.executeAsync<number>(
    `const [hash, done, answer] = arguments;
     const test = done === "single"
       ? () => {
           const row = document.querySelector("[data-history-tab=single] [data-data-grid] tr[data-row-id]");
           const totals = document.querySelector("[data-testid=history-totals]");
           return Boolean(row && totals && totals.textContent.includes("Showing 100 of"));
         }
       : () => document.querySelectorAll("[data-history-tab=batches] [data-testid=batch-card]").length === 60;
     const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
     (async () => {
       location.hash = "#/no-such-screen";
       while (document.querySelector("[data-history-screen], [data-history-batch]")) await frame();
       await frame();
       const started = performance.now();
       location.hash = hash;
       while (!test()) await frame();
       await frame();
       await frame();
       answer(performance.now() - started);
     })().catch((error) => answer(-1));`,
    hash,
    done,
  );
}

const bareReads = (tab: "batches" | "single") =>
  session.executeAsync<number>(
    `const [tab, answer] = arguments;
     window.__TALLYQUILL_HISTORY_TEST__.reads(tab).then(answer, () => answer(-1));`,
    tab,
  );

it("opens the history screens on 100,000 cheques", async () => {
  // Warm-up: the database file into the page cache, the screens' code and styles.
  await timeOpening("#/history?tab=single", "single");
  await timeOpening("#/history", "cards");
  await bareReads("single");
  await bareReads("batches");

  const times = { single: [] as number[], singleBare: [] as number[], cards: [] as number[], cardsBare: [] as number[] };
  for (let i = 0; i < RUNS; i += 1) {
    times.single.push(await timeOpening("#/history?tab=single", "single"));
    times.singleBare.push(await bareReads("single"));
    times.cards.push(await timeOpening("#/history", "cards"));
    times.cardsBare.push(await bareReads("batches"));
  }
  for (const list of Object.values(times)) expect(list.every((ms) => ms >= 0)).toBe(true);
  const single = median(times.single);
  const singleBare = median(times.singleBare);
  const cards = median(times.cards);
  const cardsBare = median(times.cardsBare);
  console.log(
    [
      `history screens: the desktop program under Xvfb, 100,000 cheques and 2,000 batches, median of ${RUNS} runs`,
      `  single cheques: first 100 rows and totals ${single.toFixed(0)} ms; bare reads ${singleBare.toFixed(0)} ms; ratio ${(single / singleBare).toFixed(2)}`,
      `  batches: first 60 cards ${cards.toFixed(0)} ms; bare reads ${cardsBare.toFixed(0)} ms; ratio ${(cards / cardsBare).toFixed(2)}`,
      `  each run (ms): ${JSON.stringify(Object.fromEntries(Object.entries(times).map(([name, list]) => [name, list.map(Math.round)])))}`,
    ].join("\n"),
  );
});
