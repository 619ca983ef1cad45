// A new user's first start in the built app, by keyboard, in English and Arabic: the welcome after
// the start-up gate (and not over the corrections notice), the seven tour stops, ending the tour,
// restarting it from the help menu, stops whose anchor is missing or moving, the first-cheque card
// in its corner and above toasts, and "Show me" taking the user to the alignment test.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { createRepos } from "@/app/data/repos";
import { insertCheque } from "@/app/data/repos/testing/fixtures";
import { runMigrations } from "@/app/data/migrate";
import { createSqlJsClient } from "@/app/data/sqlJsClient";
import { loadTestEngine } from "@/app/data/testing/sqlJsEngine";
import { scanPng } from "../shared/scanFiles";
import { DIST, launchChromium, serveStatic, type ChromiumSession, type StaticServer } from "./support";
import { storeDatabaseImage, storeTemplates } from "./support/storedTemplates";

const texts = {
  en: {
    welcome: "Welcome to Tallyquill",
    titles: ["Your templates", "Add a new cheque", "Print one cheque", "Print many at once", "Everything you printed", "Line up your printer", "Help is always here"],
    next: "Next",
    done: "Done",
    help: "Help",
    restart: "Restart the tour",
    showGuide: "Show first-cheque guide",
    progress0: "0 of 8 done",
    showMeTest: "Show me: Print a test on plain paper",
    showMeCorners: "Show me: Check the corners",
    dismissNotice: "Dismiss",
    loading: "How to load a cheque",
    loadingCaption: "Not sure which side faces up in “\u2068Default\u2069”? Print the alignment test once: it asks, and these drawings follow.",
    finished: "Your first cheque is done — nice work.",
  },
  ar: {
    welcome: "مرحبًا بك في Tallyquill",
    titles: ["قوالبك", "أضف شيكًا جديدًا", "اطبع شيكًا واحدًا", "اطبع عدة شيكات دفعة واحدة", "كل ما طبعته", "اضبط طابعتك", "المساعدة هنا دائمًا"],
    next: "التالي",
    done: "تم",
    help: "المساعدة",
    restart: "أعد الجولة",
    showGuide: "أظهر دليل الشيك الأول",
    progress0: "تم 0 من 8",
    showMeTest: "أرني: اطبع اختبارًا على ورق عادي",
    dismissNotice: "إخفاء",
    loading: "كيف تضع الشيك في الطابعة",
    loadingCaption: "لست متأكدًا أي وجه يكون للأعلى في «\u2068الافتراضية\u2069»؟ اطبع اختبار المحاذاة مرة واحدة: سيسألك، وتتبعه هذه الرسوم.",
    finished: "أنجزت شيكك الأول — أحسنت.",
  },
} as const;
type Lang = keyof typeof texts;

const welcomeDone = { welcomeSeen: true, tourDone: true, guideDismissed: false, guideCollapsed: false, guideDone: false };
const BUBBLE = "[data-coach-bubble]";
const CARD = "[data-first-cheque-guide]";

let browser: ChromiumSession;
let page: Page;
const servers: StaticServer[] = [];

beforeAll(async () => {
  browser = await launchChromium();
  page = browser.page;
});

afterAll(async () => {
  await browser?.close();
  for (const server of servers) await server.close();
});

interface StartOptions {
  width?: number;
  height?: number;
  templates?: Parameters<typeof storeTemplates>[2];
  settings?: Record<string, unknown>;
}

/** The app on a new origin (so a new database) in `lang`; resolves once the frame shows. */
async function start(lang: Lang, { width = 1300, height = 800, templates = [], settings }: StartOptions = {}) {
  const server = await serveStatic(DIST);
  servers.push(server);
  await page.setViewportSize({ width, height });
  if (templates.length > 0 || settings) await storeTemplates(page, server.origin, templates, settings);
  else await page.goto(`${server.origin}/no-app-here`);
  await page.evaluate((language) => localStorage.setItem("tallyquill.ui", JSON.stringify({ language })), lang);
  await page.goto(`${server.origin}/`);
  await page.waitForSelector("[data-rail]");
  return server.origin;
}

const focusedName = () =>
  page.evaluate(() => {
    const element = document.activeElement;
    return element ? (element.getAttribute("aria-label") ?? element.textContent ?? "").trim() : "";
  });

/** Presses Tab until the focused element is named `name`. */
async function tabTo(name: string) {
  for (let i = 0; i < 40; i += 1) {
    await page.keyboard.press("Tab");
    if ((await focusedName()) === name) return;
  }
  throw new Error(`Tab never reached ${name}`);
}

