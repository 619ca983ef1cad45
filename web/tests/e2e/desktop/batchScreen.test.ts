// A batch in the real program under Xvfb, end to end: an XLSX made here with its table at C4, picked
// through the open-dialog seam; saved as one PDF through the save-dialog seam; printed in two parts
// on the queue "Q" of a private CUPS server with a partial confirmation; the program killed; and
// the same batch picked up after a restart on the same data (from its file downloaded again too),
// each sheet row printed exactly once. A row whose amount cannot be read never reaches paper; a
// plan and a fill cheque left at the printer unanswered are warned of before they print again.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as XLSX from "@e965/xlsx";
import { beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import commonEn from "@/app/i18n/en.json";
import batchEn from "@/features/batch/i18n/en.json";
import printEn from "@/features/print/i18n/en.json";
import { ENTER, ESCAPE, LIVE, SPACE, buttonNamed, inDialog, pressButton, waitInPage as waitInPageOf } from "./support/pageButtons";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { programRuns } from "./support/programRuns";
import { until as untilRead } from "./support/until";

/** A test that kills the program and starts it again: two starts and a batch, on a machine that may be busy. */
const RESTART_TEST_MS = 240_000;
const TEMPLATE_ID = "tq-e2e-batch";
const template = sampleTemplate({ id: TEMPLATE_ID, name: "TQ batch e2e" });

/** The sheet's payees, one per row: Arabic and English, the fourth too long for its line. */
const PAYEES = Array.from({ length: 10 }, (_, i) => (i === 3 ? "TQ " + "Very Long Payee Name Company ".repeat(8) : i % 2 === 0 ? `TQ Payee ${i + 1}` : `شركة النيل ${i + 1}`));

/** Ten more sheets' payees, all of them fitting their line. */
const JUNE = Array.from({ length: 10 }, (_, i) => `TQ June ${i + 1}`);
const JULY = Array.from({ length: 10 }, (_, i) => `TQ July ${i + 1}`);

/** Four rows, the third's amount typed with a letter O for a zero: no amount can be read from it. */
const AMOUNTS_PAYEES = ["TQ Amount One", "TQ Amount Two", "TQ Amount Three", "TQ Amount Four"];

/** A title, two blank rows, then the table at C4 with an amount header no synonym knows. */
function writeWorkbook(file: string, payees: readonly string[] = PAYEES, month = "05", amounts: readonly (number | string)[] = payees.map((_, i) => (i + 1) * 100)): void {
  const rows: (string | number | null)[][] = [["Batch for the e2e test"], [], [], [null, null, "Payee", "Owed", "Date"]];
  payees.forEach((payee, i) => rows.push([null, null, payee, amounts[i] ?? null, `${String(i + 1).padStart(2, "0")}/${month}/2099`]));
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), "May");
  writeFileSync(file, XLSX.write(book, { type: "buffer", bookType: "xlsx" }) as Buffer);
}

const work = privateCupsForFile("tallyquill-batch-", () => runs.current());
let openAnswer = "";
let saveAnswer = "";
let sheetFile = "";
let juneFile = "";
let juneCopy = "";
let julyFile = "";
let amountsFile = "";
let database = "";
let env: Record<string, string> = {};
const runs = programRuns(() => env);

interface ChequeRow {
  id: string;
  batch_id: string | null;
  status: string;
  payee: string;
  printer_name: string | null;
  output_path: string | null;
}

function cheques(): ChequeRow[] {
  const out = execFileSync("sqlite3", ["-json", database, "SELECT id, batch_id, status, payee, printer_name, output_path FROM cheques ORDER BY created_at"], {
    encoding: "utf8",
  });
  return out.trim() === "" ? [] : (JSON.parse(out) as ChequeRow[]);
}

/** The statuses of the sheet row's cheques (1-based), in the order they were made. */
const statusesOf = (rows: readonly ChequeRow[], sheetRow: number, payees: readonly string[] = PAYEES) =>
  rows.filter((row) => row.payee === payees[sheetRow - 1]).map((row) => row.status);

