// A connection to the print server cut while the program cancels or lets go a part is no answer
// from the server, whatever libcups then reports: the program must neither record cheques as not
// printed while they may still print, nor say that nothing reached the paper while they are on it.
// The program reaches the private CUPS server through a proxy that cuts, on the test's word, every
// Cancel-Job before the server has it, or a Release-Job's answer after the server carried it out;
// the test's own CUPS tools talk to the server directly. Cheques are counted on the queue's paper and
// in the database, per payee: a paused queue answered "None printed" while cancels are cut, the same
// met by the next start after a kill, and a release whose answer is lost (at once, and 5 s later
// across a moment the page is busy).
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import printEn from "@/features/print/i18n/en.json";
import { batchPrinting, writeSheet } from "./support/batchPrinting";
import { startCupsProxy, type CupsProxy } from "./support/cupsProxy";
import { LIVE, inDialog } from "./support/pageButtons";
import { keepToasts, keptToasts, toastKept } from "./support/pageToasts";
import { privateCupsForFile } from "./support/privateCups";
import { programRuns } from "./support/programRuns";
import { until } from "./support/until";

const LONG_TEST_MS = 240_000;
const TEMPLATE_ID = "tq-e2e-print-cut";
const template = sampleTemplate({ id: TEMPLATE_ID, name: "TQ print cut connection e2e" });
// How long after the server answers again the paused queue goes on: what was not taken off it by
// then would print.
const QUEUE_PAUSED_AFTER_MEND_MS = 15_000;
// How long the page is kept busy around the moment a kept-back answer's connection is closed.
const PAGE_BUSY_MS = 5000;
// Where the page notes when it was busy: a name the program never uses.
const BUSY = "window.__tqTestBusy";

const names = (stem: string, count: number) => Array.from({ length: count }, (_, i) => `TQ ${stem} ${String(i + 1).padStart(2, "0")}`);
const SHEETS = {
  unconfirmed: names("Unconfirmed", 12),
  restarted: names("Restarted", 3),
  released: names("Released", 6),
  late: names("Late release", 6),
} as const;
type Sheet = keyof typeof SHEETS;

let proxy: CupsProxy | null = null;
const work = privateCupsForFile("tallyquill-print-cut-", () => runs.current(), { beforeRemove: () => proxy?.close() });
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
const { waitInPage, press, openPrintAll, print, queueSays, records, onPaper } = printing;
const pickSheet = (sheet: Sheet) => printing.pickSheet(files[sheet], SHEETS[sheet].length);
const savedJobs = () => new Set(work.cups.savedJobs());
const times = <T,>(count: number, each: T) => Array.from({ length: count }, () => each);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
const cut = (): CupsProxy => {
  if (!proxy) throw new Error("the proxy starts before the file's tests");
  return proxy;
};

const dialogGone = `!document.querySelector(${JSON.stringify(`${LIVE} [data-print-dialog]`)})`;
const asksAbout = (count: number) =>
  `${inDialog("[data-print-dialog]")}?.closest("[role=dialog]")?.textContent.includes(${JSON.stringify(batchEn.printDialog.confirmTitle_other.replace("{{count}}", String(count)))})`;
const yesAll = (count: number) => batchEn.printDialog.yesAll_other.replace("{{count}}", String(count));
const sentQuestion = 'document.querySelector("[data-sent-question]")';

/** Nothing waits at the queue any more: nothing more of what was sent can reach paper. */
const queueEmpties = () => until("the queue emptied", () => work.cups.unfinishedJobs(), (jobs) => jobs.length === 0, 30_000);

/** Requests of `operation` the proxy cut since `since`. */
const cutRequests = (operation: string, since: number) => cut().seen(since).filter((seen) => seen.operation === operation && seen.cut !== null);

/** Prints the rows again from the batch's review and says all came out: each is recorded printed. */
async function printAgainWhole(payees: readonly string[]): Promise<void> {
  await openPrintAll();
  await print();
  await press(yesAll(payees.length));
  await until("the rows recorded printed", () => records(payees), (list) => list.every((status) => status === "printed"));
  await queueEmpties();
}

