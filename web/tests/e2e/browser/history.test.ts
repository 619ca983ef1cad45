// The history screens of the built app in headless Chromium, over a stored history, in English and
// Arabic, driven by the keyboard: the filter drawer and side column, filters in the address, a
// search carried into a batch, Load more, a batch the filters empty or that is gone. Then the
// screens over a repository made to fail by a switch of the component harness.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, openHarness, type AppSession, type HarnessSession } from "./support";
import { batchesDatabase, historyDatabase, type HistoryData } from "./support/historyData";
import { storeDatabaseImage } from "./support/storedTemplates";

const texts = {
  en: { filters: "Filters", noMore: "This batch is no longer in History.", zero: "0 cheques", showing100: "Showing 100 of 250", showing200: "Showing 200 of 250", failed: "The history could not be read.", retry: "Try again" },
  ar: { filters: "التصفية", noMore: "لم تعد هذه الدفعة في السجل.", zero: "لا شيكات", showing100: "يُعرض 100 من 250", showing200: "يُعرض 200 من 250", failed: "تعذّرت قراءة السجل.", retry: "حاول مرة أخرى" },
};

describe("the history screens of the app", () => {
  let app: AppSession;
  let data: HistoryData;
  let page: Page;

  beforeAll(async () => {
    data = await historyDatabase();
    app = await openApp("/no-app-here");
    page = app.page;
    // Screens swap without their slide: under a heavy load a leaving screen's exit was once seen
    // never to end, holding the next screen back (the frame's, not the history's; reported).
    await page.emulateMedia({ reducedMotion: "reduce" });
    await storeDatabaseImage(page, app.origin, data.bytes);
  });
  afterAll(async () => {
    await app?.close();
  });

  const hash = () => page.evaluate(() => decodeURIComponent(location.hash));

  /** Opens an address of the app and waits for the screen to have loaded. */
  async function open(path: string, ready: string) {
    await page.goto(`${app.origin}/#${path}`);
    try {
      await page.waitForSelector(ready, { timeout: 30_000 });
    } catch (error) {
      const shown = await page.evaluate(() => `${location.href}\n${document.body.innerText.slice(0, 600)}`);
      throw new Error(`${String(error)}\nThe page showed: ${shown}\nConsole: ${app.console.slice(-10).join("\n")}`);
    }
  }

  async function useLanguage(lang: "en" | "ar") {
    await open("/history", "[data-history-screen='']");
    if ((await page.evaluate(() => document.documentElement.lang)) === lang) return;
    await page.focus(`[role=radio]:has([lang=${lang}])`);
    await page.keyboard.press("Enter");
    await page.waitForFunction((language) => document.documentElement.lang === language, lang);
  }

  /** The ids of every row of the table, scrolled through (it draws only the rows in view). */
  async function tableRowIds(): Promise<string[]> {
    return page.evaluate(async () => {
      const grid = document.querySelector<HTMLElement>("[data-data-grid]")!;
      const scroller = [grid, ...grid.querySelectorAll<HTMLElement>("*")].find((element) => element.scrollHeight > element.clientHeight + 1 && getComputedStyle(element).overflowY !== "visible") ?? grid;
      const seen: string[] = [];
      for (let top = 0; ; top += scroller.clientHeight / 2) {
        scroller.scrollTop = top;
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        for (const row of scroller.querySelectorAll<HTMLElement>("tr[data-row-id]")) seen.push(row.dataset.rowId!);
        if (top >= scroller.scrollHeight) break;
      }
      return seen;
    });
  }

  describe.each(["en", "ar"] as const)("in %s", (lang) => {
    const text = texts[lang];
    beforeAll(async () => {
      await page.setViewportSize({ width: 1300, height: 900 });
      await useLanguage(lang);
    });

    it("opens the filters in a drawer from the start side, and beside the list in a wide window", async () => {
      await open("/history", "[data-history-screen='']");
      await page.getByRole("button", { name: text.filters, exact: true }).focus();
      await page.keyboard.press("Enter");
      const drawer = page.getByRole("dialog");
      await drawer.waitFor();
      await page.waitForFunction(() => {
        const box = document.querySelector("[role=dialog]")!.getBoundingClientRect();
        return box.left <= 1 || box.right >= innerWidth - 1;
      });
      const box = (await drawer.boundingBox())!;
      if (lang === "en") expect(box.x).toBeLessThanOrEqual(1);
      else expect(box.x + box.width).toBeGreaterThanOrEqual(1299);
      await expect(drawer.locator("#history-drawer-st").isVisible()).resolves.toBe(true);
      await page.keyboard.press("Escape");
      await drawer.waitFor({ state: "detached" });

      await page.setViewportSize({ width: 1700, height: 900 });
      await page.waitForSelector("[data-testid=history-filter-column] #history-filter-st");
      expect(await page.getByRole("button", { name: text.filters, exact: true }).count()).toBe(0);
      await page.setViewportSize({ width: 1300, height: 900 });
    });

    it("replaces the address on a status change, so Back leaves History, and keeps the filters over a reload", async () => {
      await open("/settings", "main");
      await page.setViewportSize({ width: 1700, height: 900 });
      await page.goto(`${app.origin}/#/history?n=2`);
      await page.waitForSelector("[data-history-screen=''] #history-filter-st");
      const entries = await page.evaluate(() => history.length);
      await page.focus("#history-filter-st");
      await page.keyboard.press("End");
      await page.waitForFunction(() => location.hash.includes("st=void"));
      expect(await hash()).toBe("#/history?st=void");
      expect(await page.evaluate(() => history.length)).toBe(entries);

      await page.reload();
      await page.waitForSelector("[data-history-screen=''] #history-filter-st");
      expect(await page.locator("#history-filter-st").inputValue()).toBe("void");
      expect(await hash()).toBe("#/history?st=void");

      await page.goBack();
      await page.waitForFunction(() => location.hash === "#/settings");
      await page.setViewportSize({ width: 1300, height: 900 });
    });

    it("carries a search typed just before a batch is opened into the batch, and back", async () => {
      await open("/history", "[data-testid=batch-card]");
      await page.getByRole("searchbox").focus();
      await page.keyboard.type("Sara");
      const card = page.locator("[data-testid=batch-card]", { hasText: "Payments" });
      await card.focus();
      await page.keyboard.press("Enter");
      await page.waitForSelector("[data-history-batch='']");
      expect(await hash()).toBe(`#/history/batch/${data.batches.payments}?q=Sara`);
      expect(await page.getByRole("searchbox").inputValue()).toBe("Sara");
      await page.waitForFunction(() => document.querySelectorAll("tr[data-row-id]").length === 2);

      await page.getByTestId("batch-detail-header").getByRole("button", { name: lang === "en" ? "History" : "السجل", exact: true }).focus();
      await page.keyboard.press("Enter");
      await page.waitForSelector("[data-history-screen=''] [data-testid=batch-card][aria-current=true]");
      expect(await hash()).toBe(`#/history?q=Sara&last=${data.batches.payments}`);
      expect(await page.locator("[data-testid=batch-card][aria-current=true]").innerText()).toContain("Payments");
    });

    it("loads 100 more single cheques, none twice", async () => {
      await open("/history?tab=single", "[data-history-tab=single] [data-data-grid]");
      await page.getByText(text.showing100).waitFor();
      await page.getByTestId("history-load-more").focus();
      await page.keyboard.press("Enter");
      await page.getByText(text.showing200).waitFor();
      expect(await hash()).toBe("#/history?tab=single&n=2");
      const ids = await tableRowIds();
      expect(new Set(ids).size).toBe(200);
    });

    it("shows a batch the filters empty with its title and zero counts, and a batch that is gone", async () => {
      await open(`/history/batch/${data.batches.payments}?q=nobody`, "[data-history-batch='']");
      const header = page.getByTestId("batch-detail-header");
      expect(await header.locator("h1").innerText()).toBe("Payments");
      expect(await header.innerText()).toContain(text.zero);

      await open("/history/batch/no-such-batch", "[data-history-batch=gone]");
      expect(await page.getByTestId("batch-detail-header").locator("h1").innerText()).toBe(text.noMore);
    });
  });
});

