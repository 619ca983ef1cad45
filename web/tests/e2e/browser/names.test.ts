// Names in the other script, in the built web UI: each is isolated in its own direction, so a long
// English name in the Arabic interface (and an Arabic one in the English interface) loses its end,
// not its start, to the ellipsis, keeps its punctuation in place, and shows whole in a tooltip.
// Probed on the template cards and list, the recent activity, the editor's title and palette, the
// fill screen's template picker, the alignment dialog's select, the batch payees and the history.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createRepos } from "@/app/data/repos";
import { runMigrations } from "@/app/data/migrate";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import { snapshotOf } from "@/app/model/cheque";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { DIST, launchChromium, onboardingDone, serveStatic, type ChromiumSession, type StaticServer } from "./support";
import { storeDatabaseImage } from "./support/storedTemplates";

const NAMES = {
  en: "TQ Head office branch, company cheques for the Alexandria and Delta regions 2026",
  ar: "حساب الشركة الجاري — الفرع الرئيسي بالقاهرة والإسكندرية والدلتا لعام ٢٠٢٦ للموردين",
} as const;
const PAYEE = {
  en: "TQ Nile Trading Company for Import, Export, General Supplies and Contracting in Alexandria and the Delta",
  ar: "شركة الأهرام للمقاولات العامة والتوريدات والاستيراد والتصدير والتوكيلات التجارية بالإسكندرية والدلتا",
} as const;
const BATCH = { en: "TQ Supplier payments for the Alexandria and Delta regions — March", ar: "رواتب شهر مايو لموظفي الفرع الرئيسي بالقاهرة والإسكندرية" } as const;

/** Each script's batch, by the script of its names. */
const batchIds: Partial<Record<"en" | "ar", string>> = {};

const templates = {
  en: sampleTemplate({ id: "tq-e2e-names-en", name: NAMES.en, bankName: "National Bank of Egypt", updatedAt: "2026-03-05T10:00:00.000Z" }),
  ar: sampleTemplate({ id: "tq-e2e-names-ar", name: NAMES.ar, bankName: "Banque Misr", updatedAt: "2026-03-04T10:00:00.000Z" }),
};

/** The other script's name for an interface language. */
const other = { en: "ar", ar: "en" } as const;

async function database(): Promise<Uint8Array> {
  const db = createSqlJsClient(await loadTestEngine());
  await runMigrations(db);
  const repos = createRepos(db);
  for (const template of Object.values(templates)) await repos.templates.save(template);
  await repos.settings.set("onboarding", onboardingDone);
  for (const script of ["en", "ar"] as const) {
    const template = templates[script];
    const batch = await repos.batches.create({ templateId: template.id, source: "excel", sourceName: `${BATCH[script]}.xlsx`, total: 100 });
    batchIds[script] = batch.id;
    const cheque = await repos.cheques.create({
      templateId: template.id,
      batchId: batch.id,
      snapshot: snapshotOf(template),
      values: { payee: PAYEE[script], amount: "100", date: "2026-03-01", fields: {}, overrides: {}, instalment: null },
      status: "draft",
      language: script,
    });
    await repos.cheques.setStatus(cheque.id, "printed", { printedAt: "2026-03-10T12:00:00.000Z", printerName: "Default" });
  }
  return db.exportBytes();
}

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await page.setViewportSize({ width: 1300, height: 860 });
  await storeDatabaseImage(page, server.origin, await database());
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function open(language: "en" | "ar", path: string, ready: string) {
  await page.evaluate((lang) => localStorage.setItem("tallyquill.ui", JSON.stringify({ language: lang, theme: "light" })), language).catch(() => undefined);
  await page.goto(`${server.origin}/#${path}`);
  // A new address in the same page changes only its hash: start the app again in the language.
  await page.reload();
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
  await page.waitForSelector(ready);
}

interface Cut {
  dir: string;
  /** The name's first character lies inside the box. */
  startShown: boolean;
  /** Its last character lies past the box's end in the name's own direction (or below its last line). */
  endCut: boolean;
  /** The rectangles measured, for a failure's message. */
  where: string;
}

