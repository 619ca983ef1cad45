// The history's cheque actions in the real program under Xvfb: cheques written into the database
// between two starts (an unprinted export, printed ones, an export, a batch), three reprinted onto the queue "Q"
// of a private CUPS server (scripts/test-cups) with only two confirmed good, one voided from its
// menu, the selection saved again as a PDF and the list as an Excel workbook through the
// save-dialog seam, the workbook read back by openpyxl.
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { createRepos } from "@/app/data/repos";
import { snapshotOf, type ChequeStatus, type ChequeValues } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import historyEn from "@/features/history/i18n/en.json";
import { pdfPages, privateCupsForFile } from "./support/privateCups";
import { recordingDb } from "./support/storeTemplate";
import { until } from "./support/until";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

const template = withTemplateLanguage(
  sampleTemplate({
    id: "tq-e2e-history",
    name: "TQ history e2e",
    fields: [...sampleTemplate().fields, newField("amount_words", { id: "words", lang: "en", zones: [{ x: 20, y: 34, w: 140, h: 7 }] })],
    updatedAt: "2026-01-01T00:00:00.000Z",
  }),
  "en",
);

// Newest first, as the single-cheques tab lists them: the draft, then the two printed ones.
const IDS = { draft: "tq-e2e-h-draft", printedA: "tq-e2e-h-printed-a", printedB: "tq-e2e-h-printed-b", exported: "tq-e2e-h-export" };

const work = privateCupsForFile("tallyquill-history-", () => session);
let dialogAnswer = "";
let database = "";
let session: DesktopSession | null = null;

/** The statements the page's own repositories run to store the history, run here on the closed database. */
async function storeHistory(file: string): Promise<void> {
  const db = recordingDb();
  let minute = 0;
  let id = 0;
  const ids = [IDS.exported, IDS.printedB, IDS.printedA, IDS.draft, "tq-e2e-h-batch", "tq-e2e-h-batch-1", "tq-e2e-h-batch-2"];
  const repos = createRepos(db.client, {
    newId: () => ids[id++] ?? `tq-e2e-h-${id}`,
    nowIso: () => new Date(Date.UTC(2026, 2, 1, 9, minute++)).toISOString(),
  });
  await repos.templates.save(template);
  const values = (payee: string, amount: string, date: string, instalment: ChequeValues["instalment"] = null): ChequeValues => ({
    payee,
    amount,
    date,
    fields: {},
    overrides: {},
    instalment,
  });
  const write = async (cheque: ChequeValues, status: ChequeStatus, extra: { batchId?: string; outputPath?: string; language?: "ar" | "en" } = {}) => {
    const record = await repos.cheques.create({
      templateId: template.id,
      snapshot: snapshotOf(template),
      values: cheque,
      status: status === "printed" ? "draft" : status,
      batchId: extra.batchId ?? null,
      outputPath: extra.outputPath ?? null,
      language: extra.language ?? "en",
    });
    if (status === "printed") await repos.cheques.setStatus(record.id, "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Default" });
  };
  await write(values("شركة النور", "1234.5", "2026-03-10"), "exported_pdf", { outputPath: "/home/user/شيكات/old.pdf", language: "ar" });
  await write(values("00123", "20", "2026-03-11"), "printed");
  await write(values("TQ Nile Traders", "30", "2026-03-12"), "printed");
  // Saved as a PDF and never printed. (A single cheque's draft does not outlive the page that wrote it.)
  await write(values("TQ Delta", "40", "", { n: 3, total: 12 }), "exported_pdf", { outputPath: "/home/user/delta.pdf" });
  const batch = await repos.batches.create({ templateId: template.id, source: "excel", sourceName: "TQ March.xlsx", total: 2 });
  await write(values("Batch One", "1", "2026-04-01"), "printed", { batchId: batch.id });
  await write(values("Batch Two", "1", "2026-04-02"), "printed", { batchId: batch.id });
  db.runOn(file);
}

