// The fill screen in the real program under Xvfb, end to end: a template stored in the database
// between two starts, a cheque typed by keyboard, printed through the print dialog onto the queue
// "Q" of a private CUPS server (scripts/test-cups), confirmed and recorded; saved as a PDF through
// the save-dialog seam, once with History refusing to record it; and a payee too long for its
// line, which prints nothing.
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import batchAr from "@/features/batch/i18n/ar.json";
import fillAr from "@/features/fill/i18n/ar.json";
import commonAr from "@/app/i18n/ar.json";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { storeTemplate } from "./support/storeTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";
import { until } from "./support/until";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TEMPLATE_ID = "tq-e2e-fill";

// English text fields throughout, so the cheque may follow the payee's language.
const template = withTemplateLanguage(
  sampleTemplate({
    id: TEMPLATE_ID,
    name: "TQ fill e2e",
    fields: [...sampleTemplate().fields, newField("amount_words", { id: "words", lang: "en", zones: [{ x: 20, y: 34, w: 140, h: 7 }] })],
  }),
  "en",
);

const work = privateCupsForFile("tallyquill-fill-", () => session);
let dialogAnswer = "";
let database = "";
let session: DesktopSession | null = null;

interface ChequeRow {
  status: string;
  payee: string;
  amount: number;
  cheque_date: string;
  language: string | null;
  printer_name: string | null;
  printed_at: string | null;
  output_path: string | null;
}

function cheques(): ChequeRow[] {
  const out = execFileSync(
    "sqlite3",
    ["-json", database, "SELECT status, payee, amount, cheque_date, language, printer_name, printed_at, output_path FROM cheques ORDER BY created_at"],
    { encoding: "utf8" },
  );
  return out.trim() === "" ? [] : (JSON.parse(out) as ChequeRow[]);
}

const savedJobs = () => work.cups.savedJobs();

const app = () => session as DesktopSession;

/** Waits until `expression` (script returning a value) is truthy in the page. */
function waitInPage<T>(expression: string, limitMs = 20_000): Promise<T> {
  return app().waitFor<T>(`return (${expression}) || null`, limitMs);
}

async function focus(selector: string): Promise<void> {
  await waitInPage(`document.querySelector(${JSON.stringify(selector)})`);
  await app().execute("const element = document.querySelector(arguments[0]); element.focus(); element.select?.();", selector);
}

/** Types into the focused field, replacing what is selected, one key at a time. */
async function type(text: string): Promise<void> {
  await app().pressKeys(...Array.from(text));
}

async function typeInto(selector: string, text: string): Promise<void> {
  await focus(selector);
  await type(text);
}

const ENTER = "\uE007";
const TAB = "\uE004";
const ESCAPE = "\uE00C";

/** Presses, by keyboard, the enabled button whose text is `label`. */
async function press(label: string): Promise<void> {
  const found = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} && !b.disabled)`;
  await waitInPage(found);
  await app().execute(`${found}.focus()`);
  await app().pressKeys(ENTER);
}

const previewText = () => app().execute<string>('return document.querySelector("[data-cheque-surface=preview]")?.innerText ?? ""');

async function openFill(): Promise<void> {
  await app().execute(`location.hash = "#/fill/${TEMPLATE_ID}"`);
  await waitInPage('document.querySelector("#fill-amount")');
}

/**
 * Puts a text into a field as one input event, the way a paste does: a text of hundreds of
 * characters typed key by key costs the driver seconds and shows nothing more.
 */
async function pasteInto(selector: string, text: string): Promise<void> {
  await focus(selector);
  await app().execute(
    `const field = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[1]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    selector,
    text,
  );
}

async function fillCheque(payee: string, amount: string, enterPayee: (selector: string, text: string) => Promise<void> = typeInto): Promise<void> {
  await enterPayee("#fill-payee", payee);
  await app().pressKeys(ESCAPE);
  await typeInto("#fill-amount", amount);
  // The date field reads day, month and year, in that order, whatever the system's locale.
  await focus("#fill-date");
  await app().execute('document.querySelector("#fill-date").select()');
  await app().pressKeys("0", "1", "/", "0", "3", "/", "2", "0", "9", "9", TAB);
  await waitInPage('document.querySelector("#fill-date").value === "01/03/2099"');
}