/** Presses Tab until the focused element matches `selector`. */
async function tabToElement(selector: string) {
  for (let i = 0; i < 40; i += 1) {
    await page.keyboard.press("Tab");
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
  }
  throw new Error(`Tab never reached ${selector}`);
}

/** Waits for the bubble of stop `n` of `total`, placed and holding focus on its primary button. */
async function bubbleAt(n: number, total = 7) {
  await page.waitForFunction(
    ([selector, counter]) => {
      const bubble = document.querySelector<HTMLElement>(selector);
      return (
        bubble?.querySelector("[data-coach-counter]")?.textContent?.replace(/\s+/g, " ") === counter &&
        bubble.style.visibility === "visible" &&
        bubble.querySelector("[data-coach-next]")?.contains(document.activeElement) === true
      );
    },
    [BUBBLE, `${n} / ${total}`] as const,
  );
  return page.locator(BUBBLE).evaluate((bubble) => ({ title: bubble.querySelector("h2")?.textContent, side: bubble.getAttribute("data-side") }));
}

const path = () => page.evaluate(() => location.hash.replace(/^#/, "") || "/");
const present = (selector: string) => page.evaluate((s) => document.querySelector(s) !== null, selector);
const twoFrames = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

/** Help → an item of its menu, by keyboard. */
async function helpMenu(lang: Lang, item: string) {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await tabTo(texts[lang].help);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem");
  for (let i = 0; i < 3 && (await focusedName()) !== item; i += 1) await page.keyboard.press("ArrowDown");
  expect(await focusedName()).toBe(item);
  await page.keyboard.press("Enter");
}

describe.each(["en", "ar"] as const)("a new user in %s", (lang) => {
  const t = texts[lang];

  it("is welcomed once, takes the seven-stop tour by Enter, and restarts it from History", async () => {
    await start(lang);
    await page.waitForSelector("[data-welcome]");
    expect(await page.locator("[data-welcome] h2").textContent()).toBe(t.welcome);
    expect(await page.locator("[data-welcome]").getAttribute("dir")).toBe(lang === "ar" ? "rtl" : "ltr");
    await page.keyboard.press("Enter");

    for (let n = 1; n <= 7; n += 1) {
      const bubble = await bubbleAt(n);
      expect(bubble.title).toBe(t.titles[n - 1]);
      // "end" beside the rail: to the right in English, to the left in Arabic.
      if (n === 1) expect(bubble.side).toBe(lang === "ar" ? "left" : "right");
      expect(await focusedName()).toBe(n === 7 ? t.done : t.next);
      await page.keyboard.press("Enter");
    }
    await page.waitForSelector(BUBBLE, { state: "detached" });
    await page.waitForSelector(`${CARD} [data-guide-progress]:text("${t.progress0}")`);

    // From History the tour goes back to "/" for its first stops; leaving "/" on stop 2 ends it.
    await page.evaluate(() => (location.hash = "#/history"));
    // The help menu is for the screen the user sees: wait until History is the one shown.
    await page.waitForSelector('[data-view="history"]');
    await helpMenu(lang, t.restart);
    await bubbleAt(1);
    expect(await path()).toBe("/");
    await page.keyboard.press("Enter");
    await bubbleAt(2);
    await page.evaluate(() => (location.hash = "#/history"));
    await page.waitForSelector(BUBBLE, { state: "detached" });
    await page.evaluate(() => (location.hash = "#/"));
    await page.waitForSelector(CARD);
    expect(await present(BUBBLE)).toBe(false);
  });

  it("ends the tour on Escape and remembers it after a reload", async () => {
    await start(lang);
    await page.waitForSelector("[data-welcome]");
    await page.keyboard.press("Enter");
    await bubbleAt(1);
    await page.keyboard.press("Enter");
    await bubbleAt(2);
    await page.keyboard.press("Escape");
    await page.waitForSelector(BUBBLE, { state: "detached" });
    await page.reload();
    await page.waitForSelector(CARD);
    await twoFrames();
    expect(await present("[data-welcome]")).toBe(false);
    expect(await present(BUBBLE)).toBe(false);

    // The loading help draws the default printer, whose face no alignment test has told yet.
    await helpMenu(lang, t.loading);
    await page.waitForSelector('[data-loading-help="unknown"]');
    expect(await page.locator("[data-loading-help] > p").textContent()).toBe(t.loadingCaption);
    await page.keyboard.press("Escape");
    await page.waitForSelector("[data-loading-help]", { state: "detached" });
  });
});

describe("when the welcome waits or stays away", () => {
  it("waits while the corrections notice shows, and comes once it is dismissed", async () => {
    await start("en", {
      settings: { onboarding: { ...welcomeDone, welcomeSeen: false, tourDone: false }, "print.correctionsReset": { at: "2026-03-01T09:00:00.000Z", printers: ["Office"], dismissedAt: null } },
    });
    await page.waitForSelector("[data-banner-row]");
    await page.waitForSelector(CARD, { state: "detached" });
    expect(await present("[data-welcome]")).toBe(false);
    await tabTo(texts.en.dismissNotice);
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-welcome]");
  });

  it("does not greet a user whose database already holds a template", async () => {
    await start("en", { templates: [sampleTemplate()] });
    await helpMenu("en", texts.en.showGuide);
    await page.waitForSelector(CARD);
    await twoFrames();
    expect(await present("[data-welcome]")).toBe(false);
  });
});

describe("a first cheque printed", () => {
  it.each(["en", "ar"] as const)("shows the card fully ticked, then thanks the user once on the next page (%s)", async (lang) => {
    const db = createSqlJsClient(await loadTestEngine());
    await runMigrations(db);
    const repos = createRepos(db);
    await repos.templates.save(
      sampleTemplate({
        fields: [newField("payee", { id: "payee" }), newField("amount_words", { id: "words" }), newField("amount_number", { id: "amount" }), newField("date", { id: "date" })],
      }),
    );
    await repos.printerSetup.markTestPrinted("Default", "2026-03-01T09:00:00.000Z");
    await repos.printerSetup.markCorrectionsSaved("Default", "2026-03-01T09:05:00.000Z");
    await insertCheque(db, { id: "c1", status: "printed", printedAt: "2026-03-01T09:10:00.000Z", createdAt: "2026-03-01T09:10:00.000Z" });
    await repos.settings.set("onboarding", welcomeDone);
    const image = db.exportBytes();

    const server = await serveStatic(DIST);
    servers.push(server);
    await page.setViewportSize({ width: 1300, height: 800 });
    await storeDatabaseImage(page, server.origin, image);
    await page.evaluate((language) => localStorage.setItem("tallyquill.ui", JSON.stringify({ language })), lang);
    await page.goto(`${server.origin}/`);
    await page.waitForSelector(CARD);
    expect(await page.locator(`${CARD} [role=progressbar]`).getAttribute("aria-valuenow")).toBe("8");
    expect(await present(`${CARD} [data-show-me]`)).toBe(false);

    await page.evaluate(() => (location.hash = "#/history"));
    await page.waitForSelector(`[data-toast]:has-text("${texts[lang].finished}")`);
    expect(await present(CARD)).toBe(false);
    // Back on a guide page the card stays away (the browser build saves its database a moment after
    // a write, so a reload is the desktop suite's to try).
    await page.evaluate(() => (location.hash = "#/"));
    await page.waitForSelector("[data-templates-screen]");
    await twoFrames();
    expect(await present(CARD)).toBe(false);
  });
});

describe("tour stops whose anchor is missing or moving", () => {
  it("shows a missing anchor's bubble centred over a full dim after 1.5 s, and holds a moving one back", async () => {
    await start("en", { settings: { onboarding: welcomeDone } });
    await page.waitForSelector(CARD);
    // The stop after next loses its anchor; the one after that keeps moving.
    await page.evaluate(() => document.querySelector('[data-tour="single"]')?.removeAttribute("data-tour"));
    await helpMenu("en", texts.en.restart);
    await bubbleAt(1);
    await page.keyboard.press("Enter");
    await bubbleAt(2);
    const pressed = await page.evaluate(() => performance.now());
    await page.keyboard.press("Enter");
    expect(await bubbleAt(3)).toMatchObject({ side: "none" });
    expect(await present("[data-coach-dim]")).toBe(true);
    expect(await present("[data-coach-spotlight]")).toBe(false);
    expect(await page.evaluate(() => performance.now())).toBeGreaterThanOrEqual(pressed + 1500);

    // The batch entry moves a pixel every frame for 0.8 s: no bubble until it has stood still.
    await page.evaluate(() => {
      const anchor = document.querySelector<HTMLElement>('[data-tour="batch"]')!;
      const started = performance.now();
      const probe = window as unknown as { __stopped?: number; __shown?: number };
      new MutationObserver(() => {
        const bubble = document.querySelector<HTMLElement>("[data-coach-bubble]");
        const stop4 = bubble?.querySelector("[data-coach-counter]")?.textContent?.startsWith("4");
        if (probe.__shown === undefined && stop4 && bubble?.style.visibility === "visible") probe.__shown = performance.now();
      }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["style"] });
      let frame = 0;
      const move = (now: number) => {
        if (now - started > 800) {
          anchor.style.transform = "";
          probe.__stopped = performance.now();
          return;
        }
        frame += 1;
        anchor.style.transform = `translateX(${frame % 2}px)`;
        requestAnimationFrame(move);
      };
      requestAnimationFrame(move);
    });
    await page.keyboard.press("Enter");
    expect(await bubbleAt(4)).toMatchObject({ side: "right" });
    const { stopped, shown } = await page.evaluate(() => {
      const probe = window as unknown as { __stopped?: number; __shown?: number };
      return { stopped: probe.__stopped, shown: probe.__shown };
    });
    expect(stopped).toBeDefined();
    expect(shown).toBeGreaterThan(stopped!);
    await page.keyboard.press("Escape");
  });
});

