// `make bench`: the templates list over 500 templates stored in sql.js (the render bench's 12-field
// layout, varied names and banks, a fifth with their own scans) in a production build in headless
// Chromium, against a bare React list of the same rows (name, bank, size as text) with the same
// filter: mounting to the first painted frame showing cards and to the one with every card, and a
// keystroke narrowing 500 to 3, once the list has settled, to its painted frame.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openBuiltPage, type BenchPage } from "./benchPages";
import { median, table } from "./benchFigures";
import type { RunFigures } from "./templatesBenchPage";

const PAGE = "tests/e2e/browser/bench/templates.html";
const RUNS = 7;
const WARM_UP = 2;

let bench: BenchPage;

beforeAll(async () => {
  bench = await openBuiltPage(PAGE, { width: 1300, height: 900 });
}, 300_000);

afterAll(async () => {
  await bench?.close();
});

type Kind = "screen" | "bare";
interface Figures {
  firstMs: number;
  mountMs: number;
  keyMs: number;
  shown: number;
}

/**
 * The list's runs and the bare list's alternate, so each pair meets the page in the same state.
 * Run in two blocks, the first block absorbed what the page's seeding and first compilations left
 * behind (its collections above all): swapping the blocks' order moved the mount's ratio from 2.7
 * to 1.5 on the same build.
 */
async function measure(): Promise<Record<Kind, Figures>> {
  const figures: Record<Kind, RunFigures[]> = { screen: [], bare: [] };
  // The first pairs are not counted: the page's code is compiled and its caches filled.
  for (let run = 0; run < WARM_UP + RUNS; run += 1) {
    for (const kind of ["screen", "bare"] as const) {
      const result: RunFigures = await bench.browser.page.evaluate((k) => window.templatesBench.runOnce(k), kind);
      if (run >= WARM_UP) figures[kind].push(result);
    }
  }
  const summary = (runs: RunFigures[]): Figures => ({
    firstMs: median(runs.map((f) => f.firstMs)),
    mountMs: median(runs.map((f) => f.mountMs)),
    keyMs: median(runs.map((f) => f.keyMs)),
    shown: runs[0]!.shownAfterKey,
  });
  return { screen: summary(figures.screen), bare: summary(figures.bare) };
}

describe("500 templates", () => {
  it("mounts every card and narrows them to 3 with one keystroke", async () => {
    const { screen, bare } = await measure();
    const ratio = (a: number, b: number) => (a / b).toFixed(2);
    const row = {
      "list first cards": `${screen.firstMs.toFixed(1)} ms`,
      "bare first rows": `${bare.firstMs.toFixed(1)} ms`,
      "first ratio": ratio(screen.firstMs, bare.firstMs),
      "list mount": `${screen.mountMs.toFixed(1)} ms`,
      "bare mount": `${bare.mountMs.toFixed(1)} ms`,
      "mount ratio": ratio(screen.mountMs, bare.mountMs),
      "list keystroke": `${screen.keyMs.toFixed(1)} ms`,
      "bare keystroke": `${bare.keyMs.toFixed(1)} ms`,
      "keystroke ratio": ratio(screen.keyMs, bare.keyMs),
    };
    console.log(
      [
        "",
        "templates list: TemplatesScreen (cards with schematics, side column) against a bare React <ul> of the same rows and filter;",
        `production build, headless Chromium, 1300 x 900 window, sql.js; the two run in turn, median of ${RUNS} runs each after ${WARM_UP} not counted, ms to the next painted frame;`,
        "the keystroke comes once the list has settled (its cards' entrance over)",
        table([row]),
        "",
      ].join("\n"),
    );
    expect(bare.shown).toBe(3);
    expect(screen.shown).toBe(3);
  });
});