/** Ctrl+P as the keyboard sends it to the focused element. */
async function controlP(): Promise<void> {
  await app().execute(
    'document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "p", code: "KeyP", ctrlKey: true, bubbles: true, cancelable: true }))',
  );
}

/** Print (the button, or Ctrl+P), the dialog's own Print, then the job on Q. */
async function printOnQ(open: "button" | "shortcut" = "button"): Promise<string> {
  const before = new Set(savedJobs());
  if (open === "shortcut") {
    await controlP();
  } else {
    await app().execute('document.querySelector("[data-tour=print]").focus()');
    await app().pressKeys(ENTER);
  }
  const queues = await waitInPage<string>(
    '[...(document.querySelector("#pj-system-printer")?.options ?? [])].map((option) => option.value).filter((name) => name !== "").join("\\n")',
  ).then((names) => names.split("\n"));
  expect(queues).toContain("Q");
  await app().execute('document.querySelector("[data-print-primary]").focus()');
  await app().pressKeys(ENTER);
  const added = await until("a job on Q", () => savedJobs().filter((name) => !before.has(name)), (names) => names.length > 0, 30_000);
  return join(work.cups.jobs, added[0] as string);
}

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  const env = { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer };

  // The first start makes the database; the template goes in while the program is closed.
  const first = await launchDesktop({ env });
  await first.waitForStderr(READY);
  const folder = first.folder;
  database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
  await first.dispose({ keepFolder: true });
  await storeTemplate(database, template);
  session = await launchDesktop({ env, folder });
  await session.waitForStderr(READY);
}, 120_000);

