// The settings screen in the built web UI, driven by the keyboard in English and Arabic: tabs in a
// compact window and the section list at the start of a wider one, the section in the address,
// preferences that act at once, the amount-in-words preview, and the printer profiles.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openApp, type AppSession } from "./support";

const texts = {
  en: {
    printers: "Printers",
    general: "General",
    words: "Amount in words",
    fonts: "Fonts",
    reduceMotion: "Reduce motion",
    only: "End with “only”",
    currency: "Default currency",
    offsetX: "Offset across",
    printerName: "Printer name",
    add: "Add profile",
    saved: "Printer profile saved",
    useDefault: "Use by default",
    remove: "Delete profile",
    defaultName: "Default",
    dark: "Dark",
    next: "ArrowRight",
  },
  ar: {
    printers: "الطابعات",
    general: "عام",
    words: "المبلغ كتابةً",
    fonts: "الخطوط",
    reduceMotion: "تقليل الحركة",
    only: "إنهاء الإنجليزية بـ «only»",
    currency: "العملة الافتراضية",
    offsetX: "الإزاحة أفقيًا",
    printerName: "اسم الطابعة",
    add: "إضافة ملف تعريفي",
    saved: "حُفظ الملف التعريفي للطابعة",
    useDefault: "اجعلها الافتراضية",
    remove: "حذف الملف التعريفي",
    defaultName: "الافتراضية",
    dark: "داكن",
    next: "ArrowLeft",
  },
} as const;

const focusedName = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (!element) return "";
    const labelled = element.id ? document.querySelector(`label[for="${CSS.escape(element.id)}"]`)?.textContent : null;
    // Names that quote the other language carry invisible isolates around the quote.
    const name = element.getAttribute("aria-label") ?? element.getAttribute("placeholder") ?? labelled ?? element.textContent ?? "";
    return name.replace(/[\u2066-\u2069]/g, "").trim();
  });

/** Presses Tab until the focused element is named `name`; fails after a full round of the page. */
async function tabTo(page: Page, name: string) {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  for (let i = 0; i < 80; i += 1) {
    await page.keyboard.press("Tab");
    if ((await focusedName(page)) === name) return;
  }
  throw new Error(`Tab never reached ${name}`);
}

