// A batch part left open at the printer never prints later unseen. On a private CUPS server that
// gives up waiting for a job's last document after 2 s (and would then print what it has): the
// program killed while the server holds the part's first document; the screen left while it does;
// and the server stopped (silent) while a part is sent, then cancelled from the dialog. After each,
// every cheque is on paper exactly once, long past the server's wait. Parts are three cheques of one
// page per document, held between two documents through the print test handle. Each sheet's
// columns are left to the program to map, also when a sheet is picked again after the restart.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import printEn from "@/features/print/i18n/en.json";
import { ENTER, LIVE, SPACE, inDialog, pressButton, waitInPage as waitInPageOf } from "./support/pageButtons";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { storeTemplate } from "./support/storeTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";
import { until } from "./support/until";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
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

const work = privateCupsForFile("tallyquill-print-safety-", () => session, { multipleOperationTimeoutS: SERVER_WAIT_S });
let openAnswer = "";
let database = "";
let env: Record<string, string> = {};
let session: DesktopSession | null = null;
const files = {} as Record<Sheet, string>;

const app = () => session as DesktopSession;
const HANDLE = "window.__TALLYQUILL_PRINT_TEST__";

function writeSheet(file: string, payees: readonly string[]): void {
  writeFileSync(file, ["Payee,Amount,Date", ...payees.map((payee, i) => `${payee},${(i + 1) * 100},0${i + 1}/09/2099`)].join("\n") + "\n");
}

function statuses(payees: readonly string[]): string[] {
  const list = payees.map((payee) => `'${payee}'`).join(", ");
  const out = execFileSync("sqlite3", [database, `SELECT status FROM cheques WHERE payee IN (${list}) ORDER BY batch_pos`], { encoding: "utf8" });
  return out.trim() === "" ? [] : out.trim().split("\n");
}

const savedJobs = () => work.cups.savedJobs();

/** How many times each payee is on paper, over every job the queue printed since `before`. */
function onPaper(before: ReadonlySet<string>, payees: readonly string[]): number[] {
  const text = savedJobs()
    .filter((name) => !before.has(name))
    .map((name) => execFileSync("pdftotext", [join(work.cups.jobs, name), "-"], { encoding: "utf8" }))
    .join("\n");
  return payees.map((payee) => text.split(payee).length - 1);
}

const pagesSince = (before: ReadonlySet<string>) =>
  savedJobs()
    .filter((name) => !before.has(name))
    .reduce((sum, name) => sum + pdfPages(join(work.cups.jobs, name)).pages, 0);

function waitInPage<T>(expression: string, limitMs = 30_000): Promise<T> {
  return waitInPageOf<T>(app(), expression, limitMs);
}

async function press(label: string, prefix = false): Promise<void> {
  await pressButton(app(), label, { prefix });
}

async function pressSelector(selector: string): Promise<void> {
  await waitInPage(`${selector} && !${selector}.disabled`);
  await app().execute(`${selector}.focus()`);
  await app().pressKeys(ENTER);
}

/** The batch screen for the template with the sheet picked, at its review. */
async function pickSheet(sheet: Sheet): Promise<void> {
  await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
  const step = await waitInPage<string>(
    'document.querySelector("[data-testid=batch-source]") ? "source" : document.querySelector("[data-testid=batch-review], [data-testid=batch-mapping], [data-testid=batch-plan]") ? "later" : ""',
  );
  if (step === "later") await pressSelector(`document.querySelector('[aria-label="1. ${batchEn.screen.steps.source}"]')`);
  await waitInPage('document.querySelector("[data-testid=batch-source]")');
  await press(batchEn.source.file.title, true);
  writeFileSync(openAnswer, files[sheet] + "\n");
  await press(batchEn.source.drop.browse);
  await waitInPage('document.querySelector("[data-testid=batch-table-found]")');
  // The program maps the three columns itself, after a restart as on the first pick.
  const mapped = await waitInPage<string>(
    `(() => { const values = ["A", "B", "C"].map((c) => document.querySelector("#batch-column-" + c)); return values.every((s) => s && !s.disabled) ? values.map((s) => s.value).join(" ") : null; })()`,
  );
  expect(mapped).toBe("payee amount date");
  await press(batchEn.mapping.review_other.replace("{{count}}", "3"));
  await waitInPage('document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 3');
}