describe("the first-cheque card", () => {
  const template = sampleTemplate({ id: "tpl-guide", fields: [newField("payee", { id: "payee" })] });

  it.each(["en", "ar"] as const)("sits in the bottom end corner beside the editor's properties and rises above toasts, never over the page header (%s)", async (lang) => {
    await start(lang, { templates: [template], settings: { onboarding: welcomeDone } });
    await page.evaluate(() => (location.hash = "#/templates/tpl-guide"));
    await page.waitForSelector("main h1");
    await page.waitForSelector(CARD);
    await page.waitForSelector("[data-side-panel=docked]");
    const viewport = { width: 1300, height: 800 };
    const rect = () => page.locator(CARD).evaluate((card) => card.getBoundingClientRect().toJSON() as DOMRect);
    const panel = (await page.locator("[data-side-panel=docked]").evaluate((element) => element.getBoundingClientRect().toJSON())) as DOMRect;
    const first = await rect();
    if (lang === "ar") expect(first.left).toBeCloseTo(panel.right + 16, 0);
    else expect(first.right).toBeCloseTo(panel.left - 16, 0);
    expect(viewport.height - first.bottom).toBeCloseTo(16, 0);

    // A toast stack 120 px high lifts the card to 1.5 rem above it.
    const setStack = (height: number) =>
      page.evaluate((h) => {
        const stack = document.querySelector("[data-toast-stack]")!;
        stack.replaceChildren();
        if (h > 0) {
          const toast = document.createElement("div");
          toast.setAttribute("data-toast", "probe");
          toast.style.height = `${h}px`;
          stack.append(toast);
        }
      }, height);
    await setStack(120);
    await page.waitForFunction(([selector, bottom]) => Math.abs(document.querySelector(selector)!.getBoundingClientRect().bottom - bottom) < 1, [CARD, viewport.height - 24 - 120] as const);

    // A tall stack would push it over the header: it stops 8 px below the header block.
    await setStack(700);
    // The screen's header may still be on its way on a busy machine: it is read again with the card
    // each time, never once before the card has settled.
    await page.waitForFunction((selector) => {
      const header = document.querySelector("main h1")?.parentElement?.parentElement?.getBoundingClientRect();
      return header !== undefined && Math.abs(document.querySelector(selector)!.getBoundingClientRect().top - (header.bottom + 8)) < 1;
    }, CARD);
    await setStack(0);
    await page.waitForFunction(([selector, bottom]) => Math.abs(document.querySelector(selector)!.getBoundingClientRect().bottom - bottom) < 1, [CARD, viewport.height - 16] as const);
  });

  it.each([1100, 1300])("leaves the editor's properties and cheque uncovered at %i px", async (width) => {
    await start("ar", { width, templates: [template], settings: { onboarding: welcomeDone } });
    await page.evaluate(() => (location.hash = "#/templates/tpl-guide"));
    await page.waitForSelector("[data-canvas-sheet]");
    await page.waitForSelector(CARD);
    // The card collapses by itself where it would cover the cheque; nothing of it lies on the panel.
    await page.waitForFunction((selector) => {
      const card = document.querySelector(selector)!.getBoundingClientRect();
      return [...document.querySelectorAll("[data-canvas-sheet], [data-side-panel=docked]")].every((element) => {
        const box = element.getBoundingClientRect();
        return Math.min(card.right, box.right) <= Math.max(card.left, box.left) || Math.min(card.bottom, box.bottom) <= Math.max(card.top, box.top);
      });
    }, CARD);
  });

  it("collapses by itself over the empty templates list, and stays open once expanded by hand", async () => {
    await start("en", { width: 1100, settings: { onboarding: welcomeDone } });
    await page.waitForSelector(`${CARD}[data-collapsed]`);
    const overlap = await page.evaluate((selector) => {
      const card = document.querySelector(selector)!.getBoundingClientRect();
      return [...document.querySelectorAll("[data-guide-keep-clear]")].some((element) => {
        const box = element.getBoundingClientRect();
        return Math.min(card.right, box.right) > Math.max(card.left, box.left) && Math.min(card.bottom, box.bottom) > Math.max(card.top, box.top);
      });
    }, CARD);
    expect(overlap).toBe(false);
    await tabToElement("[data-guide-toggle]");
    await page.keyboard.press("Enter");
    await page.waitForSelector(`${CARD}:not([data-collapsed]) [data-guide-step]`);
    await twoFrames();
    expect(await present(`${CARD}[data-collapsed]`)).toBe(false);
  });

  it("“Show me” on the test step opens the printers section, shows the feeding guide and points at the alignment test", async () => {
    await start("en", { settings: { onboarding: welcomeDone } });
    await page.waitForSelector(CARD);
    if (await present(`${CARD}[data-collapsed]`)) {
      await tabToElement("[data-guide-toggle]");
      await page.keyboard.press("Enter");
    }
    await tabTo(texts.en.showMeTest);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => location.hash === "#/settings?section=printers");
    const bubble = await bubbleAt(1, 1);
    expect(bubble.side).toBe("right");
    const inView = await page.evaluate(() => {
      const guide = document.querySelector("[data-feeding-guide]")!.getBoundingClientRect();
      return guide.top < innerHeight && guide.bottom > 0;
    });
    expect(inView).toBe(true);
    const around = await page.evaluate(() => {
      const anchor = document.querySelector('[data-tour="alignment-test"]')!.getBoundingClientRect();
      const spot = document.querySelector("[data-coach-spotlight]")!.getBoundingClientRect();
      return [spot.left - anchor.left, spot.top - anchor.top, spot.right - anchor.right, spot.bottom - anchor.bottom].map(Math.round);
    });
    expect(around).toEqual([-6, -6, 6, 6]);
    await page.keyboard.press("Enter");
    await page.waitForSelector(BUBBLE, { state: "detached" });
  });

  it("“Show me” on the corners step first points at the wizard's steps, then at the corners once a scan shows them", async () => {
    await start("en", { settings: { onboarding: welcomeDone } });
    await page.waitForSelector(CARD);
    if (await present(`${CARD}[data-collapsed]`)) {
      await tabToElement("[data-guide-toggle]");
      await page.keyboard.press("Enter");
    }
    await tabTo(texts.en.showMeCorners);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => location.hash === "#/templates/new");
    // No corners before a scan: the lead shows the step bar instead.
    expect(await bubbleAt(1, 1)).toEqual({ title: "Start with a blank cheque", side: "bottom" });
    const spotlit = () =>
      page.evaluate(() => {
        const spot = document.querySelector("[data-coach-spotlight]")?.getBoundingClientRect();
        const element = [...document.querySelectorAll("[data-tour]")].find((candidate) => {
          const box = candidate.getBoundingClientRect();
          return spot && Math.abs(spot.left + 6 - box.left) < 1 && Math.abs(spot.top + 6 - box.top) < 1 && Math.abs(spot.right - 6 - box.right) < 1;
        });
        return element?.getAttribute("data-tour") ?? null;
      });
    await expect.poll(spotlit).toBe("wizard-steps");
    await page.keyboard.press("Enter");
    await page.waitForSelector(BUBBLE, { state: "detached" });

    // Acknowledged, the lead stays away while the user chooses a bank and picks a scan.
    await page.locator("input[type=search]").focus();
    await page.keyboard.type("NBE");
    await tabToElement('[data-bank="nbe"]');
    await page.keyboard.press("Enter");
    await tabToElement("[data-wizard-next]");
    await page.keyboard.press("Enter");
    await page.waitForSelector('[data-wizard-step="1"] input[type=file]', { state: "attached" });
    await twoFrames();
    expect(await present(BUBBLE)).toBe(false);
    const unsure = scanPng("frame-shadow", { seed: 1, dpi: 100 });
    await page.setInputFiles('[data-wizard-step="1"] input[type=file]', { name: "frame.png", mimeType: "image/png", buffer: Buffer.from(unsure.bytes) });
    await page.waitForSelector('[data-tour="corners"]', { timeout: 30_000 });
    expect((await bubbleAt(1, 1)).title).toBe("Check the corners");
    await expect.poll(spotlit).toBe("corners");
    await page.keyboard.press("Escape");
    await page.waitForSelector(BUBBLE, { state: "detached" });
    expect(await page.evaluate(() => document.querySelector("[data-new-template-wizard]")?.getAttribute("data-step"))).toBe("2");
  });
});
