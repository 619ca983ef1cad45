// Spreadsheets picked on the batch screen of the real program under a memory limit the test sets,
// one after another in one page. Files of a few hundred kilobytes that would take gigabytes once
// opened (one shared text of 400 MB, or of 9 MiB named by 50,000 cells, a gigabyte of whitespace,
// two million rows) and text files of a million rows or of payees of 9 MiB are each settled:
// refused with the cell that is too long, cut with the sheet's notice, or read for what they keep.
// Then the largest workbooks a batch reads (50,000 rows of 8 columns; three sheets of 20,000 rows,
// the third one chosen) reach the review, each in a page of its own.
// The page's web process stays under 1 GB throughout. How long each took is written out.
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import {
  excelStyleWorkbook,
  sharedStringWorkbook,
  sharedTextNamedByManyWorkbook,
  tallRowsWorkbook,
  whitespaceWorkbook,
} from "@/features/batch/sheets/testdata/zipFiles";
import { memoryLimit, residentBytes, watchMemory, webProcess, type MemoryLimit } from "./support/memoryLimit";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TEMPLATE_ID = "tq-e2e-large-files";
const MIB = 1024 * 1024;
const GIB = 1024 * MIB;
/** What the program as a whole may take: a web process that grows past it is ended. */
const PROGRAM_LIMIT = 2 * GIB;
/** What the web process must stay under: 1 GB. */
const WEB_PROCESS_LIMIT = 1_000_000_000;
/** A start on a machine busy with other work may be slow; the memory limit plays no part in it. */
const START_MS = 60_000;
/** How long the test waits for an outcome: the times themselves are written out, not asserted. */
const OUTCOME_MS = 120_000;

let work = "";
let openAnswer = "";
let limit: MemoryLimit | null = null;
let session: DesktopSession | null = null;
let stopWatching: (() => boolean) | null = null;
const files: Record<string, string> = {};
const app = () => session as DesktopSession;

const ENTER = "\uE007";
const buttonNamed = (label: string) =>
  `[...document.querySelectorAll("button")].find((b) => !b.disabled && !b.closest("[inert]") && b.textContent.trim().startsWith(${JSON.stringify(label)}))`;

async function press(label: string): Promise<void> {
  await app().waitFor(`return ${buttonNamed(label)} || null`, OUTCOME_MS);
  await app().execute(`${buttonNamed(label)}.focus()`);
  await app().pressKeys(ENTER);
}

/** The web process's peak so far, in bytes. */
function webPeak(): number {
  const web = webProcess(app().pid());
  expect(web, "the web process").not.toBeNull();
  return residentBytes(web!).peak;
}

const CSV_ROW = (i: number) => `Payee ${i % 997},${(i % 5000) + 1}.50,${String((i % 28) + 1).padStart(2, "0")}/05/2099\n`;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-large-"));
  openAnswer = join(work, "open-answer.txt");
  writeFileSync(openAnswer, "");
  const payee = "N".repeat(9 * MIB);
  const made: Array<[string, () => Promise<Uint8Array> | string]> = [
    ["cheques 50000.xlsx", () => excelStyleWorkbook([{ name: "Cheques", rows: 50_000 }])],
    ["three months.xlsx", () => excelStyleWorkbook(["May", "June", "July"].map((name) => ({ name, rows: 20_000 })))],
    ["shared text named 50000 times.xlsx", () => sharedTextNamedByManyWorkbook(9 * MIB, 50_000)],
    ["shared string.xlsx", () => sharedStringWorkbook(400 * MIB)],
    ["whitespace.xlsx", () => whitespaceWorkbook(GIB)],
    ["two million rows.xlsx", () => tallRowsWorkbook(2_000_000)],
    ["long payees.csv", () => `Payee,Amount,Date\n${payee},100,05/05/2099\n${payee},200,06/05/2099\n${payee},300,07/05/2099\n`],
    ["one million rows.csv", () => `Payee,Amount,Date\n${Array.from({ length: 1_000_000 }, (_, i) => CSV_ROW(i)).join("")}`],
  ];
  for (const [name, make] of made) {
    files[name] = join(work, name);
    writeFileSync(files[name], await make());
  }
  limit = memoryLimit(work, process.env.TALLYQUILL_BIN ?? "", PROGRAM_LIMIT);
  const env = { TALLYQUILL_BIN: limit.bin, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };

  session = await launchDesktop({ env });
  await session.waitForStderr(READY, START_MS);
  // The template goes in through the page's own test seam: one program start, not two.
  await session.waitFor("return typeof window.__TALLYQUILL_TRANSFER_TEST__ === 'object' || null");
  const stored = await session.executeAsync<true | string>(
    `const [template, done] = arguments; window.__TALLYQUILL_TRANSFER_TEST__.saveTemplate(template).then(() => done(true), (e) => done(String(e)));`,
    sampleTemplate({ id: TEMPLATE_ID, name: "TQ large files e2e" }),
  );
  expect(stored).toBe(true);
  stopWatching = watchMemory(session.pid(), PROGRAM_LIMIT);
}, 420_000);