const sql = (query: string) => execFileSync("sqlite3", [database, query], { encoding: "utf8" }).trim();

const savedJobs = () => work.cups.savedJobs();

// The batch's reads wait longer: a whole part prints between two of them.
const until = <T>(what: string, read: () => T, done: (value: T) => boolean, limitMs = 30_000) => untilRead(what, read, done, limitMs);

/** Waits for the next new job on Q and answers its page count. */
async function nextJob(before: ReadonlySet<string>): Promise<number> {
  const added = await until("a job on Q", () => savedJobs().filter((name) => !before.has(name)), (names) => names.length > 0, 60_000);
  return pdfPages(join(work.cups.jobs, added[0] as string)).pages;
}

const app = runs.app;
const launch = runs.launch;

function waitInPage<T>(expression: string, limitMs = 30_000): Promise<T> {
  return waitInPageOf<T>(app(), expression, limitMs);
}

async function press(label: string, prefix = false): Promise<void> {
  await pressButton(app(), label, { prefix });
}

/**
 * Chooses a native select's option by typing the first letter of its label, as a keyboard user
 * does, again until it is the one chosen: one change per key, where arrowing through the options
 * would hand each option on the way to this select.
 */
async function chooseByKeyboard(selector: string, label: string): Promise<void> {
  const select = `[...document.querySelectorAll(${JSON.stringify(selector)})].find((s) => !s.closest("[inert]"))`;
  await waitInPage(select);
  await app().execute(`${select}.focus()`);
  for (let presses = 0; (await app().execute<string>(`return ${select}.selectedOptions[0]?.textContent ?? ""`)) !== label; presses++) {
    if (presses > 10) throw new Error(`${selector}: no option ${label}`);
    await app().pressKeys(label[0] as string);
  }
}

/** The batch screen for the template, at its source step. */
async function batchSourceStep(): Promise<void> {
  await app().execute(`location.hash = "#/batch?template=${TEMPLATE_ID}"`);
  // The batch screen keeps its step for the page's life: back to the source step by the stepper.
  const step = await waitInPage<string>(
    'document.querySelector("[data-testid=batch-source]") ? "source" : document.querySelector("[data-testid=batch-review], [data-testid=batch-mapping], [data-testid=batch-plan]") ? "later" : ""',
  );
  if (step === "later") {
    const source = `document.querySelector('[aria-label="1. ${batchEn.screen.steps.source}"]')`;
    await waitInPage(source);
    await app().execute(`${source}.focus()`);
    await app().pressKeys(ENTER);
    await waitInPage('document.querySelector("[data-testid=batch-source]")');
  }
}

/** The batch screen for the template, the XLSX picked through the open dialog, up to the review. */
async function pickSheet(file = sheetFile, rowCount = 10): Promise<void> {
  await batchSourceStep();
  await press(batchEn.source.file.title, true);
  writeFileSync(openAnswer, file + "\n");
  await press(batchEn.source.drop.browse);
  const found = await waitInPage<string>('document.querySelector("[data-testid=batch-table-found]")?.textContent');
  expect(found).toBe(`Table found at \u2066C4:E${4 + rowCount}\u2069 · \u2068${rowCount.toLocaleString("en-US")}\u2069 rows`);
  const amountColumn = "#batch-column-D";
  // The columns can be chosen once the program has mapped them (its guess and the remembered ones).
  await waitInPage(`document.querySelector(${JSON.stringify(amountColumn)})?.disabled === false`);
  const amountLabel = await app().execute<string>(
    `return [...document.querySelector(arguments[0]).options].find((o) => o.value === "amount")?.textContent ?? "";`,
    amountColumn,
  );
  if ((await app().execute<string>(`return document.querySelector(arguments[0]).value`, amountColumn)) !== "amount") {
    await chooseByKeyboard(amountColumn, amountLabel);
  }
  await press(batchEn.mapping.review_other.replace("{{count}}", String(rowCount)));
  await waitInPage(`document.querySelectorAll("[data-testid=batch-review] tbody tr").length === ${rowCount}`);
}