beforeAll(async () => {
  openAnswer = work.emptyFile("open-answer.txt");
  for (const sheet of Object.keys(SHEETS) as Sheet[]) {
    files[sheet] = join(work.folder, `${sheet}.csv`);
    writeSheet(files[sheet], SHEETS[sheet]);
  }
  proxy = await startCupsProxy(join(work.folder, "cups-proxy.sock"), work.cups.env.CUPS_SERVER);
  env = { ...work.cups.env, CUPS_SERVER: proxy.socket, TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };
  await runs.startWith(template);
  database = runs.database();
}, 180_000);

afterEach(() => {
  // A test that failed half-way must not leave the next one cut off, or at a paused queue.
  proxy?.setMode({ kind: "mend" });
  work.cups.run("cupsenable", "Q");
});

describe("a cancel the server never had", () => {
  it("at a paused queue: None printed records nothing and is asked again; the program's own retry takes the part off once the server answers, and each cheque prints once in the end", async () => {
    const payees = SHEETS.unconfirmed;
    const before = savedJobs();
    await pickSheet("unconfirmed");
    await keepToasts(app());
    work.cups.run("cupsdisable", "Q");
    await openPrintAll();
    await print();
    await queueSays("paused");
    await waitInPage(asksAbout(12));

    cut().setMode({ kind: "cutCancel" });
    const answered = cut().mark();
    await press(batchEn.printDialog.none);
    await waitInPage(dialogGone);
    expect(cutRequests("Cancel-Job", answered).length).toBeGreaterThan(0);
    // Nothing recorded: the rows are still sent, and the batch asks about them again.
    expect(records(payees)).toEqual(times(12, "sent"));
    await waitInPage(toastKept(printEn.answer.silent));
    await waitInPage(sentQuestion);
    expect(work.cups.unfinishedJobs()).toHaveLength(1);

    cut().setMode({ kind: "mend" });
    const mended = Date.now();
    const mendedMark = cut().mark();
    await queueEmpties();
    // Taken off by the program itself: a cancel went through once the server could have it.
    expect(cut().seen(mendedMark).filter((seen) => seen.operation === "Cancel-Job" && seen.cut === null).length).toBeGreaterThan(0);
    expect(records(payees)).toEqual(times(12, "sent"));
    await sleep(mended + QUEUE_PAUSED_AFTER_MEND_MS - Date.now());
    work.cups.run("cupsenable", "Q");
    expect(work.cups.unfinishedJobs()).toEqual([]);
    expect(onPaper(before, payees)).toEqual(times(12, 0));

    // Asked again, None now stands: nothing is recorded printed, nothing is owed, and the rows print again.
    await press(batchEn.review.sent.none);
    await waitInPage(`!${sentQuestion}`);
    await waitInPage(toastKept(batchEn.review.sent.saved));
    expect(records(payees)).toEqual(times(12, "draft"));
    await printAgainWhole(payees);
    expect(onPaper(before, payees)).toEqual(times(12, 1));
    expect(records(payees)).toEqual(times(12, "printed"));
  }, LONG_TEST_MS);

  it("at the next start after a kill: the start cannot cancel, says so, and asks; None is refused once, then taken with a warning; the retry takes the part off once the server answers, and each cheque prints once", async () => {
    const payees = SHEETS.restarted;
    const before = savedJobs();
    await pickSheet("restarted");
    work.cups.run("cupsdisable", "Q");
    await openPrintAll();
    await print();
    await queueSays("paused");

    cut().setMode({ kind: "cutCancel" });
    const killed = cut().mark();
    await runs.killAndRestart();
    await until("the start's cancel cut", () => cutRequests("Cancel-Job", killed).length, (count) => count > 0, 30_000);
    expect(work.cups.unfinishedJobs()).toHaveLength(1);

    // The batch's question says the queue could not be told, not that the part was taken off it.
    await pickSheet("restarted");
    await waitInPage(sentQuestion);
    const reportLines = '[...document.querySelectorAll("[data-queue-report]")].map((line) => line.dataset.queueReport)';
    await waitInPage(`${reportLines}.some((report) => report !== "checking")`);
    expect(await app().execute<string[]>(`return ${reportLines}`)).toEqual(["unanswered"]);
    await keepToasts(app());
    const answered = cut().mark();
    await press(batchEn.review.sent.none);
    await waitInPage(toastKept(printEn.answer.silent));
    expect(cutRequests("Cancel-Job", answered).length).toBeGreaterThan(0);
    expect(records(payees)).toEqual(times(3, "sent"));
    await waitInPage(sentQuestion);
    expect(work.cups.unfinishedJobs()).toHaveLength(1);

    // Told, the user answers again while the cancel is still cut: the answer stands, nothing is
    // recorded printed, and the user is warned that the part may still print until it is taken off.
    await press(batchEn.review.sent.none);
    await waitInPage(`!${sentQuestion}`);
    await waitInPage(toastKept(printEn.answer.owed_other.replace("{{count}}", "3")));
    expect(records(payees)).toEqual(times(3, "draft"));
    expect(work.cups.unfinishedJobs()).toHaveLength(1);

    cut().setMode({ kind: "mend" });
    const mended = cut().mark();
    await queueEmpties();
    expect(cut().seen(mended).filter((seen) => seen.operation === "Cancel-Job" && seen.cut === null).length).toBeGreaterThan(0);
    work.cups.run("cupsenable", "Q");
    expect(onPaper(before, payees)).toEqual(times(3, 0));
    await printAgainWhole(payees);
    expect(onPaper(before, payees)).toEqual(times(3, 1));
    expect(records(payees)).toEqual(times(3, "printed"));
  }, LONG_TEST_MS);
});

