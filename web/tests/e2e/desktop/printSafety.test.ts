// A batch part left open at the printer never prints later unseen. On a private CUPS server that
// gives up waiting for a job's last document after 2 s (and would then print what it has): the
// program killed while the server holds the part's first document; the screen left while it does;
// and the server stopped (silent) while a part is sent: an error, nothing recorded and nothing asked,
// for nothing of the part can print. After each, every cheque is on paper exactly once, long past
// the server's wait. Parts are three cheques of one page per document, held between two documents
// through the print test handle. Each sheet's columns are left to the program to map, also when a
// sheet is picked again after the restart.
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import printEn from "@/features/print/i18n/en.json";
import { batchPrinting, PRINT_HANDLE as HANDLE, writeSheet } from "./support/batchPrinting";
import { LIVE, inDialog } from "./support/pageButtons";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { programRuns } from "./support/programRuns";
import { until } from "./support/until";

const RESTART_TEST_MS = 240_000;
const TEMPLATE_ID = "tq-e2e-print-safety";
const template = sampleTemplate({ id: TEMPLATE_ID, name: "TQ print safety e2e" });
/** The server's wait for a job's last document, and how long the program waits for an answer. */
const SERVER_WAIT_S = 2;
const ANSWER_LIMIT_MS = 3000;
/** Past the server's wait, and past the second or so it takes to look at its jobs again. */
const PAST_THE_WAIT_MS = (SERVER_WAIT_S + 4) * 1000;

const SHEETS = {
  killed: ["TQ Killed One", "TQ Killed Two", "TQ Killed Three"],
  left: ["TQ Left One", "TQ Left Two", "TQ Left Three"],
  silent: ["TQ Silent One", "TQ Silent Two", "TQ Silent Three"],
} as const;
type Sheet = keyof typeof SHEETS;

const work = privateCupsForFile("tallyquill-print-safety-", () => runs.current(), { multipleOperationTimeoutS: SERVER_WAIT_S });
let openAnswer = "";
let database = "";
let env: Record<string, string> = {};
const runs = programRuns(() => env);
const files = {} as Record<Sheet, string>;

const app = runs.app;
const { waitInPage, press, pressSelector, pickSheet: pick, openPrintAll, print, printUntilHeld, statuses, onPaper } = batchPrinting({
  session: app,
  cups: () => work.cups,
  database: () => database,
  openAnswer: () => openAnswer,
  templateId: TEMPLATE_ID,
});
const pickSheet = (sheet: Sheet) => pick(files[sheet], SHEETS[sheet].length);

const savedJobs = () => work.cups.savedJobs();

const pagesSince = (before: ReadonlySet<string>) =>
  savedJobs()
    .filter((name) => !before.has(name))
    .reduce((sum, name) => sum + pdfPages(join(work.cups.jobs, name)).pages, 0);

/** Answers the sent rows' question as a user who sees nothing printed. */
async function answerNoneCameOut(): Promise<void> {
  await press(batchEn.review.sent.none);
  await waitInPage('!document.querySelector("[data-sent-question]")');
}

/** The rows were asked about as "none came out right": the part prints again, whole, and is confirmed. */
async function printAgainAndConfirm(): Promise<void> {
  await openPrintAll();
  await print();
  await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "3"));
}

const killAndRestart = runs.killAndRestart;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

beforeAll(async () => {
  openAnswer = work.emptyFile("open-answer.txt");
  for (const sheet of Object.keys(SHEETS) as Sheet[]) {
    files[sheet] = join(work.folder, `${sheet}.csv`);
    writeSheet(files[sheet], SHEETS[sheet]);
  }
  env = { ...work.cups.env, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer, TALLYQUILL_TEST_PRINT_TIME_LIMIT_MS: String(ANSWER_LIMIT_MS) };
  await runs.startWith(template);
  database = runs.database();
}, 180_000);