/** Opens Print all and chooses the printer profile or the PDF, and whether to pause. */
async function openPrintAll(): Promise<void> {
  await press("Print all", true);
  await printDialogReady();
}

/** The open print dialog on the default profile, its system printers listed. */
async function printDialogReady(): Promise<void> {
  await waitInPage(inDialog("#pj-printer"));
  await choosePrinter("Default");
  const queues = await waitInPage<string>(`[...(${inDialog("#pj-system-printer")}?.options ?? [])].map((o) => o.value).join(" ")`).catch(explainDialog);
  expect(queues.split(" ")).toContain("Q");
}

/** Fails with what the print dialog showed, for a wait on it that ran out. */
async function explainDialog(error: unknown): Promise<never> {
  const dialog = await app().execute<string>(
    `const s = ${inDialog("#pj-system-printer")}; return (${inDialog("[role=dialog]")}?.innerText ?? "no open dialog") + " | system printer: " + (s ? s.value + " of " + s.options.length : "none");`,
  );
  throw new Error(`${String(error)}\n${dialog}\n${app().stderr().slice(-2000)}`);
}

/** The print dialog's own Print (or Print anyway) once it can be pressed. */
async function pressPrimary(): Promise<void> {
  const primary = inDialog("[data-print-primary]:not(:disabled)");
  await waitInPage(primary).catch(explainDialog);
  await waitInPage(`(${primary}.focus(), document.activeElement === ${primary})`);
  await app().pressKeys(ENTER);
}

