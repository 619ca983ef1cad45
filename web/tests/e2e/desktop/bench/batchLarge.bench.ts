// Large batches in the desktop program under Xvfb: a 200,000-row CSV and a 50,000-row ODS as
// LibreOffice saves it from the open dialog to their review, and a 2,000-row batch printed in one part to the queue "Q" of a private CUPS server, with
// "all came out right" recorded. Each figure stands beside a bare one measured in the same run:
// - the CSV: the same text split by String.split in the same page;
// - the ODS: its content.xml's bytes decoded and parsed by the page's own DOMParser, nothing made
//   of its cells (the least any reader of the file does);
// - its memory: the web process's peak, once every row is fitted, against its size on the source
//   step, before the file;
// - the send: the program's own job (one job of several PDF documents) sent again to the same queue
//   with `lp` as one job of the same documents, the queue's own cost;
// - the print's memory: the web process's peak against its size on the review, before the print;
// - the record: the same UPDATE of the 2,000 cheques run by Python's sqlite3 on a copy of the file.
// TQ_BENCH_TRACE=<file> writes the print's memory samples there: milliseconds from the click, the
// web process's MB, and the jobs the queue holds; where in the send the peak comes.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, afterEach, beforeAll, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import { MAX_SHEET_ROWS } from "@/features/batch/sheets/readLimits";
import { libreOfficeStyleOds } from "@/features/batch/sheets/testdata/zipFiles";
import { storeTemplate } from "../support/storeTemplate";
import { until } from "../support/until";
import { launchDesktop, type DesktopSession } from "../support/webdriver";

const fixtures = fileURLToPath(new URL("../../../../../scripts/test-cups/", import.meta.url));
const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TEMPLATE_ID = "tq-e2e-bench-batch";
const MB = 1024 * 1024;
/** TQ_BATCH_LARGE=csv, =ods or =print runs that case alone. */
const only = process.env.TQ_BATCH_LARGE ?? "";

/** A CSV of `rows` cheques: payee, amount, date, and a memo column nothing maps. */
function csvText(rows: number): string {
  const lines = ["Payee,Amount,Date,Memo"];
  for (let i = 0; i < rows; i++) {
    lines.push(`E2E Payee ${i % 997},${(i % 5000) + 1}.50,${String((i % 28) + 1).padStart(2, "0")}/05/2099,Invoice ${i}`);
  }
  return lines.join("\n") + "\n";
}

let work = "";
let cups = "";
let jobs = "";
let openAnswer = "";
let env: Record<string, string> = {};
let session: DesktopSession | null = null;
const app = () => session as DesktopSession;

/** Every process below `root`, by parent links in /proc. */
function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const out: number[] = [];
  const walk = (pid: number) => {
    for (const [child, parent] of parents) if (parent === pid) (out.push(child), walk(child));
  };
  walk(root);
  return out;
}