interface ChequeRow {
  id: string;
  status: string;
  printed_at: string | null;
  printer_name: string | null;
  output_path: string | null;
}

function cheques(): ChequeRow[] {
  const out = execFileSync("sqlite3", ["-json", database, "SELECT id, status, printed_at, printer_name, output_path FROM cheques ORDER BY id"], { encoding: "utf8" });
  return out.trim() === "" ? [] : (JSON.parse(out) as ChequeRow[]);
}
const row = (id: string) => cheques().find((cheque) => cheque.id === id);

const pdfPageCount = (file: string) => pdfPages(file).pages;

const app = () => session as DesktopSession;
const ENTER = "\uE007";
const SPACE = "\uE00D";

function waitInPage<T>(expression: string, limitMs = 20_000): Promise<T> {
  return app().waitFor<T>(`return (${expression}) || null`, limitMs);
}

async function focusAndPress(selector: string, key = ENTER): Promise<void> {
  await waitInPage(`document.querySelector(${JSON.stringify(selector)})`);
  await app().execute("document.querySelector(arguments[0]).focus()", selector);
  await app().pressKeys(key);
}

/** Presses, by keyboard, the enabled button or menu item whose text is `label`. */
async function press(label: string): Promise<void> {
  const found = `[...document.querySelectorAll("button, [role=menuitem]")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} && !b.disabled && b.getAttribute("aria-disabled") !== "true")`;
  await waitInPage(found);
  await app().execute(`${found}.focus()`);
  await app().pressKeys(ENTER);
}