/** The print dialog's printer: a profile's name, or the PDF choice. */
async function choosePrinter(value: string): Promise<void> {
  await app().execute(
    `const select = ${inDialog("#pj-printer")};
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    value,
  );
}

async function setPause(on: boolean): Promise<void> {
  const label = batchEn.print.pause;
  const box = `[...document.querySelectorAll("label")].find((l) => !l.closest("[inert]") && l.textContent.includes(${JSON.stringify(label)}))?.querySelector("input")`;
  await waitInPage(box);
  if ((await app().execute<boolean>(`return ${box}.checked`)) === on) return;
  await app().execute(`${box}.focus()`);
  await app().pressKeys(SPACE);
  await waitInPage(`${box}.checked === ${on}`);
}

beforeAll(async () => {
  openAnswer = work.emptyFile("open-answer.txt");
  saveAnswer = work.emptyFile("save-answer.txt");
  sheetFile = join(work.folder, "May payments.xlsx");
  writeWorkbook(sheetFile);
  juneFile = join(work.folder, "June payments.xlsx");
  writeWorkbook(juneFile, JUNE, "06");
  // The same attachment downloaded again, saved beside the first.
  juneCopy = join(work.folder, "June payments (1).xlsx");
  copyFileSync(juneFile, juneCopy);
  amountsFile = join(work.folder, "Amounts.xlsx");
  writeWorkbook(amountsFile, AMOUNTS_PAYEES, "08", [100, 200, "12O0", 400]);
  julyFile = join(work.folder, "July payments.xlsx");
  writeWorkbook(julyFile, JULY, "07");
  env = {
    ...work.cups.env,
    TALLYQUILL_TEST_OPEN_DIALOG: openAnswer,
    TALLYQUILL_TEST_SAVE_DIALOG: saveAnswer,
  };

  await runs.startWith(template);
  database = runs.database();
}, 180_000);

describe("a batch from a spreadsheet", () => {
  it("saves the printable rows as one PDF at the cheque's size and records them exported", async () => {
    await pickSheet();
    await openPrintAll();
    const target = join(work.folder, "batch.pdf");
    writeFileSync(saveAnswer, target + "\n");
    await choosePrinter("__pdf__");
    // What the screen showed when the save was asked for, to tell a wrong count from a wrong file,
    // and whether the fonts its widths were measured with were in.
    const shown = await app().execute<string>(
      `return (${inDialog("[role=dialog] h2")}?.textContent ?? "") + " | row 4: " + (document.querySelector("[data-testid=batch-review] tbody tr:nth-child(4)")?.textContent ?? "") + " | fonts: " + document.fonts.status + ", " + [...document.fonts].filter((f) => f.status === "loaded").length + " faces loaded"`,
    );
    await press(batchEn.printDialog.savePdf);
    await until("the PDF", () => existsSync(target), Boolean);
    const saved = pdfPages(target);
    expect(saved.pages, shown).toBe(9);
    expect(saved.widthMm).toBeCloseTo(175, 0);
    expect(saved.heightMm).toBeCloseTo(80, 0);
    const rows = await until("the exported rows", cheques, (all) => all.filter((row) => row.status === "exported_pdf").length === 9);
    expect(rows.every((row) => row.output_path === target)).toBe(true);
    expect(statusesOf(rows, 4)).toEqual([]);
    expect(savedJobs()).toEqual([]);
    // The rows are stored before the export returns: the dialog, still busy, closes after them.
    // Nobody can reach "Print all" behind it before then.
    await waitInPage(`!document.querySelector(${JSON.stringify(LIVE)})`);
  });

  it("prints the first cheque alone, then the rest, and records only the cheques that came out right", async () => {
    await openPrintAll();
    await setPause(true);
    let before = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(before)).toBe(1);
    await waitInPage(buttonNamed("Looks right", true));
    // The first cheque is a new draft beside its export until it is confirmed.
    expect(statusesOf(cheques(), 1)).toEqual(["exported_pdf", "draft"]);

    before = new Set(savedJobs());
    await press("Looks right", true);
    // Jobs read before rows: a job seen with row 1 not yet printed means it was sent first.
    const seen = await until(
      "the second job or row 1 printed",
      () => ({ job: savedJobs().some((name) => !before.has(name)), printed: statusesOf(cheques(), 1).includes("printed") }),
      (state) => state.job || state.printed,
      60_000,
    );
    expect(seen.printed).toBe(true);
    expect(await nextJob(before)).toBe(8);

    await press(batchEn.printDialog.someFailed);
    await chooseByKeyboard("#pj-good", "7 / 10 · 07/05/2099 · 700.00");
    await press(batchEn.printDialog.savePartial);
    const rows = await until("rows 1-3 and 5-7 printed", cheques, (all) => all.filter((row) => row.status === "printed").length === 6);
    for (const sheetRow of [1, 2, 3, 5, 6, 7]) {
      expect(rows.filter((row) => row.payee === PAYEES[sheetRow - 1] && row.status === "printed").map((row) => row.printer_name), `row ${sheetRow}`).toEqual(["Default"]);
    }
    for (const sheetRow of [8, 9, 10]) expect(statusesOf(rows, sheetRow), `row ${sheetRow}`).toEqual(["exported_pdf", "draft"]);
  });

  it("after the partial confirmation, Print all names as many cheques as its dialog prints, the blocked row not among them", async () => {
    const three = batchEn.review.printAll_other.replace("{{count}}", "3");
    const shown = await waitInPage<string>(`(() => { const text = ${buttonNamed("Print all", true)}?.textContent.trim(); return text === ${JSON.stringify(three)} ? text : null; })()`).catch(
      async (error: unknown) => {
        throw new Error(`${String(error)}: the button reads ${await app().execute<string>(`return ${buttonNamed("Print all", true)}?.textContent ?? "nothing"`)}`);
      },
    );
    expect(shown).toBe(three);
    await openPrintAll();
    expect(await app().execute<string>(`return ${inDialog("[data-print-summary]")}.textContent`)).toBe(printEn.summary_other.replace("{{count}}", "3"));
    await press(commonEn.actions.cancel);
    await waitInPage(`!document.querySelector(${JSON.stringify(LIVE)})`);
  });

  it("after kill -9 and a restart, picks up the one batch with its printed rows and prints the rest once", async () => {
    // The answer stores rows 1-3 and 5-7 printed, then makes rows 8-10 ready to print again. A kill
    // between the two leaves those three at the printer for the review to ask about, which is
    // not this test's case: the kill comes once the page has stored both.
    await until("rows 8-10 ready again", () => sql("SELECT COUNT(*) FROM cheques WHERE status = 'draft' AND sent_at IS NULL"), (count) => count === "3");
    expect(cheques().filter((row) => row.status === "draft")).toHaveLength(3);
    process.kill(app().pid(), "SIGKILL");
    await app().exitCode();
    await app().dispose({ keepFolder: true });
    expect(execFileSync("sqlite3", [database, "PRAGMA integrity_check"], { encoding: "utf8" }).trim()).toBe("ok");
    await launch(app().folder);
    // The drafts of rows 8-10, answered as not printed, are not worth keeping past the page that wrote them.
    expect(cheques().filter((row) => row.status === "draft")).toEqual([]);

    await pickSheet();
    const statuses = await waitInPage<string[]>(
      `(() => { const cells = [...document.querySelectorAll("[data-testid=batch-review] tbody td[data-col=status]")].map((cell) => cell.textContent);
         return cells.filter((text) => text === ${JSON.stringify(batchEn.review.status.printed)}).length === 6 ? cells : null; })()`,
    );
    expect(statuses.flatMap((text, i) => (text === batchEn.review.status.printed ? [i + 1] : []))).toEqual([1, 2, 3, 5, 6, 7]);

    await openPrintAll();
    await setPause(false);
    const before = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(before)).toBe(3);
    await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "3"));

    const rows = await until("rows 8-10 printed", cheques, (all) => all.filter((row) => row.status === "printed").length === 9);
    for (const sheetRow of [1, 2, 3, 5, 6, 7, 8, 9, 10]) {
      expect(rows.filter((row) => row.payee === PAYEES[sheetRow - 1] && row.status === "printed"), `row ${sheetRow}`).toHaveLength(1);
    }
    expect(statusesOf(rows, 4)).toEqual([]);
    expect(rows.filter((row) => row.status === "draft")).toEqual([]);
    expect(new Set(rows.map((row) => row.batch_id)).size).toBe(1);
    expect(execFileSync("sqlite3", [database, "SELECT COUNT(*) FROM batches"], { encoding: "utf8" }).trim()).toBe("1");
    const pages = savedJobs().reduce((sum, name) => sum + pdfPages(join(work.cups.jobs, name)).pages, 0);
    expect(pages).toBe(12);
  }, RESTART_TEST_MS);

  it("leaves a row without a readable amount off paper, names it with the reason, and shows its cell as written", async () => {
    await pickSheet(amountsFile, 4);
    const third = `document.querySelector('[data-testid=batch-review] tbody tr[aria-rowindex="4"]')`;
    expect(await app().execute<string>(`return ${third}.querySelector("[data-unread-amount]")?.textContent ?? ""`)).toBe("12O0");
    expect(await app().execute<string>(`return ${third}.querySelector("td[data-col=status]").textContent`)).toBe(batchEn.review.warnings.amountUnread);

    await openPrintAll();
    await setPause(false);
    const warnings = await waitInPage<string>(`${inDialog("[data-print-warnings]")}?.textContent`);
    expect(warnings).toContain("Left out — no amount above zero: cheque \u20663 / 4\u2069.");
    expect(await app().execute<string>(`return ${inDialog("[data-print-summary]")}.textContent`)).toContain("3");
    const before = new Set(savedJobs());
    await pressPrimary();
    const added = await until("the job on Q", () => savedJobs().filter((name) => !before.has(name)), (names) => names.length > 0, 60_000);
    const job = join(work.cups.jobs, added[0]!);
    expect(pdfPages(job).pages).toBe(3);
    // What reached paper, read back from the job: rows 1, 2 and 4, never row 3.
    const printed = execFileSync("pdftotext", [job, "-"], { encoding: "utf8" });
    expect(AMOUNTS_PAYEES.map((payee) => printed.includes(payee))).toEqual([true, true, false, true]);
    await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "3"));

    // Their drafts are there from the moment the part was prepared: the answer is recorded after.
    const rows = await until(
      "rows 1, 2 and 4 printed",
      () => cheques().filter((row) => AMOUNTS_PAYEES.includes(row.payee)),
      (all) => all.length === 3 && all.every((row) => row.status === "printed"),
    );
    expect(rows.map((row) => [row.payee, row.status]).sort()).toEqual([0, 1, 3].map((i) => [AMOUNTS_PAYEES[i], "printed"]).sort());
    expect(await app().execute<string>(`return ${third}.querySelector("[data-unread-amount]")?.textContent ?? ""`)).toBe("12O0");
  });
});

/** The review's status cells, once `done` holds for them. */
function reviewStatuses(done: string, rows = 10): Promise<string[]> {
  return waitInPage<string[]>(
    `(() => { const cells = [...document.querySelectorAll("[data-testid=batch-review] tbody td[data-col=status]")].map((cell) => cell.textContent);
       return cells.length === ${rows} && (${done}) ? cells : null; })()`,
  );
}

/** A plan of four monthly cheques of 2,500 from today, typed on the plan step, up to the review. */
async function typePlan(): Promise<void> {
  await batchSourceStep();
  await press(batchEn.source.plan.title, true);
  await waitInPage('document.querySelector("#plan-A-count")');
  await app().execute('const field = document.querySelector("#plan-A-count"); field.focus(); field.select();');
  await app().pressKeys(..."4", ENTER);
  await app().execute('document.querySelector("#plan-A-amount").focus()');
  await app().pressKeys(..."2500");
  await press(batchEn.generator.create_other.replace("{{count}}", "4"));
  await waitInPage('document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 4');
}

/** The fill screen with a payee and an amount typed, today's date as it comes. */
async function fillCheque(payee: string, amount: string): Promise<void> {
  await app().execute(`location.hash = "#/fill/${TEMPLATE_ID}"`);
  await waitInPage('document.querySelector("#fill-amount")');
  await app().execute('const field = document.querySelector("#fill-payee"); field.focus();');
  await app().pressKeys(...payee);
  await app().pressKeys(ESCAPE);
  await app().execute('const field = document.querySelector("#fill-amount"); field.focus();');
  await app().pressKeys(...amount);
}

/** Opens the fill screen's print dialog (its Print waits for the system printers by itself). */
async function openFillPrint(): Promise<void> {
  await app().execute('document.querySelector("[data-tour=print]").focus()');
  await app().pressKeys(ENTER);
  await waitInPage(inDialog("#pj-printer"));
}

async function killAndRestart(): Promise<void> {
  process.kill(app().pid(), "SIGKILL");
  await app().exitCode();
  await app().dispose({ keepFolder: true });
  await launch(app().folder);
}

/** The cheques whose payee is one of `payees`. */
const chequesOf = (payees: readonly string[]) => cheques().filter((row) => payees.includes(row.payee));

/** How many pages of the jobs saved since `before` there are. */
const pagesSince = (before: ReadonlySet<string>) =>
  savedJobs()
    .filter((name) => !before.has(name))
    .reduce((sum, name) => sum + pdfPages(join(work.cups.jobs, name)).pages, 0);

describe("a batch after the program was killed", () => {
  const printed = JSON.stringify(batchEn.review.status.printed);
  const sent = JSON.stringify(batchEn.review.status.sent);

  it("comes back as its one batch with the rows sent and never answered for marked, asks about them, and prints none twice", async () => {
    const before = new Set(savedJobs());
    await pickSheet(juneFile);
    await openPrintAll();
    await setPause(true);
    let last = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(last)).toBe(1);
    last = new Set(savedJobs());
    await press("Looks right", true);
    expect(await nextJob(last)).toBe(9);
    await waitInPage(buttonNamed(batchEn.printDialog.someFailed));
    // The rest came out of the printer; the program dies before anyone answers.
    await killAndRestart();
    expect(chequesOf(JUNE).filter((row) => row.status === "draft")).toHaveLength(9);

    // The sheet comes back as the attachment downloaded again: the same batch all the same.
    await pickSheet(juneCopy);
    const statuses = await reviewStatuses(`cells[0] === ${printed} && cells.slice(1).every((text) => text === ${sent})`);
    expect(statuses).toHaveLength(10);
    expect(await app().execute<string>('return document.querySelector("[data-sent-question]")?.dataset.sentQuestion ?? ""')).toBe("9");
    expect(await app().execute<boolean>('return [...document.querySelectorAll("button")].find((b) => b.textContent.startsWith("Print all"))?.disabled ?? null')).toBe(true);

    await press(batchEn.review.sent.all_other.replace("{{count}}", "9"));
    await reviewStatuses(`cells.every((text) => text === ${printed})`);
    const rows = chequesOf(JUNE);
    expect(rows.map((row) => row.status)).toEqual(Array(10).fill("printed"));
    expect(new Set(rows.map((row) => row.batch_id)).size).toBe(1);
    expect(new Set(rows.map((row) => row.printer_name))).toEqual(new Set(["Default"]));
    expect(sql("SELECT COUNT(*) FROM batches WHERE source_name = 'June payments.xlsx'")).toBe("1");
    expect(pagesSince(before)).toBe(10);
  }, RESTART_TEST_MS);

  it("with a plan and a fill cheque at the printer unanswered: the next start warns of each before it prints again, and the batch resumes after its confirmed part", async () => {
    const before = new Set(savedJobs());
    await pickSheet(julyFile);
    for (const n of [1, 2, 3]) {
      const box = `document.querySelector('[data-testid=batch-review] tbody tr[aria-rowindex="${n + 1}"] input[type=checkbox]')`;
      await waitInPage(box);
      await app().execute(`${box}.focus()`);
      await app().pressKeys(SPACE);
    }
    await press("Print selected (3)");
    await waitInPage(inDialog("#pj-printer"));
    await choosePrinter("Default");
    await setPause(false);
    let last = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(last)).toBe(3);
    await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "3"));
    await until("rows 1-3 printed", () => chequesOf(JULY).filter((row) => row.status === "printed").length, (n) => n === 3);

    // A plan of four sent in one part; "Did the 4 cheques print correctly?" is never answered: the
    // program dies before anyone does (below), with the fill screen's question open in front.
    await typePlan();
    await openPrintAll();
    await setPause(false);
    last = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(last)).toBe(4);
    await waitInPage(buttonNamed(batchEn.printDialog.yesAll_other.replace("{{count}}", "4")));

    // One cheque on the fill screen, at the printer, waiting for its answer when the program dies.
    await fillCheque("TQ Fill cheque", "75");
    last = new Set(savedJobs());
    await openFillPrint();
    await pressPrimary();
    expect(await nextJob(last)).toBe(1);
    await waitInPage(buttonNamed(batchEn.printDialog.yesOne));
    expect(sql("SELECT COUNT(*) FROM cheques WHERE status = 'draft' AND batch_id IS NULL")).toBe("1");
    await killAndRestart();
    // Every cheque that went to the printer unanswered is still known, as sent: it may be on paper.
    expect(sql("SELECT COUNT(*) FROM cheques WHERE status = 'draft' AND sent_at IS NOT NULL")).toBe("5");
    expect(sql("SELECT COUNT(*) FROM cheques WHERE status = 'draft' AND sent_at IS NULL")).toBe("0");

    // The same cheque typed again says so, and its print asks for the user's word before it sends.
    await fillCheque("TQ Fill cheque", "75");
    const fillWarnings = await waitInPage<string>('document.querySelector("[data-fill-warnings]")?.textContent.includes("never confirmed") && document.querySelector("[data-fill-warnings]").textContent');
    expect(fillWarnings).toMatch(/was sent to a printer on \u2066\d\d\/\d\d\/\d{4}\u2069 and never confirmed/);
    // (How the box holds the print back is shown on the plan below, with the printers listed.)
    await openFillPrint();
    await waitInPage(inDialog("[data-print-again=asked]"));
    expect(await app().execute<string>(`return ${inDialog("[data-print-again]")}.textContent`)).toBe(batchEn.printDialog.printAgain_one);
    await press(commonEn.actions.cancel);
    await waitInPage(`!document.querySelector(${JSON.stringify(LIVE)})`);

    // The plan typed again: every row warned, and its pages do not go out on one press.
    await typePlan();
    // Danger first: the cheque sent before, then what else the row lacks (a plan names no payee).
    await reviewStatuses(`cells.every((text) => text.startsWith(${JSON.stringify(batchEn.review.warnings.duplicateSent)}))`, 4);
    await openPrintAll();
    await setPause(false);
    last = new Set(savedJobs());
    await waitInPage(inDialog("[data-print-again=asked]"));
    expect(await app().execute<boolean>(`return ${inDialog("[data-print-primary]")}.disabled`)).toBe(true);
    const warnings = await app().execute<string>(`return ${inDialog("[data-print-warnings]")}.textContent`);
    expect(warnings).toContain(`\u20661 / 4\u2069 — ${batchEn.review.warnings.duplicateSent}`);
    const box = inDialog("[data-print-again] input[type=checkbox]");
    await app().execute(`${box}.focus()`);
    await app().pressKeys(SPACE);
    await waitInPage(inDialog("[data-print-again=confirmed]"));
    await waitInPage(inDialog("[data-print-primary]:not(:disabled)"));
    await press(commonEn.actions.cancel);
    await waitInPage(`!document.querySelector(${JSON.stringify(LIVE)})`);
    expect(savedJobs().filter((name) => !last.has(name))).toEqual([]);

    await pickSheet(julyFile);
    await reviewStatuses(`cells.slice(0, 3).every((text) => text === ${printed})`);
    await openPrintAll();
    await setPause(false);
    expect(await app().execute<string>(`return ${inDialog("#batch-start-from")}.value`)).toBe("4");
    last = new Set(savedJobs());
    await pressPrimary();
    expect(await nextJob(last)).toBe(7);
    await press(batchEn.printDialog.yesAll_other.replace("{{count}}", "7"));
    const rows = await until("July printed", () => chequesOf(JULY), (all) => all.filter((row) => row.status === "printed").length === 10);
    for (const payee of JULY) expect(rows.filter((row) => row.payee === payee), payee).toHaveLength(1);
    expect(new Set(rows.map((row) => row.batch_id)).size).toBe(1);
    expect(sql("SELECT COUNT(*) FROM batches WHERE source_name = 'July payments.xlsx'")).toBe("1");
    // 3 + the plan's 4 + the fill cheque + 7: the queue saw every cheque once.
    expect(pagesSince(before)).toBe(15);
  }, RESTART_TEST_MS);

  it("closing the window while the fill screen holds a draft answered as not printed leaves no draft behind", async () => {
    await fillCheque("TQ Closed window", "80");
    const last = new Set(savedJobs());
    await openFillPrint();
    await pressPrimary();
    expect(await nextJob(last)).toBe(1);
    await press(batchEn.printDialog.no);
    // The draft stays while the screen shows the cheque, ready for another try; no longer as sent.
    const drafts = "SELECT COUNT(*) FROM cheques WHERE status = 'draft' AND payee = 'TQ Closed window'";
    await until("the dialog closed", () => sql(`${drafts} AND sent_at IS NULL`), (n) => n === "1");
    app().requestUserClose();
    expect(await app().exitCode()).toBe(0);
    expect(sql(drafts)).toBe("0");
  });
});
