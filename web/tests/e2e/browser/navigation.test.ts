// The router and the frame in the built web UI: every rail entry reached by keyboard, the active
// entry and crumbs of each address, the not-found screen, the rail's width, the direction screens
// slide in from, the printer label and the language switch, in English and Arabic.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { createSettingsRepo } from "@/app/data/repos/settings";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import { DIST, launchChromium, serveStatic, skipOnboarding, type ChromiumSession, type StaticServer } from "./support";

const READY = "[data-rail]";

const texts = {
  en: { rail: ["Templates", "Single cheque", "Batch", "History", "Settings"], editCrumbs: ["Templates", "Edit template"], notFound: "Page not found", printer: "Default", batchEmpty: "Create a template first.", templatesEmpty: "No templates yet" },
  ar: { rail: ["القوالب", "شيك واحد", "دفعة", "السجل", "الإعدادات"], editCrumbs: ["القوالب", "تعديل القالب"], notFound: "الصفحة غير موجودة", printer: "الافتراضية", batchEmpty: "أنشئ قالبًا أولًا.", templatesEmpty: "لا توجد قوالب بعد" },
} as const;
const railViews = ["templates", "fill", "batch", "history", "settings"];

// Records the offset each entering screen starts from (its first inline transform).
// Records the offset each entering screen starts from (its first inline transform), and the title
// each leaving screen still showed as it went. Address changes keep the document, so the observer
// is installed once and the lists emptied.
const SLIDE_PROBE = `
  const first = !window.__slides;
  window.__slides = [];
  window.__left = [];
  if (first) new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes)
        if (node instanceof HTMLElement && node.dataset.view) {
          const match = /translateX\\((-?[0-9.]+)px\\)/.exec(node.style.transform);
          window.__slides.push([node.dataset.view, match ? Number(match[1]) : 0]);
        }
      for (const node of record.removedNodes)
        if (node instanceof HTMLElement && node.dataset.view) window.__left.push([node.dataset.view, node.querySelector("h2")?.textContent]);
    }
  }).observe(document.body, { childList: true, subtree: true });
`;

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await page.setViewportSize({ width: 1300, height: 760 });
  await skipOnboarding(page, server.origin);
  await page.goto(server.origin + "/");
  await page.waitForSelector(READY);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Opens an address of the page and waits until exactly the screen `view` shows. */
async function open(path: string, view: string) {
  await page.goto(`${server.origin}/#${path}`);
  await page.waitForSelector(READY);
  await settled(view);
}

async function settled(view: string) {
  await page.waitForFunction((key) => {
    const views = [...document.querySelectorAll<HTMLElement>("[data-view]")];
    return views.length === 1 && views[0]!.dataset.view === key && getComputedStyle(views[0]!).opacity === "1";
  }, view);
}

async function chooseLanguage(language: "en" | "ar") {
  if ((await page.evaluate(() => document.documentElement.lang)) === language) return;
  await page.locator(`[role=radio]:has([lang=${language}])`).click();
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
}

/** The language the browser mode's database holds as saved (its image in IndexedDB), read in Node. */
async function storedLanguage(): Promise<unknown> {
  const image = await page.evaluate(
    () =>
      new Promise<number[] | null>((resolve, reject) => {
        const open = indexedDB.open("tallyquill-dev", 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const read = open.result.transaction("kv").objectStore("kv").get("db");
          read.onsuccess = () => {
            open.result.close();
            resolve(read.result instanceof Uint8Array ? Array.from(read.result) : null);
          };
          read.onerror = () => reject(read.error);
        };
      }),
  );
  if (image === null) return undefined;
  const db = createSqlJsClient(await loadTestEngine(), { data: new Uint8Array(image) });
  try {
    return await createSettingsRepo(db).get("language");
  } finally {
    await db.close();
  }
}

const activeEntry = () => page.locator("[data-rail] button[aria-current=page]").evaluate((button) => button.getAttribute("aria-label") ?? button.textContent);
const crumbs = () => page.locator("[data-crumbs] li:not([aria-hidden])").allTextContents();
const currentCrumb = () => page.locator("[data-crumbs] [aria-current=page]").textContent();