/** Where the name inside a truncated text lies against its box. */
function cutOf(outer: Locator): Promise<Cut> {
  return outer.evaluate((element) => {
    const inner = element.firstElementChild as HTMLElement;
    const texts: Text[] = [];
    const walker = document.createTreeWalker(inner, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) if ((node.textContent ?? "").trim() !== "") texts.push(node as Text);
    const charRect = (node: Text, at: number) => {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      return range.getBoundingClientRect();
    };
    const first = texts[0]!;
    const last = texts[texts.length - 1]!;
    const box = inner.getBoundingClientRect();
    const start = charRect(first, (first.textContent ?? "").search(/\S/));
    const end = charRect(last, (last.textContent ?? "").trimEnd().length - 1);
    const dir = getComputedStyle(inner).direction;
    // On the first line (glyphs may stand a little above and below a line box), within the width.
    const startShown = start.left >= box.left - 1 && start.right <= box.right + 1 && start.top < box.top + (box.bottom - box.top) / 2;
    const pastEnd = dir === "rtl" ? end.left < box.left : end.right > box.right;
    const where = JSON.stringify({ box, start, end });
    return { dir, startShown, endCut: pastEnd || end.top >= box.bottom - 1, where };
  });
}

/** The name is cut at its own end, and pointing at it shows the whole name. */
async function expectCutAtEnd(outer: Locator, name: string, dir: "ltr" | "rtl") {
  await outer.scrollIntoViewIfNeeded();
  const found = await cutOf(outer);
  expect(found, found.where).toMatchObject({ dir, startShown: true, endCut: true });
  await page.mouse.move(0, 0);
  await outer.hover();
  await expect.poll(() => page.locator("[role=tooltip]").last().textContent(), { timeout: 3000 }).toBe(name);
  await page.mouse.move(0, 0);
}