afterAll(async () => {
  try {
    stopWatching?.();
    await session?.dispose();
  } finally {
    await limit?.dispose();
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

/** The batch screen's source step, whatever step the batch was left on. */
async function toSourceStep(): Promise<void> {
  await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
  await app().waitFor(`return document.querySelector("[data-testid=batch-screen]")`, OUTCOME_MS);
  await app().execute(`document.querySelector('li[data-step="source"] button')?.click()`);
  await press(batchEn.source.file.title);
}

/** Picks `name` through the open dialog's seam; answers the toasts shown before it. */
async function pick(name: string): Promise<string[]> {
  await toSourceStep();
  // Earlier files' toasts stay to the page's own code (removing its nodes would break it): only a new one counts.
  const earlier = await app().execute<string[]>(`return [...document.querySelectorAll("[data-toast]")].map((toast) => toast.dataset.toast)`);
  writeFileSync(openAnswer, files[name] + "\n");
  await press(batchEn.source.drop.browse);
  return earlier;
}

/** The text of the first toast the file raised. */
function newToast(earlier: string[]): Promise<string> {
  return app().waitFor<string>(
    `const earlier = ${JSON.stringify(earlier)};
     const toast = [...document.querySelectorAll("[data-toast]")].find((t) => !earlier.includes(t.dataset.toast));
     return toast ? toast.textContent : null;`,
    OUTCOME_MS,
  );
}

/** The mapping step's text once it shows. */
function mappingStep(): Promise<string> {
  return app().waitFor<string>(`return document.querySelector("[data-testid=batch-mapping]")?.innerText || null`, OUTCOME_MS);
}

/** Goes on from the mapping step to the review and waits for `rows` rows there. */
async function review(rows: number): Promise<void> {
  await press(batchEn.mapping.review_other.split("{{count}}")[0]!);
  await app().waitFor(
    `const review = document.querySelector("[data-testid=batch-review]");
     return review && review.querySelector("tbody tr") && review.innerText.replace(/[,٬]/g, "").includes(${JSON.stringify(String(rows))}) ? true : null;`,
    OUTCOME_MS,
  );
}

function report(name: string, started: number, outcome: string): void {
  const peak = webPeak();
  console.info(`${name}: ${outcome} after ${Date.now() - started} ms, web process peak ${Math.round(peak / MIB)} MiB, limit enforced by ${limit!.enforcedBy}`);
  expect(peak, `web process peak ${Math.round(peak / MIB)} MiB after ${name}`).toBeLessThan(WEB_PROCESS_LIMIT);
}

describe("the largest spreadsheets a batch reads, and files that would take gigabytes", () => {
  it("files that would take gigabytes are small on disk", () => {
    for (const name of ["shared text named 50000 times.xlsx", "shared string.xlsx", "whitespace.xlsx", "two million rows.xlsx"]) {
      expect(statSync(files[name]!).size, name).toBeLessThan(8 * MIB);
    }
  });

  it.each([
    ["shared text named 50000 times.xlsx", "A2"],
    ["shared string.xlsx", "A1"],
    ["long payees.csv", "A2"],
  ])("%s gets “could not be read” naming cell %s", async (name, cell) => {
    const earlier = await pick(name);
    const started = Date.now();
    const shown = await newToast(earlier);
    expect(shown).toContain(batchEn.source.readFailed.tooLarge.title);
    expect(shown).toContain(`Cell \u2068${cell}\u2069`);
    report(name, started, "refused");
  });

  it.each([
    ["two million rows.xlsx", "A1:B50000"],
    ["one million rows.csv", "A1:C50000"],
  ])("%s is cut to 50,000 rows with the sheet's notice", async (name, range) => {
    await pick(name);
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(range);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report(name, started, "cut with the notice");
  });

  it("a gigabyte of whitespace is read for the header row before it, and cut with the notice", async () => {
    await pick("whitespace.xlsx");
    const started = Date.now();
    const shown = await mappingStep();
    expect(shown).toContain(batchEn.mapping.noTable);
    expect(shown).toContain(batchEn.mapping.truncated.advice);
    report("whitespace.xlsx", started, "header read, cut with the notice");
  });

  it("a workbook of 50,000 rows × 8 columns reaches the review", async () => {
    await pick("cheques 50000.xlsx");
    const started = Date.now();
    expect(await mappingStep()).toContain("A1:H50000");
    await review(49_999);
    report("cheques 50000.xlsx", started, "49,999 rows in the review");
  });

  it("the third sheet of a workbook of three sheets × 20,000 rows reaches the review", async () => {
    // After a restart on the same data: the 49,999 rows just reviewed are the review's to hold (some
    // 200 MB), not the reader's, and the batch screen keeps them until new rows replace them. A
    // reload would share the web process with the old page, whose memory goes back to the system
    // seconds later or, now and then, not for a minute: the peak would be the old page's.
    // The first start's page never died and came back, and never needed the watchdog.
    expect(app().stderr().match(new RegExp(READY.source, "g"))).toHaveLength(1);
    expect(stopWatching?.()).toBe(false);
    const folder = app().folder;
    await session!.dispose({ keepFolder: true });
    session = await launchDesktop({ env: { TALLYQUILL_BIN: limit!.bin, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer }, folder });
    await session.waitForStderr(READY, START_MS);
    stopWatching = watchMemory(session.pid(), PROGRAM_LIMIT);
    await pick("three months.xlsx");
    const started = Date.now();
    await mappingStep();
    await app().execute(
      `const select = document.querySelector("#batch-sheet");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "2");
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await app().waitFor(`return document.querySelector("#batch-sheet")?.value === "2" && !document.querySelector("#batch-sheet").disabled || null`, OUTCOME_MS);
    expect(await mappingStep()).toContain("A1:H20000");
    await review(19_999);
    report("three months.xlsx, sheet July", started, "19,999 rows in the review");
  });

  it("the page never died and came back, and never needed the watchdog", () => {
    // One start since the restart above.
    expect(app().stderr().match(new RegExp(READY.source, "g"))).toHaveLength(1);
    expect(stopWatching?.()).toBe(false);
    stopWatching = null;
  });
});