/** Presses Tab until the focused element is named `name`; fails after a full round of the page. */
async function tabTo(name: string) {
  for (let i = 0; i < 30; i += 1) {
    await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => {
      const element = document.activeElement;
      return element ? (element.getAttribute("aria-label") ?? element.textContent ?? "").trim() : "";
    });
    if (focused === name) return;
  }
  throw new Error(`Tab never reached ${name}`);
}

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const t = texts[language];

  beforeAll(async () => {
    await open("/", "templates");
    await chooseLanguage(language);
  });

  it("reaches every rail entry's screen with Tab and Enter", async () => {
    for (const [index, label] of t.rail.entries()) {
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await tabTo(label);
      await page.keyboard.press("Enter");
      await settled(railViews[index]!);
      expect(await activeEntry()).toBe(label);
      expect(await crumbs()).toEqual([label]);
    }
  });

  it("marks the entry and crumbs of a template's fill path, an editor path and an unknown address", async () => {
    await open("/fill/abc", "fill");
    expect(await activeEntry()).toBe(t.rail[1]);

    await open("/templates/abc", "editor");
    expect(await activeEntry()).toBe(t.rail[0]);
    expect(await crumbs()).toEqual(t.editCrumbs);
    expect(await currentCrumb()).toBe(t.editCrumbs[1]);

    for (const path of ["/nowhere", "/templates", "/fill/a/b"]) {
      await open(path, "notFound");
      expect(await page.locator("main h2").textContent()).toBe(t.notFound);
      expect(await crumbs()).toEqual([t.notFound]);
    }
  });

  it("slides forward screens in from the reading end, and back screens from its start", async () => {
    await open("/", "templates");
    await page.evaluate(SLIDE_PROBE);
    await page.locator("[data-tour=batch] button").click();
    await settled("batch");
    await page.goBack();
    await settled("templates");
    await page.goForward();
    await settled("batch");
    const ahead = language === "en" ? 12 : -12;
    expect(await page.evaluate(() => (window as unknown as { __slides: unknown[] }).__slides)).toEqual([
      ["batch", ahead],
      ["templates", -ahead],
      ["batch", ahead],
    ]);
    // A leaving screen keeps its own content until it is gone, never the next route's (with no
    // template stored, the templates list and the batch screen show their empty states).
    expect(await page.evaluate(() => (window as unknown as { __left: unknown[] }).__left)).toEqual([
      ["templates", t.templatesEmpty],
      ["batch", t.batchEmpty],
      ["templates", t.templatesEmpty],
    ]);
    const chevron = await open("/templates/new", "wizard").then(() =>
      page.locator("[data-crumb-chevron]").evaluate((icon) => getComputedStyle(icon).scale),
    );
    expect(chevron).toBe(language === "en" ? "none" : "-1 1");
  });

  it("gives the editor the icon rail at 1300 px, without the printer label, and names the default printer", async () => {
    await open("/", "templates");
    expect(await page.getAttribute(READY, "data-rail")).toBe("full");
    expect(await page.locator("[data-printer-label] > :last-child").textContent()).toBe(t.printer);
    await open("/templates/abc", "editor");
    await page.waitForSelector('[data-rail="icons"]');
    expect(await page.locator("[data-printer-label]").count()).toBe(0);
  });
});

describe("language and motion", () => {
  it("switches the language, its lang and dir, and keeps it after a reload", async () => {
    await open("/", "templates");
    await chooseLanguage("en");
    await page.locator("[role=radio]:has([lang=en])").focus();
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => document.documentElement.lang === "ar");
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    // The reload comes only once the choice is stored where the next load reads it first (the
    // database's write may still be on its way: the local copy keeps the choice until then).
    await page.waitForFunction((key) => (JSON.parse(localStorage.getItem(key) ?? "{}") as { language?: string }).language === "ar", "tallyquill.ui");
    await page.reload();
    await page.waitForSelector(READY);
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(["ar", "rtl"]);
    expect(await activeEntry()).toBe(texts.ar.rail[0]);
    await chooseLanguage("en");
  });

  it("keeps a language chosen as the page reloads, before the database has it", async () => {
    await open("/", "templates");
    await chooseLanguage("ar");
    await chooseLanguage("en");
    await expect.poll(storedLanguage).toBe("en");
    // Chosen and reloaded in one go: the database's write is left behind with the page.
    const reloaded = page.waitForEvent("load");
    await page.evaluate(() => {
      document.querySelector<HTMLElement>("[role=radio]:has([lang=ar])")!.click();
      location.reload();
    });
    await reloaded;
    // The rail shows once the start has read the database and settled the language.
    await page.waitForSelector(READY);
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(["ar", "rtl"]);
    // The start writes the choice to the database again, and it stays after a reload.
    await expect.poll(storedLanguage).toBe("ar");
    await page.reload();
    await page.waitForSelector(READY);
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(["ar", "rtl"]);
    await chooseLanguage("en");
  });

  it("slides nothing with reduced motion", async () => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    try {
      await open("/", "templates");
      await page.evaluate(SLIDE_PROBE);
      await page.locator("[data-tour=history] button").click();
      await settled("history");
      await page.goBack();
      await settled("templates");
      expect(await page.evaluate(() => (window as unknown as { __slides: unknown[] }).__slides)).toEqual([
        ["history", 0],
        ["templates", 0],
      ]);
    } finally {
      await page.emulateMedia({ reducedMotion: "no-preference" });
    }
  });
});