/** Print all, on the default profile with the private queue listed, without a pause after the first. */
async function openPrintAll(): Promise<void> {
  await press("Print all", true);
  await waitInPage(inDialog("#pj-printer"));
  await waitInPage(`[...(${inDialog("#pj-system-printer")}?.options ?? [])].some((o) => o.value === "Q")`);
  const label = batchEn.print.pause;
  const box = `[...document.querySelectorAll("label")].find((l) => !l.closest("[inert]") && l.textContent.includes(${JSON.stringify(label)}))?.querySelector("input")`;
  await waitInPage(box);
  if (await app().execute<boolean>(`return ${box}.checked`)) {
    await app().execute(`${box}.focus()`);
    await app().pressKeys(SPACE);
    await waitInPage(`!${box}.checked`);
  }
}

/** Prints the part and waits until the page holds it before its second document: the first is at the server. */
async function printUntilHeld(): Promise<void> {
  await app().execute(`${HANDLE}.setPagesPerDocument(1); ${HANDLE}.holdBeforeDocument(1);`);
  await pressSelector(inDialog("[data-print-primary]"));
  await waitInPage(`${HANDLE}.heldAt() === 1`);
  await until("the part held at the server", () => work.cups.unfinishedJobs(), (jobs) => jobs.length === 1);
}

/** Answers the sent rows' question as a user who sees nothing printed. */
async function answerNoneCameOut(): Promise<void> {
  await press(batchEn.review.sent.none);
  await waitInPage('!document.querySelector("[data-sent-question]")');
}

/** The rows were asked about as "none came out right": the part prints again, whole, and is confirmed. */
async function printAgainAndConfirm(): Promise<void> {
  await openPrintAll();
  await app().execute(`${HANDLE}.holdBeforeDocument(null)`);
  await pressSelector(inDialog("[data-print-primary]"));
  await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "3"));
}

async function launch(folder?: string): Promise<void> {
  session = await launchDesktop({ env, ...(folder ? { folder } : {}) });
  await session.waitForStderr(READY, 60_000);
}

async function killAndRestart(): Promise<void> {
  process.kill(app().pid(), "SIGKILL");
  await app().exitCode();
  await app().dispose({ keepFolder: true });
  await launch(app().folder);
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

beforeAll(async () => {
  openAnswer = work.emptyFile("open-answer.txt");
  for (const sheet of Object.keys(SHEETS) as Sheet[]) {
    files[sheet] = join(work.folder, `${sheet}.csv`);
    writeSheet(files[sheet], SHEETS[sheet]);
  }
  env = { ...work.cups.env, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer, TALLYQUILL_TEST_PRINT_TIME_LIMIT_MS: String(ANSWER_LIMIT_MS) };
  await launch();
  const folder = app().folder;
  database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
  await app().dispose({ keepFolder: true });
  await storeTemplate(database, template);
  await launch(folder);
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

  it("with the server stopped: the dialog says it does not answer within the limit, cancel works, and nothing prints once it wakes", async () => {
    const payees = SHEETS.silent;
    const before = new Set(savedJobs());
    await pickSheet("silent");
    await openPrintAll();
    await printUntilHeld();

    // The server stops while the part is open: its next document is never taken as printed.
    process.kill(work.cups.pid, "SIGSTOP");
    try {
      const asked = Date.now();
      await app().execute(`${HANDLE}.releaseDocument()`);
      await waitInPage(`[...document.querySelectorAll("[data-toast]")].some((t) => t.textContent.includes(${JSON.stringify(printEn.errors.printerSilent)}))`);
      expect(Date.now() - asked).toBeLessThan(ANSWER_LIMIT_MS + 5000);
      // As for any failure once a document went: how many came out right. Only the first document
      // was taken: the counter says one, not the part's three.
      await waitInPage(inDialog("#pj-good"));
      expect(await app().execute<string>(`return ${inDialog("[data-print-counter]")}.textContent`)).toBe("1 / 3");
      await app().execute(
        `const select = ${inDialog("#pj-good")};
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "0");
         select.dispatchEvent(new Event("change", { bubbles: true }));`,
      );
      await press(batchEn.printDialog.savePartial);
      await waitInPage(`!document.querySelector(${JSON.stringify(`${LIVE} [data-print-dialog]`)})`);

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
