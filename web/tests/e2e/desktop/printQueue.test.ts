// What the printer's queue still holds once a part is let go to print decides the answer: nothing the
// user answers "not printed" reaches paper later. On a private CUPS server, counting each payee's
// cheques on paper and in the database: a paused queue answered "none printed"; the program killed
// with the question open (a batch's part, then the history's reprint); a jam answered while the job
// prints; a second copy of the program started while the first holds a part; a cancel while the
// server is stopped before the part's job exists; a cancel after the first cheque was confirmed; and
// a list of print jobs that is a folder, a link to itself, or damaged.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import historyEn from "@/features/history/i18n/en.json";
import printEn from "@/features/print/i18n/en.json";
import { batchPrinting, PRINT_HANDLE as HANDLE, writeSheet } from "./support/batchPrinting";
import { ENTER, LIVE, inDialog } from "./support/pageButtons";
import { keepToasts, keptToasts, toastKept } from "./support/pageToasts";
import { privateCupsForFile } from "./support/privateCups";
import { programRuns } from "./support/programRuns";
import { until } from "./support/until";
import { launchDesktop } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const LONG_TEST_MS = 240_000;
const TEMPLATE_ID = "tq-e2e-print-queue";
const template = sampleTemplate({ id: TEMPLATE_ID, name: "TQ print queue e2e" });

const names = (stem: string, count: number) => Array.from({ length: count }, (_, i) => `TQ ${stem} ${String(i + 1).padStart(2, "0")}`);
const SHEETS = {
  paused: names("Paused", 12),
  killed: names("Killed", 3),
  jam: names("Jammed", 6),
  second: names("Second", 3),
  stopped: names("Stopped", 3),
  after: names("After", 3),
  record: names("Record", 3),
} as const;
type Sheet = keyof typeof SHEETS;

const work = privateCupsForFile("tallyquill-print-queue-", () => runs.current());
let openAnswer = "";
let database = "";
let env: Record<string, string> = {};
const runs = programRuns(() => env);
const files = {} as Record<Sheet, string>;

const app = runs.app;
const printing = batchPrinting({
  session: app,
  cups: () => work.cups,
  database: () => database,
  openAnswer: () => openAnswer,
  templateId: TEMPLATE_ID,
});
const { waitInPage, press, pressSelector, choose, openPrintAll, print, printUntilHeld, queueSays, statuses, onPaper } = printing;
const pickSheet = (sheet: Sheet) => printing.pickSheet(files[sheet], SHEETS[sheet].length);
const savedJobs = () => new Set(work.cups.savedJobs());
const times = <T,>(count: number, each: T) => Array.from({ length: count }, () => each);
const dialogGone = `!document.querySelector(${JSON.stringify(`${LIVE} [data-print-dialog]`)})`;
const toastSays = (text: string) => `[...document.querySelectorAll("[data-toast]")].some((t) => t.textContent.includes(${JSON.stringify(text)}))`;
const yesAll = (count: number) => batchEn.printDialog.yesAll_other.replace("{{count}}", String(count));

const killAndRestart = runs.killAndRestart;

/** Nothing waits at the queue any more: nothing more of what was sent can reach paper. */
const queueEmpties = () => until("the queue emptied", () => work.cups.unfinishedJobs(), (jobs) => jobs.length === 0, 30_000);

/** The queue paused (`cupsdisable`, as a printer switched off or out of paper) while `body` runs. */
async function withQueuePaused(body: () => Promise<void>): Promise<void> {
  work.cups.run("cupsdisable", "Q");
  try {
    await body();
  } finally {
    work.cups.run("cupsenable", "Q");
  }
}

/** The stored batch whose cheques carry the payee. */
function batchOf(payee: string): string {
  return execFileSync("sqlite3", [database, `SELECT batch_id FROM cheques WHERE payee = '${payee}' AND batch_id IS NOT NULL LIMIT 1`], { encoding: "utf8" }).trim();
}

/** The history's "Reprint batch" of the batch, sent to the queue: its question opens. */
async function reprintBatch(batchId: string, count: number): Promise<void> {
  await app().execute(`location.hash = "#/history/batch/${batchId}"`);
  await press(historyEn.actions.reprintBatch.replace("{{count}}", String(count)));
  await waitInPage(`[...(${inDialog("#pj-system-printer")}?.options ?? [])].some((o) => o.value === "Q")`);
  await print();
}

beforeAll(async () => {
  openAnswer = work.emptyFile("open-answer.txt");
  for (const sheet of Object.keys(SHEETS) as Sheet[]) {
    files[sheet] = join(work.folder, `${sheet}.csv`);
    writeSheet(files[sheet], SHEETS[sheet]);
  }
  // The program waits for the print server as long as it does for a user: a busy machine may be slow
  // to answer, and the stopped server here is woken well within that.
  env = { ...work.cups.env, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };
  await runs.startWith(template);
  database = runs.database();
}, 180_000);

