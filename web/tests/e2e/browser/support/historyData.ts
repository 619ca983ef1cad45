// A history for the browser tests, written in Node through the page's own repositories: single
// cheques enough for three pages, batches from a spreadsheet, from a deleted template and without a
// file name, English and Arabic payees.
import { createRepos } from "@/app/data/repos";
import { runMigrations } from "@/app/data/migrate";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import type { Clock } from "@/app/data/repos/shared";
import { snapshotOf, type ChequeStatus } from "@/app/model/cheque";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";

export const SINGLE_CHEQUES = 250;

export const historyTemplates = {
  main: sampleTemplate({ id: "tpl-main", name: "Main account", bankName: "National Bank", bankInitials: "NB" }),
  dollars: sampleTemplate({ id: "tpl-usd", name: "Dollar account", bankName: "Arab Bank", bankInitials: null, bankColor: "#0b6e4f" }),
  /** Never stored: its cheques outlive it. */
  gone: sampleTemplate({ id: "tpl-gone", name: "Old cheque book" }),
};

export interface HistoryData {
  bytes: Uint8Array;
  batches: { payments: string; salaries: string; plan: string };
}

/** Ids "h-1", "h-2", … and times one minute apart from 1 March 2026. */
function minuteClock(): Clock {
  let ids = 0;
  let time = Date.parse("2026-03-01T09:00:00.000Z");
  return {
    newId: () => `h-${++ids}`,
    nowIso: () => {
      const now = new Date(time).toISOString();
      time += 60_000;
      return now;
    },
  };
}

export async function historyDatabase(): Promise<HistoryData> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  const repos = createRepos(db, minuteClock());
  await repos.templates.save(historyTemplates.main);
  await repos.templates.save(historyTemplates.dollars);

  const write = async (template: Template, batchId: string | null, payee: string, amount: string, date: string, status: ChequeStatus, language: "ar" | "en") => {
    const cheque = await repos.cheques.create({
      templateId: template.id,
      batchId,
      snapshot: snapshotOf(template),
      values: { payee, amount, date, fields: {}, overrides: {}, instalment: null },
      status: status === "exported_pdf" ? "exported_pdf" : "draft",
      language,
      ...(status === "exported_pdf" && { outputPath: "/home/user/cheques.pdf" }),
      // A draft that outlives a start is a batch's, at the printer and not yet answered for.
      ...(status === "draft" && { sent: { at: "2026-03-10T12:00:00.000Z", printerName: "Default" } }),
    });
    if (status === "printed" || status === "void") {
      await repos.cheques.setStatus(cheque.id, "printed", { printedAt: "2026-03-10T12:00:00.000Z", printerName: "Default" });
    }
    if (status === "void") await repos.cheques.setStatus(cheque.id, "void");
  };

  for (let i = 1; i <= SINGLE_CHEQUES; i += 1) {
    const number = String(i).padStart(3, "0");
    const arabic = i % 2 === 0;
    // No single cheque stays a draft past the page that wrote it.
    const status: ChequeStatus = i % 10 === 0 ? "void" : i % 7 === 0 ? "exported_pdf" : "printed";
    await write(historyTemplates.main, null, arabic ? `المستفيد ${number}` : `Payee ${number}`, `${i * 10}.50`, `2026-04-${String((i % 28) + 1).padStart(2, "0")}`, status, arabic ? "ar" : "en");
  }

  const payments = await repos.batches.create({ templateId: historyTemplates.main.id, source: "excel", sourceName: "Payments.XLSX", total: 4550 });
  for (const [payee, amount] of [["Sara Adel", "1500"], ["Sara Adel", "2000"], ["Omar Nabil", "300"], ["شركة النيل", "750"]] as const) {
    await write(historyTemplates.main, payments.id, payee, amount, "2026-05-01", "printed", payee.startsWith("ش") ? "ar" : "en");
  }
  const salaries = await repos.batches.create({ templateId: historyTemplates.gone.id, source: "excel", sourceName: "رواتب مايو.csv", total: 3000 });
  for (const payee of ["أحمد علي", "منى سمير", "خالد حسن"]) await write(historyTemplates.gone, salaries.id, payee, "1000", "2026-05-25", "exported_pdf", "ar");
  const plan = await repos.batches.create({ templateId: historyTemplates.dollars.id, source: "generator", sourceName: null, total: 0 });
  for (const month of ["06", "07"]) await write(historyTemplates.dollars, plan.id, "Delta Trading", "120", `2026-${month}-01`, "draft", "en");

  return { bytes: db.exportBytes(), batches: { payments: payments.id, salaries: salaries.id, plan: plan.id } };
}

/** `count` batches of one printed cheque each, on the main template, the newest last. */
export async function batchesDatabase(count: number): Promise<Uint8Array> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  const repos = createRepos(db, minuteClock());
  await repos.templates.save(historyTemplates.main);
  for (let i = 1; i <= count; i += 1) {
    const batch = await repos.batches.create({ templateId: historyTemplates.main.id, source: "excel", sourceName: `Run ${i}.xlsx`, total: 100 });
    const cheque = await repos.cheques.create({
      templateId: historyTemplates.main.id,
      batchId: batch.id,
      snapshot: snapshotOf(historyTemplates.main),
      values: { payee: `Payee ${i}`, amount: "100", date: "2026-05-01", fields: {}, overrides: {}, instalment: null },
      status: "draft",
      language: "en",
    });
    await repos.cheques.setStatus(cheque.id, "printed", { printedAt: "2026-05-01T12:00:00.000Z", printerName: "Default" });
  }
  return db.exportBytes();
}
