// The history's cheque actions in the built app in headless Chromium, driven by the keyboard in
// English and Arabic: the row menu (nothing but Show cheque for a void cheque), the preview drawer
// (an Arabic cheque stored with the English fields of an unedited bilingual template shows Arabic)
// and the void dialog's texts and counts for a whole batch.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createRepos } from "@/app/data/repos";
import { runMigrations } from "@/app/data/migrate";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import { snapshotOf, type ChequeStatus } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import historyAr from "@/features/history/i18n/ar.json";
import historyEn from "@/features/history/i18n/en.json";
import { openApp, type AppSession } from "./support";
import { storeDatabaseImage } from "./support/storedTemplates";

// Bilingual, with English fields, not edited since its cheques were made.
const template = withTemplateLanguage(
  sampleTemplate({
    id: "tq-actions",
    name: "Actions account",
    fields: [...sampleTemplate().fields, newField("amount_words", { id: "words", lang: "en", zones: [{ x: 20, y: 34, w: 140, h: 7 }] })],
    updatedAt: "2026-01-01T00:00:00.000Z",
  }),
  "en",
);

async function actionsDatabase() {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  let ids = 0;
  let minute = 0;
  const repos = createRepos(db, {
    newId: () => `tq-a-${++ids}`,
    nowIso: () => new Date(Date.UTC(2026, 2, 1, 9, minute++)).toISOString(),
  });
  await repos.templates.save(template);
  const write = async (payee: string, status: ChequeStatus, language: "ar" | "en", batchId: string | null = null) => {
    const cheque = await repos.cheques.create({
      templateId: template.id,
      batchId,
      snapshot: snapshotOf(template),
      values: { payee, amount: "1500", date: "2026-03-10", fields: {}, overrides: {}, instalment: null },
      status: "draft",
      language,
    });
    if (status !== "draft") await repos.cheques.setStatus(cheque.id, "printed", { printedAt: "2026-03-10T12:00:00.000Z", printerName: "Default" });
    if (status === "void") await repos.cheques.setStatus(cheque.id, "void");
    return cheque.id;
  };
  const arabic = await write("شركة النور", "printed", "ar");
  const voided = await write("TQ Void Payee", "void", "en");
  const batch = await repos.batches.create({ templateId: template.id, source: "excel", sourceName: "TQ March.xlsx", total: 4500 });
  for (const [payee, status] of [["Sara", "printed"], ["Omar", "void"], ["Mona", "printed"]] as const) await write(payee, status, "en", batch.id);
  return { bytes: db.exportBytes(), arabic, voided, batch: batch.id };
}

const texts = { en: historyEn, ar: historyAr };

describe("the history's cheque actions in the app", () => {
  let app: AppSession;
  let page: Page;
  let data: Awaited<ReturnType<typeof actionsDatabase>>;

  beforeAll(async () => {
    data = await actionsDatabase();
    app = await openApp("/no-app-here");
    page = app.page;
    await page.setViewportSize({ width: 1300, height: 900 });
    await storeDatabaseImage(page, app.origin, data.bytes);
  });
  afterAll(async () => {
    await app?.close();
  });

  async function open(path: string, ready: string) {
    await page.goto(`${app.origin}/#${path}`);
    await page.waitForSelector(ready, { timeout: 30_000 });
  }

  async function useLanguage(lang: "en" | "ar") {
    await open("/history?tab=single", "tr[data-row-id]");
    if ((await page.evaluate(() => document.documentElement.lang)) === lang) return;
    await page.focus(`[role=radio]:has([lang=${lang}])`);
    await page.keyboard.press("Enter");
    await page.waitForFunction((language) => document.documentElement.lang === language, lang);
  }

  /** Opens a row's menu from its actions button by the keyboard; answers the items and their state. */
  async function openRowMenu(id: string, label: string) {
    await page.focus(`tr[data-row-id="${id}"] button[aria-label="${label}"]`);
    await page.keyboard.press("Enter");
    await page.waitForSelector("[role=menu] [role=menuitem]");
    return page.$$eval("[role=menu] [role=menuitem]", (items) => items.map((item) => [item.textContent?.trim(), item.getAttribute("aria-disabled") === "true"]));
  }

  describe.each(["en", "ar"] as const)("in %s", (lang) => {
    const t = texts[lang];
    beforeAll(async () => {
      await useLanguage(lang);
    });

    it("offers only Show cheque in a void cheque's menu", async () => {
      await open("/history?tab=single", `tr[data-row-id="${data.voided}"]`);
      expect(await openRowMenu(data.voided, t.actions.rowMenu)).toEqual([
        [t.actions.reprint, true],
        [t.actions.show, false],
        [t.actions.exportPdf, true],
        [t.actions.voidCheque, true],
      ]);
      await page.keyboard.press("Escape");
      await page.waitForSelector("[role=menu]", { state: "detached" });
      expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(t.actions.rowMenu);
    });

    it("shows an Arabic cheque stored with English fields in Arabic, from the menu's Show cheque", async () => {
      await open("/history?tab=single", `tr[data-row-id="${data.arabic}"]`);
      expect((await openRowMenu(data.arabic, t.actions.rowMenu)).map(([, disabled]) => disabled)).toEqual([false, false, false, false]);
      // The menu opens on its first item; Show cheque is the second.
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      const drawer = page.getByRole("dialog", { name: "شركة النور" });
      await drawer.waitFor();
      const cheque = drawer.locator("[data-cheque-surface]");
      await cheque.waitFor();
      const text = await cheque.innerText();
      expect(text).toContain("ألف");
      expect(text).not.toMatch(/Thousand/i);
      expect(await drawer.innerText()).toContain(t.previewCaption);
      expect(await page.locator(`tr[data-row-id="${data.arabic}"]`).getAttribute("aria-current")).toBe("true");
      await page.keyboard.press("Escape");
      await drawer.waitFor({ state: "detached" });
    });

    it("asks before voiding a whole batch, counting only the cheques not yet void", async () => {
      await open(`/history/batch/${data.batch}`, "tr[data-row-id]");
      await page.focus(`button[aria-label="${t.detail?.moreActions ?? ""}"]`);
      await page.keyboard.press("Enter");
      await page.waitForSelector("[role=menu] [role=menuitem]");
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: t.voidManyTitle });
      await dialog.waitFor();
      const body = await dialog.locator("[data-void-body]").innerText();
      const name = "\u2068TQ March\u2069";
      expect(body).toBe(lang === "en" ? `2 cheques in “${name}” will be marked void. Printed paper is not affected.` : historyAr.voidBatchBody_two.replace("{{name}}", name));
      const confirm = lang === "en" ? "Void 2 cheques" : historyAr.actions.voidCount_two;
      expect(await dialog.getByRole("button", { name: confirm }).isEnabled()).toBe(true);
      // Escape is Cancel: nothing is voided.
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      expect(await page.locator("tr[data-row-id] .line-through").count()).toBeGreaterThan(0);
    });
  });
});