describe("one cheque from the fill screen", () => {
  it("prints an English cheque on Q and records it as printed by the default profile", async () => {
    await openFill();
    await fillCheque("Nile Traders", "1250.5");
    const preview = await waitInPage<string>(`(() => { const text = document.querySelector("[data-cheque-surface=preview]")?.innerText ?? ""; return text.includes("1,250.50") ? text : ""; })()`);
    expect(preview).toContain("Nile Traders");
    expect(preview).toMatch(/One Thousand Two Hundred Fifty/i);
    expect(preview).toContain("01/03/2099");

    const job = await printOnQ("shortcut");
    expect(pdfPages(job)).toMatchObject({ pages: 1 });
    expect(pdfPages(job).widthMm).toBeCloseTo(210, 0);
    expect(pdfPages(job).heightMm).toBeCloseTo(297, 0);
    await press(batchEn.printDialog.yesOne);

    const [row] = await until("the printed row", cheques, (rows) => rows.some((r) => r.status === "printed"));
    expect(row).toMatchObject({ status: "printed", payee: "Nile Traders", amount: 1250.5, cheque_date: "2099-03-01", language: "en", printer_name: "Default", output_path: null });
    expect(row?.printed_at).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it("prints an Arabic payee's cheque in Arabic from the Arabic interface", async () => {
    await app().execute('document.querySelector("[role=radio]:has([lang=ar]):not([data-run-language] [role=radio])").focus()');
    await app().pressKeys(ENTER);
    await waitInPage('document.documentElement.lang === "ar"');
    await press(fillAr.newCheque);
    await fillCheque("شركة النيل", "300");
    // The preview ends each stretch of Arabic with a zero-width non-joiner (the cheque surface's own business).
    await waitInPage(`(document.querySelector("[data-cheque-surface=preview]")?.innerText ?? "").replace(/\u200c/g, "").includes("شركة النيل")`);
    await printOnQ();
    await press(batchAr.printDialog.yesOne);
    const rows = await until("the Arabic row", cheques, (all) => all.some((r) => r.payee === "شركة النيل" && r.status === "printed"));
    expect(rows.find((r) => r.payee === "شركة النيل")).toMatchObject({ amount: 300, cheque_date: "2099-03-01", language: "ar", printer_name: "Default" });
  });

  it("leaves no row after No and New cheque, and saves a PDF at the cheque's size as exported", async () => {
    await press(fillAr.newCheque);
    await fillCheque("TQ no row", "10");
    await printOnQ();
    await press(batchAr.printDialog.no);
    await until("the draft", cheques, (rows) => rows.some((r) => r.payee === "TQ no row" && r.status === "draft"));
    await press(fillAr.newCheque);
    await until("no row", cheques, (rows) => !rows.some((r) => r.payee === "TQ no row"));

    await fillCheque("TQ pdf", "20");
    const target = join(work.folder, "cheque.pdf");
    writeFileSync(dialogAnswer, target + "\n");
    await app().execute('document.querySelector("[data-tour=print]").focus()');
    await app().pressKeys(ENTER);
    await waitInPage('document.querySelector("#pj-printer")');
    await app().execute(
      `const select = document.querySelector("#pj-printer");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "__pdf__");
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await press(batchAr.printDialog.savePdf);
    await until("the PDF", () => existsSync(target), Boolean);
    const saved = pdfPages(target);
    expect(saved.pages).toBe(1);
    expect(saved.widthMm).toBeCloseTo(175, 0);
    expect(saved.heightMm).toBeCloseTo(80, 0);
    const rows = await until("the export row", cheques, (all) => all.some((r) => r.status === "exported_pdf"));
    expect(rows.find((r) => r.status === "exported_pdf")).toMatchObject({ payee: "TQ pdf", output_path: target });
  });

  it("says where a PDF was saved when History cannot record it, and why", async () => {
    // History refuses this one cheque, as a full or damaged database would.
    const refuse = (when: string) => `CREATE TRIGGER tq_e2e_refuse_${when} BEFORE ${when} ON cheques WHEN NEW.payee = 'TQ unrecorded' BEGIN SELECT RAISE(ABORT, 'TQ refused'); END`;
    execFileSync("sqlite3", [database, `${refuse("INSERT")}; ${refuse("UPDATE")};`]);
    try {
      await press(fillAr.newCheque);
      await fillCheque("TQ unrecorded", "40");
      const target = join(work.folder, "unrecorded.pdf");
      writeFileSync(dialogAnswer, target + "\n");
      await app().execute('[...document.querySelectorAll("[data-fill-screen] header button")].find((b) => b.textContent.includes("PDF")).focus()');
      await app().pressKeys(ENTER);
      const toast = await waitInPage<string>(`[...document.querySelectorAll("[data-toast-stack] *")].find((e) => e.textContent.startsWith(${JSON.stringify(commonAr.errors.pdfNotRecorded)}))?.textContent`);
      expect(existsSync(target)).toBe(true);
      expect(toast).toContain(`\u2068${target}\u2069`);
      // The reason in the user's language, not the database's own English.
      expect(toast).toContain(commonAr.errors.databaseFailed);
      expect(toast).not.toContain("TQ refused");
      expect(cheques().some((row) => row.payee === "TQ unrecorded")).toBe(false);
    } finally {
      execFileSync("sqlite3", [database, "DROP TRIGGER tq_e2e_refuse_INSERT; DROP TRIGGER tq_e2e_refuse_UPDATE;"]);
    }
  });

  it("blocks a payee too long for its line: no print, no PDF, no shortcut, no job and no row", async () => {
    await press(fillAr.newCheque);
    const before = { jobs: savedJobs().length, rows: cheques().length };
    await fillCheque("TQ " + "Very Long Payee Name Company ".repeat(8), "30", pasteInto);
    const banner = await waitInPage<string>('document.querySelector("[data-blocked]")?.innerText');
    expect(banner).toContain(template.fields.find((field) => field.type === "payee")?.label.ar);
    const disabled = await app().execute<boolean[]>(
      `const buttons = [...document.querySelectorAll("[data-fill-screen] header button")];
       return [buttons.find((b) => b.matches("[data-tour=print]")), buttons.find((b) => b.textContent.includes("PDF"))].map((b) => b.disabled);`,
    );
    expect(disabled).toEqual([true, true]);
    await focus("#fill-amount");
    await controlP();
    // Two frames later a dialog the shortcut had opened would be on screen.
    await app().executeAsync("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))");
    expect(await app().execute<boolean>('return document.querySelector("#pj-printer") === null')).toBe(true);
    expect(savedJobs().length).toBe(before.jobs);
    expect(cheques().length).toBe(before.rows);
  });
});