describe("a part let go to print, with the question open", () => {
  it("at a paused queue: None printed takes it off the queue before anything is recorded; printed again and confirmed, each cheque is on paper once", async () => {
    const payees = SHEETS.paused;
    const before = savedJobs();
    await pickSheet("paused");
    await withQueuePaused(async () => {
      await openPrintAll();
      await print();
      await queueSays("paused");
      await waitInPage(`${inDialog("[data-print-dialog]")}?.closest("[role=dialog]")?.textContent.includes(${JSON.stringify(batchEn.printDialog.confirmTitle_other.replace("{{count}}", "12"))})`);
      await press(batchEn.printDialog.none);
      await waitInPage(dialogGone);
      await waitInPage(toastSays(printEn.answer.cancelled_other));
      expect(work.cups.unfinishedJobs()).toEqual([]);
    });
    // The queue goes on: nothing is left there to print.
    expect(work.cups.unfinishedJobs()).toEqual([]);
    expect(onPaper(before, payees)).toEqual(times(12, 0));
    expect(statuses(payees).filter((status) => status === "printed")).toEqual([]);

    await openPrintAll();
    await print();
    await press(yesAll(12));
    await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 12);
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual(times(12, 1));
  }, LONG_TEST_MS);

  it("killed with the question open: the next start takes it off the queue before asking; the batch and the history's reprint, each killed so once, print each cheque once in the end", async () => {
    const payees = SHEETS.killed;
    const before = savedJobs();
    await pickSheet("killed");
    await withQueuePaused(async () => {
      await openPrintAll();
      await print();
      await queueSays("paused");
      await killAndRestart();
      await queueEmpties();

      // The batch's question says what the start found at the queue, and the rows print again.
      await pickSheet("killed");
      await waitInPage('document.querySelector("[data-queue-report=paused]")');
      await press(batchEn.review.sent.none);
      await waitInPage('!document.querySelector("[data-sent-question]")');
      await openPrintAll();
      await print();
      await queueSays("paused");
      await press(yesAll(3));
      await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 3);

      // Said to have come out whole, the part waits at the paused queue to print as it will.
      const answeredWhole = work.cups.unfinishedJobs();
      expect(answeredWhole).toHaveLength(1);

      // The history's reprint of the batch, killed with its question open too: the next start takes it
      // off the queue, and leaves the part answered for.
      const batchId = batchOf(payees[0]!);
      await reprintBatch(batchId, 3);
      await queueSays("paused");
      await killAndRestart();
      await until("the reprint off the queue", () => work.cups.unfinishedJobs(), (jobs) => JSON.stringify(jobs) === JSON.stringify(answeredWhole), 30_000);
      await reprintBatch(batchId, 3);
      await queueSays("paused");
      await press(yesAll(3));
      await until("the reprint recorded", () => statuses(payees), (list) => list.every((status) => status === "reprinted"));
    });
    // The batch once, and the reprint once: the killed part and the killed reprint never print.
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual([2, 2, 2]);
  }, LONG_TEST_MS);

  it("printing when the user reports a jam: nothing past the answer prints", async () => {
    const payees = SHEETS.jam;
    const before = savedJobs();
    await pickSheet("jam");
    work.cups.printSlowly(true);
    try {
      await openPrintAll();
      await print();
      await queueSays("printing", 20_000);
      await until("two cheques out", () => onPaper(before, payees), (counts) => counts[1] === 1);
      await press(batchEn.printDialog.someFailed);
      await choose(inDialog("#pj-good"), "1");
      await press(batchEn.printDialog.savePartial);
      await waitInPage(dialogGone);
      const atTheAnswer = onPaper(before, payees);
      await queueEmpties();
      // The slow printer would put out a page a second: long enough for two more.
      await new Promise((resolve) => setTimeout(resolve, 2500));
      expect(onPaper(before, payees)).toEqual(atTheAnswer);
      expect(atTheAnswer.reduce((sum, count) => sum + count, 0)).toBeLessThan(payees.length);
      expect(statuses(payees)).toEqual(["printed", ...times(5, "draft")]);
    } finally {
      work.cups.printSlowly(false);
    }
  }, LONG_TEST_MS);
});