describe("a part left open at the printer", () => {
  it("killed while the server holds its first document: the next start cancels it before asking, and each cheque prints once", async () => {
    const payees = SHEETS.killed;
    const before = new Set(savedJobs());
    await pickSheet("killed");
    await openPrintAll();
    await printUntilHeld();
    await killAndRestart();

    await pickSheet("killed");
    // The question waits for the queue: the held part is cancelled before anyone answers.
    await waitInPage('document.querySelector("[data-queue-report=cancelled]")');
    expect(await app().execute<string>('return document.querySelector("[data-queue-report=cancelled]").textContent')).toBe(printEn.queue.cancelled);
    expect(work.cups.unfinishedJobs()).toEqual([]);
    await answerNoneCameOut();

    await printAgainAndConfirm();
    await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 3);
    await pause(PAST_THE_WAIT_MS);
    expect(onPaper(before, payees)).toEqual([1, 1, 1]);
    expect(pagesSince(before)).toBe(3);
    expect(work.cups.unfinishedJobs()).toEqual([]);
  }, RESTART_TEST_MS);

  it("left by going to another screen while the server holds its first document: cancelled at once, and each cheque prints once", async () => {
    const payees = SHEETS.left;
    const before = new Set(savedJobs());
    await pickSheet("left");
    await openPrintAll();
    await printUntilHeld();
    await app().execute('location.hash = "#/"');
    await until("the open part cancelled", () => work.cups.unfinishedJobs(), (jobs) => jobs.length === 0);
    await app().execute(`${HANDLE}.releaseDocument()`);

    await pickSheet("left");
    await waitInPage(`document.querySelector("[data-sent-question]")?.dataset.sentQuestion === "3"`);
    // The queue's report of this start is the killed batch's (its held part cancelled), not this one's.
    await waitInPage('!document.querySelector("[data-queue-report=checking]")');
    expect(await app().execute<string[]>('return [...document.querySelectorAll("[data-queue-report]")].map((line) => line.dataset.queueReport)')).toEqual([]);
    await answerNoneCameOut();
    await printAgainAndConfirm();
    await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 3);
    await pause(PAST_THE_WAIT_MS);
    expect(onPaper(before, payees)).toEqual([1, 1, 1]);
    expect(pagesSince(before)).toBe(3);
  }, RESTART_TEST_MS);

  it("with the server stopped while the part is sent: an error within the limit, nothing recorded or asked; cancel works; nothing prints once it wakes", async () => {
    const payees = SHEETS.silent;
    const before = new Set(savedJobs());
    await pickSheet("silent");
    await openPrintAll();
    await printUntilHeld();

    // The server stops while the part is open: its next document is never taken as printed, and the
    // part, held at the server, never prints: an error, nothing recorded, and no question.
    process.kill(work.cups.pid, "SIGSTOP");
    try {
      const asked = Date.now();
      await app().execute(`${HANDLE}.releaseDocument()`);
      await waitInPage(`[...document.querySelectorAll("[data-toast]")].some((t) => t.textContent.includes(${JSON.stringify(printEn.errors.printerSilent)}) && t.textContent.includes(${JSON.stringify(printEn.nothingPrinted)}))`);
      expect(Date.now() - asked).toBeLessThan(ANSWER_LIMIT_MS + 5000);
      await waitInPage(`!document.querySelector(${JSON.stringify(`${LIVE} [data-print-dialog]`)})`);
      expect(await app().execute<boolean>(`return Boolean(${inDialog("#pj-good")})`)).toBe(false);
      expect(statuses(payees).some((status) => status === "printed")).toBe(false);

      // Listing the printers meets the same silence: the dialog says so instead of "no printer".
      await press("Print all", true);
      await waitInPage(`${inDialog("[role=dialog]")}?.textContent.includes(${JSON.stringify(printEn.systemPrinter.silent)})`, ANSWER_LIMIT_MS + 10_000);
      await press("Cancel");
    } finally {
      process.kill(work.cups.pid, "SIGCONT");
    }

    // Cancel while a document waits for the stopped server.
    await openPrintAll();
    await printUntilHeld();
    process.kill(work.cups.pid, "SIGSTOP");
    try {
      await app().execute(`${HANDLE}.releaseDocument()`);
      await pressSelector(inDialog("[data-print-cancel]"));
      await waitInPage(`[...document.querySelectorAll("[data-toast]")].some((t) => t.textContent.includes(${JSON.stringify(printEn.cancelled)}))`);
      await waitInPage(`!document.querySelector(${JSON.stringify(`${LIVE} [data-print-dialog]`)})`);
    } finally {
      process.kill(work.cups.pid, "SIGCONT");
    }
    await pause(PAST_THE_WAIT_MS);
    expect(onPaper(before, payees)).toEqual([0, 0, 0]);
    expect(statuses(payees).some((status) => status === "printed")).toBe(false);
  }, RESTART_TEST_MS);
});