const section = (page: Page) => page.evaluate(() => new URLSearchParams(location.hash.split("?")[1] ?? "").get("section"));

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const t = texts[language];
  let app: AppSession;
  let page: Page;

  async function open(query = "") {
    await page.goto(`${app.origin}/#/settings${query}`);
    await page.waitForSelector("[data-settings-section]");
  }

  async function openSection(name: string, id: string) {
    await tabTo(page, name);
    await page.keyboard.press("Enter");
    await page.waitForSelector(`[data-settings-section=${id}]`);
  }

  beforeAll(async () => {
    app = await openApp("/");
    page = app.page;
    await page.setViewportSize({ width: 1300, height: 900 });
    await open("?section=general");
    if (language === "ar") {
      await page.locator("[data-settings-section] [role=radio]:has([lang=ar])").click();
      await page.waitForFunction(() => document.documentElement.dir === "rtl");
    }
  }, 60_000);

  afterAll(async () => {
    await app?.close();
  });

  it("lists the sections at the start from 1200 px and as tabs below; choosing one replaces the address", async () => {
    await open("?section=bogus");
    expect(await page.getAttribute("[data-settings-section]", "data-settings-section")).toBe("general");
    const nav = await page.locator("[data-settings-nav]").boundingBox();
    const content = await page.locator("[data-settings-section] section").first().boundingBox();
    if (language === "en") expect(nav!.x + nav!.width).toBeLessThanOrEqual(content!.x);
    else expect(nav!.x).toBeGreaterThanOrEqual(content!.x + content!.width);

    const entries = await page.evaluate(() => history.length);
    await openSection(t.printers, "printers");
    expect(await section(page)).toBe("printers");
    expect(await page.getAttribute("[data-settings-nav] [aria-current]", "data-section")).toBe("printers");
    await openSection(t.general, "general");
    expect(await section(page)).toBeNull();
    expect(await page.evaluate(() => history.length)).toBe(entries);

    await page.setViewportSize({ width: 1100, height: 900 });
    await page.waitForSelector("[role=tablist]");
    expect(await page.locator("[data-settings-nav]").count()).toBe(0);
    await tabTo(page, t.general);
    await page.keyboard.press(t.next);
    await page.waitForSelector("[data-settings-section=words]");
    expect(await section(page)).toBe("words");
    expect(await page.evaluate(() => history.length)).toBe(entries);
    await page.setViewportSize({ width: 1300, height: 900 });
  });

  it("applies reduced motion, interface size and theme at once", async () => {
    await open();
    const root = () =>
      page.evaluate(() => ({
        motion: document.documentElement.dataset.reduceMotion,
        size: document.documentElement.style.fontSize,
        theme: document.documentElement.dataset.theme ?? null,
      }));
    await tabTo(page, t.reduceMotion);
    await page.keyboard.press("Space");
    expect((await root()).motion).toBe("true");
    await page.keyboard.press("Space");
    expect((await root()).motion).toBe("false");

    await page.locator("[role=radiogroup] [data-value='100']").focus();
    await page.keyboard.press(t.next);
    expect((await root()).size).toBe("110%");
    await page.keyboard.press(t.next === "ArrowRight" ? "ArrowLeft" : "ArrowRight");
    expect((await root()).size).toBe("100%");

    await tabTo(page, t.dark === "Dark" ? "System" : "النظام");
    await page.keyboard.press(t.next);
    await page.keyboard.press(t.next);
    expect((await root()).theme).toBe("dark");
    await page.keyboard.press(t.next);
    expect((await root()).theme).toBeNull();
  });

  it("rewrites the preview as soon as “only” or the currency changes", async () => {
    await open("?section=words");
    const english = () => page.locator("[data-preview-words=en]").textContent();
    const before = (await english())!;
    expect(before).toMatch(/only$/);
    expect(before).not.toContain("\u00A0");
    await tabTo(page, t.only);
    await page.keyboard.press("Space");
    expect(await english()).not.toMatch(/only/);
    await tabTo(page, t.currency);
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => /dollars/i.test(document.querySelector("[data-preview-words=en]")?.textContent ?? ""));
    expect(await page.locator("[data-preview-words=ar]").textContent()).toMatch(/\S/);
  });

  it("keeps “Default” without a delete, reads Arabic-Indic digits and stores the offset", async () => {
    await open("?section=printers");
    await page.waitForSelector("[data-correction-preview]");
    expect(await page.locator("[data-settings-section] [aria-haspopup]").first().textContent()).toContain(t.defaultName);
    expect(await page.getByRole("button", { name: t.remove }).count()).toBe(0);
    const before = await page.getAttribute("[data-outline=corrected]", "data-path");

    await tabTo(page, t.offsetX);
    await page.keyboard.press("Control+A");
    await page.keyboard.type("١٫٥");
    await page.keyboard.press("Tab");
    const input = page.getByLabel(t.offsetX, { exact: true });
    expect(await input.inputValue()).toBe("1.5");
    expect(await page.getAttribute("[data-outline=corrected]", "data-path")).not.toBe(before);

    await open("?section=general");
    await open("?section=printers");
    await page.waitForFunction((name) => {
      const label = [...document.querySelectorAll("label")].find((l) => l.textContent === name);
      return (document.getElementById(label?.htmlFor ?? "") as HTMLInputElement | null)?.value === "1.5";
    }, t.offsetX);
  });

  it("adds a profile once, makes it the default, and deleting it makes Default the default again", async () => {
    const name = `Office-${language}`;
    await open("?section=printers");
    await tabTo(page, t.printerName);
    await page.keyboard.type(name);
    await page.keyboard.press("Escape");
    await tabTo(page, t.add);
    await page.keyboard.press("Enter");
    await page.waitForFunction((text) => [...document.querySelectorAll("[data-toast-stack] [role]")].some((toast) => toast.textContent?.includes(text)), t.saved);
    await page.waitForSelector(`[data-settings-section] [aria-haspopup]:has-text("${name}")`);

    // Counts the toasts that appear from now on.
    await page.evaluate(() => {
      const counted = window as unknown as { __toasts: number };
      counted.__toasts = 0;
      new MutationObserver((records) => {
        for (const record of records) counted.__toasts += [...record.addedNodes].filter((node) => node instanceof HTMLElement && node.matches("[role]")).length;
      }).observe(document.querySelector("[data-toast-stack]")!, { childList: true, subtree: true });
    });
    await tabTo(page, t.printerName);
    await page.keyboard.type(name);
    await page.keyboard.press("Escape");
    await tabTo(page, t.add);
    await page.keyboard.press("Enter");
    expect(await page.getByPlaceholder(t.printerName).inputValue()).toBe(name);

    await tabTo(page, t.useDefault);
    await page.keyboard.press("Enter");
    await page.waitForFunction((text) => document.querySelector("[data-printer-label]")?.textContent?.includes(text), name);
    await tabTo(page, t.remove);
    await page.keyboard.press("Enter");
    await page.waitForFunction((text) => document.querySelector("[data-printer-label]")?.textContent?.endsWith(text), t.defaultName);
    await page.waitForSelector(`[data-settings-section] [aria-haspopup]:has-text("${t.defaultName}")`);
    expect(await page.getByRole("button", { name: t.remove }).count()).toBe(0);
    // The database runs one statement after another: a save for the second add would have been
    // answered, and its toast shown, before the deletion was.
    expect(await page.evaluate(() => (window as unknown as { __toasts: number }).__toasts)).toBe(0);
  });
});