describe("a part on its way to the queue", () => {
  it("held while a second copy of the program starts on the same data: the second leaves it alone and the first's part completes", async () => {
    const payees = SHEETS.second;
    const before = savedJobs();
    await pickSheet("second");
    await openPrintAll();
    await printUntilHeld();
    const second = await launchDesktop({ env, sharedData: app().folder });
    try {
      await second.waitForStderr(READY, 60_000);
      // The second copy's look at the queue at start is over once it can report it.
      const report = await second.executeAsync<{ status: number }>(
        `const done = arguments[0];
         fetch("ipc://localhost/print_queue_report", { method: "POST", headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret }, body: "{}" })
           .then((r) => done({ status: r.status }), () => done({ status: -1 }));`,
      );
      expect(report.status).toBe(200);
      expect(work.cups.unfinishedJobs()).toHaveLength(1);
    } finally {
      await second.dispose();
    }
    await app().execute(`${HANDLE}.releaseDocument()`);
    await press(yesAll(3));
    await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 3);
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual([1, 1, 1]);
  }, LONG_TEST_MS);

  it("cancelled while a stopped server is making its job: the dialog leaves at once, and nothing prints once the server goes on", async () => {
    const payees = SHEETS.stopped;
    const before = savedJobs();
    const ended = work.cups.endedJobs().length;
    // The program writes its list of print jobs anew (a new file renamed over the old one) just before it
    // asks the server for the part's job: a new file says the request is on its way.
    const record = join(app().folder, "config", "com.tallyquill.app", "print-jobs.json");
    const recordFile = () => (existsSync(record) ? statSync(record).ino : null);
    const recordBefore = recordFile();
    await pickSheet("stopped");
    await openPrintAll();
    process.kill(work.cups.pid, "SIGSTOP");
    try {
      await print();
      await waitInPage(inDialog('[data-print-dialog="sending"]'));
      // The part's job is asked of a server that does not answer.
      await until("the part's job asked for", recordFile, (file) => file !== null && file !== recordBefore, 30_000);
      const cancel = inDialog("[data-print-cancel]");
      await waitInPage(cancel);
      await app().execute(`${cancel}.focus()`);
      const pressed = Date.now();
      await app().pressKeys(ENTER);
      await waitInPage(dialogGone, 10_000);
      expect(Date.now() - pressed).toBeLessThan(2000);
      await waitInPage(toastSays(printEn.cancelled));
    } finally {
      process.kill(work.cups.pid, "SIGCONT");
    }
    // The server makes the job it was asked for once it goes on (held, so it cannot print), and the
    // program cancels it there.
    await until("the job made and cancelled", () => work.cups.endedJobs().length, (count) => count === ended + 1, 30_000);
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual([0, 0, 0]);
    expect(statuses(payees).filter((status) => status === "printed")).toEqual([]);
  }, LONG_TEST_MS);

  it("cancelled after the first cheque was confirmed: one message, true to what is recorded", async () => {
    const payees = SHEETS.after;
    const before = savedJobs();
    // What earlier prints said has gone: every message read below is this print's.
    await waitInPage('document.querySelectorAll("[data-toast]").length === 0', 20_000);
    await pickSheet("after");
    await openPrintAll({ pause: true });
    await print();
    await waitInPage(inDialog('[data-print-dialog="check"]'));
    await app().execute(`${HANDLE}.holdBeforeDocument(0)`);
    await press(batchEn.printDialog.looksRight_other.replace("{{count}}", "2"));
    await waitInPage(`${HANDLE}.heldAt() === 0`);
    await keepToasts(app());
    await pressSelector(inDialog("[data-print-cancel]"));
    await app().execute(`${HANDLE}.releaseDocument()`);
    // The batch's message comes last, once the dialog has ended: anything the dialog said came before.
    await waitInPage(toastKept(batchEn.print.printed_one));
    await waitInPage(dialogGone);
    const said = await keptToasts(app());
    expect(said).toHaveLength(1);
    expect(said[0]).toContain(printEn.cancelledAfter_one);
    expect(said[0]).toContain(batchEn.print.viewHistory);
    expect(statuses(payees)).toEqual(["printed", "draft", "draft"]);
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual([1, 0, 0]);
  }, LONG_TEST_MS);
});

describe("the list of print jobs", () => {
  it("a folder or a link to itself: the program starts, says printing is off, and sends nothing; damaged: it starts, says so, and prints", async () => {
    const payees = SHEETS.record;
    const data = join(app().folder, "config", "com.tallyquill.app");
    const record = join(data, "print-jobs.json");
    const broken: [string, () => void][] = [
      ["a folder", () => mkdirSync(record)],
      ["a link to itself", () => symlinkSync(record, record)],
    ];
    for (const [what, make] of broken) {
      await runs.restartAfter(() => {
        rmSync(record, { recursive: true, force: true });
        make();
      });
      await waitInPage(toastSays(printEn.journal.unusableTitle));
      const before = savedJobs();
      await pickSheet("record");
      await openPrintAll();
      await print();
      await waitInPage(toastSays(printEn.errors.notRecorded));
      await waitInPage(dialogGone);
      expect(work.cups.unfinishedJobs(), what).toEqual([]);
      expect(savedJobs(), what).toEqual(before);
      expect(statuses(payees).filter((status) => status === "printed"), what).toEqual([]);
    }

    await runs.restartAfter(() => {
      rmSync(record, { recursive: true, force: true });
      writeFileSync(record, '{"jobs":[{"id":3,"released":tr');
    });
    await waitInPage(toastSays(printEn.journal.damagedTitle));
    expect(readdirSync(data).filter((name) => name.startsWith("print-jobs.damaged-"))).toHaveLength(1);
    const before = savedJobs();
    await pickSheet("record");
    await openPrintAll();
    await print();
    await press(yesAll(3));
    await until("the rows printed", () => statuses(payees), (list) => list.filter((status) => status === "printed").length === 3);
    await queueEmpties();
    expect(onPaper(before, payees)).toEqual([1, 1, 1]);
  }, LONG_TEST_MS);
});
