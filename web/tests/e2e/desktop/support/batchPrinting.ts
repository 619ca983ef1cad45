// Printing a batch as a user does, for the tests that count cheques on the private queue's paper: a
// sheet picked from a CSV file, "Print all" on the default profile with the private queue listed,
// the part held between two documents through the print test handle, and what the queue printed and
// the database recorded, per payee.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import batchEn from "@/features/batch/i18n/en.json";
import { ENTER, SPACE, inDialog, pressButton, waitInPage as waitInPageOf } from "./pageButtons";
import type { PrivateCups } from "./privateCups";
import { until } from "./until";
import type { DesktopSession } from "./webdriver";

/** The page's print test handle. */
export const PRINT_HANDLE = "window.__TALLYQUILL_PRINT_TEST__";

/** A sheet of one row per payee: amounts 100, 200, …, dates in September 2099. */
export function writeSheet(file: string, payees: readonly string[]): void {
  writeFileSync(file, ["Payee,Amount,Date", ...payees.map((payee, i) => `${payee},${(i + 1) * 100},${String((i % 28) + 1).padStart(2, "0")}/09/2099`)].join("\n") + "\n");
}

export interface BatchPrintingContext {
  session(): DesktopSession;
  cups(): PrivateCups;
  /** The program's database file. */
  database(): string;
  /** The file the open dialog's test seam reads its answer from. */
  openAnswer(): string;
  templateId: string;
}

export function batchPrinting(context: BatchPrintingContext) {
  const app = () => context.session();
  const waitInPage = <T>(expression: string, limitMs = 30_000): Promise<T> => waitInPageOf<T>(app(), expression, limitMs);
  const press = (label: string, prefix = false) => pressButton(app(), label, { prefix });

  async function pressSelector(selector: string): Promise<void> {
    await waitInPage(`${selector} && !${selector}.disabled`);
    await app().execute(`${selector}.focus()`);
    await app().pressKeys(ENTER);
  }

  /** Chooses `value` in the select the page expression names, as a user's choice does. */
  async function choose(selector: string, value: string): Promise<void> {
    await waitInPage(selector);
    await app().execute(
      `const select = ${selector};
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      value,
    );
  }

  /** The batch screen for the template with the sheet in `file` picked, at its review of `rows` rows. */
  async function pickSheet(file: string, rows: number): Promise<void> {
    await app().execute(`location.hash = "#/batch?template=${context.templateId}"`);
    const step = await waitInPage<string>(
      'document.querySelector("[data-testid=batch-source]") ? "source" : document.querySelector("[data-testid=batch-review], [data-testid=batch-mapping], [data-testid=batch-plan]") ? "later" : ""',
    );
    if (step === "later") await pressSelector(`document.querySelector('[aria-label="1. ${batchEn.screen.steps.source}"]')`);
    await waitInPage('document.querySelector("[data-testid=batch-source]")');
    await press(batchEn.source.file.title, true);
    writeFileSync(context.openAnswer(), file + "\n");
    await press(batchEn.source.drop.browse);
    await waitInPage('document.querySelector("[data-testid=batch-table-found]")');
    // The program maps the three columns itself, after a restart as on the first pick.
    const mapped = await waitInPage<string>(
      `(() => { const values = ["A", "B", "C"].map((c) => document.querySelector("#batch-column-" + c)); return values.every((s) => s && !s.disabled) ? values.map((s) => s.value).join(" ") : null; })()`,
    );
    expect(mapped).toBe("payee amount date");
    await press(rows === 1 ? batchEn.mapping.review_one : batchEn.mapping.review_other.replace("{{count}}", String(rows)));
    await waitInPage(`document.querySelectorAll("[data-testid=batch-review] tbody tr").length === ${rows}`);
  }

  /** Print all, on the default profile with the private queue listed, pausing after the first cheque or not. */
  async function openPrintAll({ pause = false } = {}): Promise<void> {
    await press("Print all", true);
    await waitInPage(inDialog("#pj-printer"));
    await waitInPage(`[...(${inDialog("#pj-system-printer")}?.options ?? [])].some((o) => o.value === "Q")`);
    const label = batchEn.print.pause;
    const box = `[...document.querySelectorAll("label")].find((l) => !l.closest("[inert]") && l.textContent.includes(${JSON.stringify(label)}))?.querySelector("input")`;
    await waitInPage(box);
    if ((await app().execute<boolean>(`return ${box}.checked`)) !== pause) {
      await app().execute(`${box}.focus()`);
      await app().pressKeys(SPACE);
      await waitInPage(`${box}.checked === ${pause}`);
    }
  }

  /** Presses the dialog's Print, its part sent whole. */
  async function print(): Promise<void> {
    await app().execute(`${PRINT_HANDLE}.holdBeforeDocument(null)`);
    await pressSelector(inDialog("[data-print-primary]"));
  }

  /** Prints the part and waits until the page holds it before its second document: the first is at the server. */
  async function printUntilHeld(): Promise<void> {
    await app().execute(`${PRINT_HANDLE}.setPagesPerDocument(1); ${PRINT_HANDLE}.holdBeforeDocument(1);`);
    await pressSelector(inDialog("[data-print-primary]"));
    await waitInPage(`${PRINT_HANDLE}.heldAt() === 1`);
    await until("the part held at the server", () => context.cups().unfinishedJobs(), (jobs) => jobs.length === 1);
  }

  /** The question after a part, showing what the queue says of it: that state. */
  async function queueSays(state: string, limitMs = 30_000): Promise<void> {
    await waitInPage(`${inDialog(`[data-queue-now="${state}"]`)}`, limitMs);
  }

  /** The statuses of the payees' cheques, in row order. */
  function statuses(payees: readonly string[]): string[] {
    const list = payees.map((payee) => `'${payee}'`).join(", ");
    const out = execFileSync("sqlite3", [context.database(), `SELECT status FROM cheques WHERE payee IN (${list}) ORDER BY batch_pos, created_at`], { encoding: "utf8" });
    return out.trim() === "" ? [] : out.trim().split("\n");
  }

  /**
   * Per payee, what the database holds of its cheques, in the order they were made and joined with
   * ",": each cheque's status, a draft sent to a printer and never answered for as "sent"; "" for none.
   */
  function records(payees: readonly string[]): string[] {
    const list = payees.map((payee) => `'${payee}'`).join(", ");
    const out = execFileSync(
      "sqlite3",
      [
        "-separator",
        "\t",
        context.database(),
        `SELECT payee, group_concat(CASE WHEN status = 'draft' AND sent_at IS NOT NULL THEN 'sent' ELSE status END, ',') FROM (SELECT * FROM cheques WHERE payee IN (${list}) ORDER BY created_at, rowid) GROUP BY payee`,
      ],
      { encoding: "utf8" },
    );
    const found = new Map(out.split("\n").filter((line) => line !== "").map((line) => line.split("\t", 2) as [string, string]));
    return payees.map((payee) => found.get(payee) ?? "");
  }

  /** How many times each payee is on paper, over every file the queue printed since `before`. */
  function onPaper(before: ReadonlySet<string>, payees: readonly string[]): number[] {
    const cups = context.cups();
    const text = cups
      .savedJobs()
      .filter((name) => !before.has(name))
      .map((name) => execFileSync("pdftotext", [join(cups.jobs, name), "-"], { encoding: "utf8" }))
      .join("\n");
    return payees.map((payee) => text.split(payee).length - 1);
  }

  return { waitInPage, press, pressSelector, choose, pickSheet, openPrintAll, print, printUntilHeld, queueSays, statuses, records, onPaper };
}

export type BatchPrinting = ReturnType<typeof batchPrinting>;