describe("a release whose answer never came", () => {
  it.each([
    { when: "at once", sheet: "released" as const, delayMs: 0, busyPage: false },
    { when: "5 s later, the page busy across that moment", sheet: "late" as const, delayMs: 5000, busyPage: true },
  ])(
    "its connection closed $when: the whole part is asked about, never said to be off the paper, and recorded as printed as it is on paper",
    async ({ sheet, delayMs, busyPage }) => {
      const payees = SHEETS[sheet];
      const count = payees.length;
      const before = savedJobs();
      await pickSheet(sheet);
      await keepToasts(app());
      await openPrintAll();
      cut().setMode({ kind: "cutReleaseAnswer", delayMs });
      const sent = cut().mark();
      await print();
      const kept = await until(
        "the release's answer kept back",
        () => cut().seen(sent).find((seen) => seen.operation === "Release-Job" && seen.cut === "answer"),
        (seen) => seen !== undefined,
        60_000,
      );
      cut().setMode({ kind: "mend" });
      if (busyPage) {
        // The page's thread is taken from before the connection closes until after the program has
        // its conclusion: the page reads it, and answers, late.
        await app().execute(
          `setTimeout(() => {
             const from = Date.now();
             while (Date.now() < from + arguments[1]);
             ${BUSY} = { from, to: Date.now() };
           }, arguments[0])`,
          Math.max(0, kept!.closesAt! - PAGE_BUSY_MS / 2 - Date.now()),
          PAGE_BUSY_MS,
        );
      }
      const outcome = await waitInPage<string>(`${toastKept(printEn.nothingPrinted)} ? "said nothing reached the paper" : ${asksAbout(count)} ? "asked" : null`, 60_000);
      expect(outcome).toBe("asked");
      if (busyPage) {
        const busy = await app().execute<{ from: number; to: number }>(`return ${BUSY}`);
        expect(kept!.closedAt, "the page was busy when the connection closed").toBeGreaterThanOrEqual(busy.from);
        expect(kept!.closedAt, "the page was busy when the connection closed").toBeLessThanOrEqual(busy.to);
      }

      // Released, the queue prints it whole; the user says so.
      await work.cups.waitForNewJob(before);
      await queueEmpties();
      await press(yesAll(count));
      await until("the rows recorded printed", () => records(payees), (list) => list.every((status) => status === "printed"));
      expect((await keptToasts(app())).filter((text) => text.includes(printEn.nothingPrinted))).toEqual([]);
      expect(onPaper(before, payees)).toEqual(times(count, 1));
      expect(records(payees)).toEqual(times(count, "printed"));
    },
    LONG_TEST_MS,
  );
});