describe.each(["en", "ar"] as const)("names in the %s interface", (language) => {
  const script = other[language];
  const name = NAMES[script];
  const dir = script === "en" ? "ltr" : "rtl";

  it("template cards, the list and the recent activity cut the other script's names at their end", async () => {
    await open(language, "/", "[data-template-card]");
    // The grid, whichever view the last visit left stored.
    const views = page.locator("[data-templates-screen] [role=radiogroup] [role=radio]");
    await views.nth(0).click();
    await page.locator("[data-template-card=grid]").first().waitFor();
    const card = page.locator(`[data-template-card=grid]:has([aria-label="${name}"])`);
    await expectCutAtEnd(card.locator("[data-truncated-text]").first(), name, dir);

    const recent = page.locator("[data-recent] li").filter({ hasText: PAYEE[script].slice(0, 12) });
    await expectCutAtEnd(recent.locator("[data-truncated-text]").first(), PAYEE[script], dir);
    await expectCutAtEnd(recent.locator("[data-truncated-text]").nth(1), name, dir);

    await views.nth(1).click();
    const row = page.locator(`[data-template-card=list]`).filter({ hasText: name.slice(0, 12) });
    await row.waitFor();
    await expectCutAtEnd(row.locator("[data-truncated-text]").first(), name, dir);
    await views.nth(0).click();
  });

  it("the editor's title and the palette's entries", async () => {
    await page.setViewportSize({ width: 1100, height: 860 });
    try {
      await open(language, `/templates/${templates[script].id}`, "[data-editor-state=ready] [data-canvas-sheet]");
      await expectCutAtEnd(page.locator("h1 [data-truncated-text]"), name, dir);
    } finally {
      await page.setViewportSize({ width: 1300, height: 860 });
    }
    // The docked palette: an entry whose label needs more than its two lines shows it whole when
    // pointed at; one that fits shows nothing more.
    await page.setViewportSize({ width: 1700, height: 860 });
    try {
      const entry = (id: string) => page.locator(`[data-palette=docked] [data-preset=${id}] [data-truncated-text]`);
      await entry("payee").waitFor();
      if (language === "en") await expectCutAtEnd(entry("first_beneficiary_only"), `"Pay to the first beneficiary" (Arabic)`, "ltr");
      await entry("payee").hover();
      await page.waitForTimeout(700);
      expect(await page.locator("[role=tooltip]").count()).toBe(0);
    } finally {
      await page.setViewportSize({ width: 1300, height: 860 });
    }
  });

  it("the fill screen's template picker and the alignment dialog's select", async () => {
    await page.setViewportSize({ width: 1100, height: 860 });
    try {
      await open(language, `/fill/${templates[script].id}`, "[data-fill-preview]");
      await expectCutAtEnd(page.locator("#fill-template [data-truncated-text]").first(), name, dir);
      await page.locator("#fill-template").click();
      await expectCutAtEnd(page.locator(`[data-select-menu] [role=option][data-value="${templates[script].id}"] [data-truncated-text]`).first(), name, dir);
      await page.keyboard.press("Escape");

      await page.getByRole("button", { name: language === "en" ? "Alignment test" : "اختبار المحاذاة", exact: true }).click();
      const select = page.locator("#align-template");
      await select.waitFor();
      expect(await select.evaluate((el: HTMLSelectElement) => getComputedStyle(el.selectedOptions[0]!).direction)).toBe(dir);
      await select.hover();
      await expect.poll(() => page.locator("[role=tooltip]").last().textContent(), { timeout: 3000 }).toBe(name);
      await page.keyboard.press("Escape");
    } finally {
      await page.setViewportSize({ width: 1300, height: 860 });
    }
  });

  it("the batch payees and the history's batch card", async () => {
    await page.setViewportSize({ width: 1100, height: 860 });
    await open(language, `/batch?template=${templates.en.id}`, "[data-testid=batch-source]");
    await page.locator("[data-testid=batch-source] button").filter({ hasText: language === "en" ? "Paste" : "لصق" }).first().click();
    await page.locator("[data-testid=batch-source] textarea").fill(["Payee\tAmount\tDate", `${PAYEE[script]}\t1500\t01/05/2099`, `${PAYEE[language]}\t300\t02/05/2099`].join("\n"));
    await page.locator("[data-testid=batch-source] button").filter({ hasText: language === "en" ? "Read pasted rows" : "قراءة الصفوف الملصقة" }).click();
    await page.getByTestId("batch-table-found").waitFor();
    await page.getByRole("button", { name: language === "en" ? "Review 2 cheques" : "مراجعة شيكين", exact: true }).click();
    const cell = page.locator("[data-testid=batch-review] tbody tr").first().locator("td[data-col=payee] [data-truncated-text]");
    await cell.waitFor();
    await expectCutAtEnd(cell, PAYEE[script], dir);
    await page.setViewportSize({ width: 1300, height: 860 });

    await open(language, "/history", "[data-testid=batch-card]");
    const card = page.locator("[data-testid=batch-card]").filter({ hasText: BATCH[script].slice(0, 12) });
    await expectCutAtEnd(card.locator("[data-truncated-text]").first(), BATCH[script], dir);
  });

  it("the history's cheque table cuts a long payee and keeps the status and the row's menu in view", async () => {
    await open(language, `/history/batch/${batchIds[script]!}`, "[data-col=payee] [data-truncated-text]");
    const row = page.locator("tbody tr").filter({ has: page.locator("[data-col=payee]") }).first();
    await expectCutAtEnd(row.locator("[data-col=payee] [data-truncated-text]"), PAYEE[script], dir);
    // Inside the scrolling area the table is drawn in, not past its edge.
    const placed = await row.evaluate((element) => {
      const area = element.closest("table")!.parentElement!.getBoundingClientRect();
      const inside = (target: Element | null) => {
        const box = target?.getBoundingClientRect();
        return box !== undefined && box.width > 0 && box.left >= area.left - 1 && box.right <= area.right + 1;
      };
      return { status: inside(element.querySelector("[data-col=status] *")), menu: inside(element.querySelector("td:last-child button")) };
    });
    expect(placed).toEqual({ status: true, menu: true });
  });
});