/** The program's web process: its resident size now and its peak, in bytes. */
function webProcessMemory(): { rss: number; peak: number } {
  const pid = descendants(app().pid()).find((each) => {
    try {
      return readFileSync(`/proc/${each}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });
  if (pid === undefined) throw new Error("no web process below the program");
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(status)?.[1]) * 1024;
  return { rss: kb("VmRSS"), peak: kb("VmHWM") };
}

async function launchWithTemplate(): Promise<void> {
  session = await launchDesktop({ env });
  await session.waitForStderr(READY, 120_000);
  const folder = app().folder;
  await app().dispose({ keepFolder: true });
  await storeTemplate(join(folder, "config", "com.tallyquill.app", "tallyquill.db"), sampleTemplate({ id: TEMPLATE_ID, name: "E2E bench batch" }));
  session = await launchDesktop({ env, folder });
  await session.waitForStderr(READY, 120_000);
}

const databaseFile = () => join(app().folder, "config", "com.tallyquill.app", "tallyquill.db");

/** The batch screen's source step for the template, its file choice open. */
async function toSourceStep(): Promise<void> {
  await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
  const fileChoice = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith(${JSON.stringify(batchEn.source.file.title)}))`;
  await app().waitFor(`return ${fileChoice} || null`, 60_000);
  await app().execute(`${fileChoice}.click()`);
  await app().waitFor(`return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(batchEn.source.drop.browse)}) || null`);
}

/**
 * Picks `file` through the open dialog's seam and goes on to the review: milliseconds from the
 * click on "Choose file" to `rows` rows counted on the review and two frames painted after. The
 * page does the work from a timer and writes its figure to standard error: WebKit answers no
 * WebDriver call while the page's thread is busy.
 */
async function timeToReview(file: string, rows: number): Promise<number> {
  writeFileSync(openAnswer, file + "\n");
  const reviewPrefix = batchEn.mapping.review_other.split("{{count}}")[0]!;
  await app().execute(
    `const [browse, reviewPrefix, rows] = arguments;
     const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
     const button = (test) => [...document.querySelectorAll("button")].find((b) => !b.disabled && !b.closest("[inert]") && test(b.textContent.trim()));
     setTimeout(async () => {
       const started = performance.now();
       button((text) => text === browse).click();
       let review;
       while (!(review = button((text) => text.startsWith(reviewPrefix)))) await frame();
       review.click();
       const counted = () => document.querySelector("[data-testid=batch-review] tbody tr") &&
         document.body.innerText.replace(/[,٬]/g, "").includes(String(rows));
       while (!counted()) await frame();
       await frame();
       await frame();
       const ms = performance.now() - started;
       fetch("ipc://localhost/frontend_log", {
         method: "POST",
         headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
         body: JSON.stringify({ level: "info", message: "e2e bench review shown ms=" + ms.toFixed(1) }),
       });
     }, 0);`,
    batchEn.source.drop.browse,
    reviewPrefix,
    rows,
  );
  const figures = () => [...app().stderr().matchAll(/e2e bench review shown ms=([\d.]+)/g)].map((match) => Number(match[1]));
  const seen = figures().length;
  const deadline = Date.now() + 600_000;
  while (figures().length === seen) {
    if (Date.now() > deadline) throw new Error("the review did not show within 10 minutes");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return figures()[seen]!;
}

/**
 * Seconds from the review shown to every row fitted with the print fonts, when "Print all" is
 * enabled: a large batch is on screen first and fitted in slices meanwhile.
 */
async function secondsToFitted(): Promise<number> {
  const started = Date.now();
  await app().waitFor(`return [...document.querySelectorAll("button")].find((b) => !b.disabled && b.textContent.trim().startsWith("Print all")) || null`, 600_000);
  return (Date.now() - started) / 1000;
}

/** The same text split bare in the same page: lines, then fields. */
function bareSplit(rows: number): Promise<number> {
  return app().executeAsync<number>(
    `const [rows, answer] = arguments;
     const lines = ["Payee,Amount,Date,Memo"];
     for (let i = 0; i < rows; i++) lines.push("E2E Payee " + (i % 997) + "," + ((i % 5000) + 1) + ".50," + String((i % 28) + 1).padStart(2, "0") + "/05/2099,Invoice " + i);
     const text = lines.join("\\n") + "\\n";
     const started = performance.now();
     const cells = text.split("\\n").map((line) => line.split(","));
     answer(cells.length > rows ? performance.now() - started : -1);`,
    rows,
  );
}

/** The ODS's content.xml, inflated in Node, decoded and parsed whole by the page's DOMParser. */
async function bareParse(file: string): Promise<number> {
  const { unzipSync } = await import("fflate");
  const content = unzipSync(new Uint8Array(readFileSync(file)), { filter: (entry) => entry.name === "content.xml" })["content.xml"]!;
  const text = new TextDecoder().decode(content);
  return app().executeAsync<number>(
    `const [text, answer] = arguments;
     const started = performance.now();
     const doc = new DOMParser().parseFromString(text, "application/xml");
     answer(doc.getElementsByTagName("parsererror").length === 0 ? performance.now() - started : -1);`,
    text,
  );
}

const savedJobs = () => readdirSync(jobs).filter((name) => name.endsWith(".pdf"));
const pagesOf = (file: string) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync("pdfinfo", [file], { encoding: "utf8" }))?.[1]);
/** A saved job's documents as the program sent them (the queue keeps those of a job of several apart). */
const documentsOf = (name: string) => {
  const folder = join(jobs, name.replace(/\.pdf$/, ".documents"));
  if (!existsSync(folder)) return [join(jobs, name)];
  return readdirSync(folder)
    .sort((a, b) => a.localeCompare(b, "en", { numeric: true }))
    .map((file) => join(folder, file));
};

const LIVE = "[data-overlay-backdrop]:not([inert])";
const inDialog = (selector: string) => `document.querySelector(${JSON.stringify(`${LIVE} ${selector}`)})`;

function sqlite(file: string, query: string): string {
  return execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-batch-bench-"));
  // cupsd's filters run as "lp" and must pass through to the server's folder.
  chmodSync(work, 0o711);
  cups = join(work, "cups");
  const started = execFileSync(join(fixtures, "start.sh"), [cups], { encoding: "utf8" });
  const vars = Object.fromEntries(started.trim().split("\n").map((line) => line.split("=", 2) as [string, string]));
  jobs = vars.TQ_CUPS_JOBS ?? "";
  openAnswer = join(work, "open-answer.txt");
  writeFileSync(openAnswer, "");
  env = { CUPS_SERVER: vars.CUPS_SERVER ?? "", HOME: join(cups, "home"), TALLYQUILL_TEST_OPEN_DIALOG: openAnswer };
});

afterEach(async () => {
  await session?.dispose();
  session = null;
});

afterAll(() => {
  if (cups) execFileSync(join(fixtures, "stop.sh"), [cups], { stdio: "ignore" });
  if (work) rmSync(work, { recursive: true, force: true });
});

it.skipIf(only !== "" && only !== "csv")("reads a 200,000-row CSV to its review", async () => {
  const ROWS = 200_000;
  const file = join(work, "E2E payments 200k.csv");
  writeFileSync(file, csvText(ROWS));
  await launchWithTemplate();
  await toSourceStep();
  const before = webProcessMemory();
  // A batch reads the sheet's first 50,000 rows: the header and 49,999 cheques.
  const ms = await timeToReview(file, Math.min(ROWS, MAX_SHEET_ROWS - 1));
  const fitted = await secondsToFitted();
  const after = webProcessMemory();
  const bare = await bareSplit(ROWS);
  expect(bare).toBeGreaterThan(0);
  console.log(
    [
      `batch CSV: ${ROWS.toLocaleString("en")} rows (${(readFileSync(file).length / MB).toFixed(1)} MB; a batch reads the first 50,000) from the open dialog to the review, the desktop program under Xvfb`,
      `  to the review   ${(ms / 1000).toFixed(2)} s; bare split of the same text in the page ${(bare / 1000).toFixed(2)} s; ratio ${(ms / bare).toFixed(1)}   goal <= 5 s`,
      `  every row fitted ${fitted.toFixed(1)} s after the review, printing allowed from then (the rows are on screen meanwhile)`,
      `  web process     peak ${(after.peak / MB).toFixed(0)} MB; on the source step before ${(before.rss / MB).toFixed(0)} MB; ratio ${(after.peak / before.rss).toFixed(2)}   goal <= 1024 MB`,
    ].join("\n"),
  );
});

it.skipIf(only !== "" && only !== "ods")("reads a 50,000-row ODS as LibreOffice saves it to its review", async () => {
  const ROWS = 50_000;
  const file = join(work, "E2E payments 50k.ods");
  writeFileSync(file, await libreOfficeStyleOds(ROWS));
  await launchWithTemplate();
  await toSourceStep();
  const before = webProcessMemory();
  const ms = await timeToReview(file, ROWS - 1);
  const fitted = await secondsToFitted();
  const after = webProcessMemory();
  const bare = await bareParse(file);
  expect(bare).toBeGreaterThan(0);
  console.log(
    [
      `batch ODS: ${ROWS.toLocaleString("en")} rows × 8 columns as LibreOffice saves them (${(readFileSync(file).length / MB).toFixed(1)} MB, content.xml 61 MiB) from the open dialog to the review, the desktop program under Xvfb`,
      `  to the review   ${(ms / 1000).toFixed(2)} s; bare DOMParser of its content in the page ${(bare / 1000).toFixed(2)} s; ratio ${(ms / bare).toFixed(1)}   goal <= 5 s`,
      `  every row fitted ${fitted.toFixed(1)} s after the review, printing allowed from then (the rows are on screen meanwhile)`,
      `  web process     peak ${(after.peak / MB).toFixed(0)} MB; on the source step before ${(before.rss / MB).toFixed(0)} MB; ratio ${(after.peak / before.rss).toFixed(2)}   goal <= 1024 MB`,
    ].join("\n"),
  );
});

it.skipIf(only !== "" && only !== "print")("prints a 2,000-row batch to the private queue in one part and records all of it", async () => {
  const ROWS = 2_000;
  const file = join(work, "E2E payments 2k.csv");
  writeFileSync(file, csvText(ROWS));
  await launchWithTemplate();
  await toSourceStep();
  const source = webProcessMemory();
  await timeToReview(file, ROWS);
  const resting = webProcessMemory();

  // Print all, on the profile "Default" and the queue Q, without the pause after the first cheque.
  await app().execute(`[...document.querySelectorAll("button")].find((b) => !b.disabled && b.textContent.trim().startsWith("Print all")).click()`);
  await app().waitFor(`return ${inDialog("#pj-system-printer")}?.querySelector("option[value=Q]") || null`, 60_000);
  await app().execute(
    `const set = (select, value) => {
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
       select.dispatchEvent(new Event("change", { bubbles: true }));
     };
     set(${inDialog("#pj-system-printer")}, "Q");
     const pause = [...document.querySelectorAll("label")].find((l) => !l.closest("[inert]") && l.textContent.includes(arguments[0]))?.querySelector("input");
     if (pause?.checked) pause.click();`,
    batchEn.print.pause,
  );
  await app().waitFor(`return ${inDialog("[data-print-primary]:not(:disabled)")} || null`, 60_000);

  const jobsBefore = new Set(savedJobs());
  const pagesSent = () => savedJobs().filter((name) => !jobsBefore.has(name)).reduce((sum, name) => sum + pagesOf(join(jobs, name)), 0);
  let peak = 0;
  const trace: string[] = [];
  const traceStart = Date.now();
  const sampler = setInterval(() => {
    try {
      const rss = webProcessMemory().rss;
      peak = Math.max(peak, rss);
      if (process.env.TQ_BENCH_TRACE) trace.push(`${Date.now() - traceStart} ${(rss / MB).toFixed(0)} ${savedJobs().length - jobsBefore.size}`);
    } catch {
      // Between the program's processes: the next sample.
    }
  }, 100);
  const sendStarted = Date.now();
  await app().execute(`setTimeout(() => ${inDialog("[data-print-primary]:not(:disabled)")}.click(), 0)`);
  await until("2,000 pages on Q", pagesSent, (pages) => pages >= ROWS, 600_000);
  const sendMs = Date.now() - sendStarted;
  clearInterval(sampler);
  if (process.env.TQ_BENCH_TRACE) writeFileSync(process.env.TQ_BENCH_TRACE, `ms MB jobs-on-the-queue\n${trace.join("\n")}\n`);
  peak = Math.max(peak, webProcessMemory().peak);

  // "Yes, all 2,000 printed", timed in the page until the dialog has gone.
  const yesPrefix = batchEn.printDialog.yesAll_other.split("{{count}}")[0]!;
  await app().waitFor(`return [...document.querySelectorAll("button")].find((b) => !b.disabled && b.textContent.trim().startsWith(${JSON.stringify(yesPrefix)})) || null`, 120_000);
  const recordMs = await app().executeAsync<number>(
    `const [prefix, live, answer] = arguments;
     const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
     const yes = [...document.querySelectorAll("button")].find((b) => !b.disabled && b.textContent.trim().startsWith(prefix));
     const started = performance.now();
     yes.click();
     (async () => {
       while (document.querySelector(live)) await frame();
       answer(performance.now() - started);
     })();`,
    yesPrefix,
    LIVE,
  );
  expect(sqlite(databaseFile(), "SELECT COUNT(*) FROM cheques WHERE status = 'printed'")).toBe(String(ROWS));

  // The bare figures: the same documents through lp, each job as the program sent it; the same
  // UPDATE on a copy of the file.
  const ours = savedJobs().filter((name) => !jobsBefore.has(name));
  const documents = ours.map(documentsOf);
  const lpBefore = new Set(savedJobs());
  const lpStarted = Date.now();
  for (const job of documents) execFileSync("lp", ["-d", "Q", ...job], { env: { ...process.env, ...env }, stdio: "ignore" });
  await until("the same pages again through lp", () => savedJobs().filter((name) => !lpBefore.has(name)).length, (n) => n >= ours.length, 600_000);
  const lpMs = Date.now() - lpStarted;
  const copy = join(work, "bare.db");
  copyFileSync(databaseFile(), copy);
  sqlite(copy, "UPDATE cheques SET status = 'draft', printed_at = NULL");
  const bareRecord = Number(
    execFileSync(
      "python3",
      [
        "-c",
        "import sqlite3, sys, time\ncon = sqlite3.connect(sys.argv[1])\nids = [r[0] for r in con.execute('SELECT id FROM cheques')]\n" +
          "t = time.perf_counter()\nwith con:\n    con.execute(\"UPDATE cheques SET status = 'printed', printed_at = 'now', printer_name = 'Default' WHERE id IN (SELECT value FROM json_each(?))\", [__import__('json').dumps(ids)])\n" +
          "print((time.perf_counter() - t) * 1000)",
        copy,
      ],
      { encoding: "utf8" },
    ),
  );
  console.log(
    [
      `batch print: ${ROWS.toLocaleString("en")} rows in one part to the private queue Q, the desktop program under Xvfb`,
      `  send            ${(sendMs / 1000).toFixed(1)} s to the last page on the queue (${ours.length} job of ${documents.flat().length} documents); the same through lp ${(lpMs / 1000).toFixed(1)} s; ratio ${(sendMs / lpMs).toFixed(2)}   goal <= 20 s`,
      `  web process     peak ${(peak / MB).toFixed(0)} MB; on the review before the print ${(resting.rss / MB).toFixed(0)} MB (on the source step ${(source.rss / MB).toFixed(0)} MB); ratio ${(peak / resting.rss).toFixed(2)}   goal <= 600 MB`,
      `  "all came out right" recorded  ${recordMs.toFixed(0)} ms; the same UPDATE bare ${bareRecord.toFixed(0)} ms; ratio ${(recordMs / bareRecord).toFixed(1)}   goal <= 2,000 ms`,
    ].join("\n"),
  );
});