async function chooseOption(selector: string, value: string): Promise<void> {
  await waitInPage(`document.querySelector(${JSON.stringify(selector)})`);
  await app().execute(
    `const select = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    selector,
    value,
  );
}

async function openSingleTab(): Promise<void> {
  await app().execute('location.hash = "#/history?tab=single"; location.reload()');
  await waitInPage(`document.querySelector('tr[data-row-id="${IDS.draft}"]')`);
}

async function select(...ids: string[]): Promise<void> {
  for (const id of ids) await focusAndPress(`tr[data-row-id="${id}"] input[type=checkbox]`, SPACE);
  await waitInPage(`document.querySelectorAll("tr[aria-selected=true]").length === ${ids.length}`);
}

beforeAll(async () => {
  dialogAnswer = work.emptyFile("save-answer.txt");
  const env = { ...work.cups.env, TALLYQUILL_TEST_SAVE_DIALOG: dialogAnswer, TZ: "Africa/Cairo" };

  const first = await launchDesktop({ env });
  await first.waitForStderr(READY);
  const folder = first.folder;
  database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
  await first.dispose({ keepFolder: true });
  await storeHistory(database);
  session = await launchDesktop({ env, folder });
  await session.waitForStderr(READY);
}, 120_000);

describe("the history's actions", () => {
  it("reprints three on Q and records only the two confirmed: the export and the printed one reprinted", async () => {
    await openSingleTab();
    const before = cheques();
    await select(IDS.draft, IDS.printedA, IDS.printedB);
    await press(historyEn.actions.reprintCount.replace("{{count}}", "3"));
    await waitInPage('document.querySelector("#pj-system-printer")?.querySelector("option[value=Q]")');
    await chooseOption("#pj-system-printer", "Q");
    // Nothing is written before the user says how many came out right.
    expect(cheques()).toEqual(before);

    const known = new Set(work.cups.savedJobs());
    await focusAndPress("[data-print-primary]");
    expect(pdfPageCount(await work.cups.waitForNewJob(known))).toBe(3);

    await press(batchEn.printDialog.someFailed);
    await chooseOption("#pj-good", "2");
    await press(batchEn.printDialog.savePartial);
    // The two are written one after the other: wait for both before reading either.
    const [draft, printedA] = await until(
      "the reprint of both",
      () => [row(IDS.draft), row(IDS.printedA)],
      (found) => found.every((each) => each?.status === "reprinted"),
    );
    expect(printedA).toMatchObject({ status: "reprinted", printer_name: "Default", printed_at: draft?.printed_at });
    expect(draft?.printed_at).not.toBe("2026-03-01T10:00:00.000Z");
    expect(row(IDS.printedB)).toEqual(before.find((cheque) => cheque.id === IDS.printedB));
  });

  it("voids one cheque from its menu and strikes it through", async () => {
    await focusAndPress(`tr[data-row-id="${IDS.exported}"] button[aria-label="${historyEn.actions.rowMenu}"]`);
    await press(historyEn.actions.voidCheque);
    await waitInPage(`document.querySelector("[role=dialog]")?.textContent.includes(${JSON.stringify(historyEn.voidBody)})`);
    expect(await app().execute<string>('return document.querySelector("[data-void-confirm]").textContent')).toBe(historyEn.actions.voidCheque);
    await focusAndPress("[data-void-confirm]");
    await until("the void", () => row(IDS.exported)?.status, (status) => status === "void");
    await waitInPage(`document.querySelector('tr[data-row-id="${IDS.exported}"] .line-through')`);
    expect(row(IDS.exported)?.output_path).toBe("/home/user/شيكات/old.pdf");
  });

  it("saves the selection as a PDF again and changes no cheque", async () => {
    await openSingleTab();
    await select(IDS.draft, IDS.printedA, IDS.printedB);
    const before = cheques();
    const target = join(work.folder, "again.pdf");
    writeFileSync(dialogAnswer, `${target}\n`);
    await press(historyEn.actions.exportPdf);
    await until("the PDF", () => existsSync(target), Boolean, 30_000);
    expect(pdfPageCount(target)).toBe(3);
    await waitInPage(`[...document.querySelectorAll("[data-toast-stack] *")].some((e) => e.textContent === ${JSON.stringify(historyEn.pdfSaved)})`);
    expect(cheques()).toEqual(before);
  });

  it("exports the list to Excel, read back by openpyxl", async () => {
    await openSingleTab();
    const target = join(work.folder, "history.xlsx");
    writeFileSync(dialogAnswer, `${target}\n`);
    await press(historyEn.export.button);
    await until("the workbook", () => existsSync(target), Boolean, 30_000);
    const script = `
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = [[c.value.isoformat() if hasattr(c.value, "isoformat") else c.value for c in row] for row in sheet.iter_rows(max_col=11)]
formats = {c.coordinate: c.number_format for row in sheet.iter_rows(min_row=2, max_col=7) for c in row if c.value is not None and c.data_type in "nd"}
print(json.dumps({"title": sheet.title, "rows": rows, "formats": formats}))
`;
    const read = JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, target], { encoding: "utf8" })) as {
      title: string;
      rows: (string | number | null)[][];
      formats: Record<string, string>;
    };
    expect(read.title).toBe("Cheques");
    expect(read.rows[0]).toEqual(["Date", "Payee", "Amount", "Template", "Batch", "Status", "Printed / exported", "Printer", "Instalment", "Language", "File"]);
    const byPayee = new Map(read.rows.slice(1).map((cells) => [cells[1], cells]));
    // Exported at 09:00 UTC: the workbook keeps the time as the computer shows it, in Cairo 11:00.
    expect(byPayee.get("شركة النور")).toEqual(["2026-03-10T00:00:00", "شركة النور", 1234.5, "TQ history e2e", null, "Void", "2026-03-01T11:00:00", null, null, "العربية", "/home/user/شيكات/old.pdf"]);
    expect(byPayee.get("00123")?.slice(0, 3)).toEqual(["2026-03-11T00:00:00", "00123", 20]);
    expect(byPayee.get("TQ Delta")?.[0]).toBeNull();
    expect(byPayee.get("TQ Delta")?.[8]).toBe("3/12");
    expect(Object.values(read.formats)).toEqual(expect.arrayContaining(["dd/mm/yyyy", "#,##0.00", "dd/mm/yyyy hh:mm"]));
  });
});