describe("a long list of batches", () => {
  let app: AppSession;
  beforeAll(async () => {
    const bytes = await batchesDatabase(60);
    app = await openApp("/no-app-here");
    await app.page.setViewportSize({ width: 1300, height: 900 });
    await storeDatabaseImage(app.page, app.origin, bytes);
  });
  afterAll(async () => {
    await app?.close();
  });

  it("names the bank of a far card when it is pointed at, once scrolled to", async () => {
    const { page } = app;
    await page.goto(`${app.origin}/#/history`);
    await page.waitForFunction(() => document.querySelectorAll("[data-history-screen=''] [data-testid=batch-card]").length === 60);
    // Newest first: "Run 10" is the 51st card, two screenfuls and more below the first. Cards out of
    // sight are not laid out, so it is found by its text content, not its shown text.
    const index = await page.evaluate(() => [...document.querySelectorAll("[data-testid=batch-card]")].findIndex((card) => /Run 10(?!\d)/.test(card.textContent ?? "")));
    expect(index).toBe(50);
    const card = page.locator("[data-testid=batch-card]").nth(index);
    await card.scrollIntoViewIfNeeded();
    const avatar = card.locator("[data-bank-avatar]");
    // Its tooltips come as it nears the window; the pointer is moved again until they have. A
    // tooltip shows a moment after the pointer comes, so each try gives it that moment before it
    // counts: counting at once passed only when the hover itself happened to be slow.
    const tooltip = page.getByRole("tooltip").filter({ hasText: "National Bank" });
    await expect
      .poll(async () => {
        await page.mouse.move(0, 0);
        await avatar.hover();
        await tooltip.waitFor({ timeout: 3_000 }).catch(() => undefined);
        return tooltip.count();
      }, { timeout: 30_000, interval: 500 })
      .toBe(1);
  });
});

describe("the history screens when the history cannot be read", () => {
  let harness: HarnessSession;
  beforeAll(async () => {
    harness = await openHarness();
  });
  afterAll(async () => {
    await harness?.close();
  });

  it.each(["en", "ar"] as const)("in %s: logs, says so, keeps the list shown and recovers on Try again", async (lang) => {
    const text = texts[lang];
    const page = harness.page;
    await harness.open("history-screens", { lang, width: 1300, height: 900, reduceMotion: true });
    await page.waitForFunction(() => document.querySelectorAll("tr[data-row-id]").length === 3);
    await page.evaluate(() => window.tqHistory!.failReads(true));
    const logged = harness.console.length;

    await page.getByRole("searchbox").focus();
    await page.keyboard.type("Payee 2");
    await page.getByText(text.failed).waitFor();
    // A slow typist commits the search more than once: every failed load says the same.
    const errors = harness.console.slice(logged).filter((line) => line.startsWith("[error]"));
    expect(errors.length).toBeGreaterThan(0);
    expect(new Set(errors)).toEqual(new Set(["[error] history: could not read the history: disk I/O error"]));
    expect(await page.locator("tr[data-row-id]").count()).toBe(3);

    await page.evaluate(() => window.tqHistory!.failReads(false));
    await page.getByRole("button", { name: text.retry, exact: true }).focus();
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelectorAll("tr[data-row-id]").length === 1);
    expect(await page.getByText(text.failed).count()).toBe(0);
  });
});
