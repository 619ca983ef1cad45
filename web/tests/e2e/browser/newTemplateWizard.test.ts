// The new-template wizard in the built app in headless Chromium, by keyboard: the bank search and a
// bank of its own, refused files (no picture, a JPEG cut short), an unsure scan checked corner by corner, a size the proportions
// push past the limits, the slides' direction, and leaving while the edges are being found.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { jpegStructure } from "@/app/images/testing/jpegSegments";
import { scanPng } from "../shared/scanFiles";
import { DIST, launchChromium, serveStatic, skipOnboarding, type ChromiumSession, type StaticServer } from "./support";

const texts = {
  en: {
    otherName: "Type the bank name to continue",
    unsupported: "This file type is not supported. Use a PDF, PNG or JPG.",
    cut: "The file could not be read: the picture is cut short",
    detecting: "Finding the cheque edges…",
    check: "Please check the corners",
    tooLarge: "Width must be at most 400 mm and height at most 300 mm",
  },
  ar: {
    otherName: "اكتب اسم البنك للمتابعة",
    unsupported: "نوع هذا الملف غير مدعوم. استخدم ملف PDF أو PNG أو JPG.",
    cut: "تعذّرت قراءة الملف: الصورة ناقصة",
    detecting: "جارٍ البحث عن حواف الشيك…",
    check: "يُرجى التحقق من الزوايا",
    tooLarge: "يجب ألا يزيد العرض على 400 مم والارتفاع على 300 مم",
  },
} as const;

// The first inline offset each entering step starts from.
const SLIDE_PROBE = `
  window.__steps = [];
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node instanceof HTMLElement && node.dataset.wizardStep !== undefined) {
          const match = /translateX\\((-?[0-9.]+)px\\)/.exec(node.style.transform);
          window.__steps.push([Number(node.dataset.wizardStep), match ? Number(match[1]) : 0]);
        }
  }).observe(document.body, { childList: true, subtree: true });
`;

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;
let work = "";
const files: Record<"unsure" | "large" | "text" | "cut", string> = { unsure: "", large: "", text: "", cut: "" };

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-wizard-"));
  files.unsure = join(work, "frame.png");
  writeFileSync(files.unsure, scanPng("frame-shadow", { seed: 1, dpi: 100 }).bytes);
  files.large = join(work, "lid.png");
  writeFileSync(files.large, scanPng("white-lid", { seed: 1, dpi: 300 }).bytes);
  files.text = join(work, "notes.txt");
  writeFileSync(files.text, "not a picture");
  files.cut = join(work, "scan.jpg");
  const whole = jpegStructure();
  writeFileSync(files.cut, whole.subarray(0, whole.length - 8));
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await page.setViewportSize({ width: 1300, height: 900 });
  await skipOnboarding(page, server.origin);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const wizard = () => page.locator("[data-new-template-wizard]");
const stepOf = async () => Number(await wizard().getAttribute("data-step"));
const isFocused = (selector: string) => page.locator(selector).evaluate((el) => el === document.activeElement);

/** A fresh wizard in the language, with the slide probe installed. */
async function openWizard(language: "en" | "ar") {
  await page.goto(`${server.origin}/#/templates/new`);
  await page.waitForSelector("[data-rail]");
  if ((await page.evaluate(() => document.documentElement.lang)) !== language) {
    await page.locator(`[role=radio]:has([lang=${language}])`).click();
    await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
  }
  await page.reload();
  await wizard().waitFor();
  await page.evaluate(SLIDE_PROBE);
}

/** Presses Tab until the element has the focus. */
async function tabTo(selector: string) {
  for (let i = 0; i < 80 && !(await isFocused(selector)); i += 1) await page.keyboard.press("Tab");
  expect(await isFocused(selector)).toBe(true);
}

/** Chooses a bank by keyboard: the search, then Tab to its card and Enter. */
async function chooseBank(search: string, id: string) {
  await page.locator("input[type=search]").focus();
  await page.keyboard.type(search);
  await tabTo(`[data-bank="${id}"]`);
  await page.keyboard.press("Enter");
  await expect.poll(() => page.locator(`[data-bank="${id}"]`).getAttribute("aria-pressed")).toBe("true");
}

/** The file the picture step's chooser hands over (the test's stand-in for the system's dialog). */
const pick = (path: string) => page.setInputFiles('[data-new-template-wizard] [data-wizard-step="1"] input[type=file]', path);

async function pressNext() {
  await tabTo("[data-wizard-next]");
  await page.keyboard.press("Enter");
}

/** The wizard's "w × h" texts that do not show the width first in the page's reading direction. */
const sizesOutOfOrder = () =>
  page.evaluate(() => {
    const rtl = document.documentElement.dir === "rtl";
    const wrong: string[] = [];
    const walker = document.createTreeWalker(document.querySelector("[data-new-template-wizard]")!, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent ?? "";
      const match = /([0-9][0-9.]*) × ([0-9][0-9.]*)/.exec(text);
      if (!match) continue;
      const xOf = (start: number, length: number) => {
        const range = document.createRange();
        range.setStart(node, start);
        range.setEnd(node, start + length);
        return range.getBoundingClientRect().x;
      };
      const width = xOf(match.index, match[1]!.length);
      const height = xOf(match.index + match[0].length - match[2]!.length, match[2]!.length);
      if (rtl ? width < height : width > height) wrong.push(text);
    }
    return wrong;
  });

const previewData = () => page.locator('[data-tour="corners"] canvas[data-preview]').evaluate((canvas: HTMLCanvasElement) => canvas.toDataURL());

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const text = texts[language];

  it("searches banks, asks a typed name for 'other', refuses a file that is no picture and a JPEG cut short", async () => {
    await openWizard(language);
    await chooseBank("الاهلي", "nbe");
    const ids = await page.locator("[data-bank]").evaluateAll((cards) => cards.map((card) => card.getAttribute("data-bank")));
    expect(ids).toEqual(expect.arrayContaining(["nbe", "abk"]));
    expect(ids.at(-1)).toBe("other");
    expect(ids.filter((id) => id === "other")).toHaveLength(1);

    await tabTo('[data-bank="other"]');
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator("[data-block-reason]").textContent()).toBe(text.otherName);
    expect(await page.locator("[data-wizard-next]").isDisabled()).toBe(true);
    await tabTo("#wizard-other-bank");
    await page.keyboard.type("Misr Co-operative");
    await expect.poll(() => page.locator("[data-block-reason]").count()).toBe(0);
    await pressNext();
    await expect.poll(stepOf).toBe(1);

    await pick(files.text);
    await expect.poll(() => page.locator("[data-toast]").textContent()).toContain(text.unsupported);
    expect(await stepOf()).toBe(1);
    // The message stands above the bar of Back and Next, never over it.
    const toast = (await page.locator("[data-toast]").boundingBox())!;
    const bar = (await page.locator("[data-new-template-wizard] footer").boundingBox())!;
    expect(toast.y + toast.height).toBeLessThanOrEqual(bar.y);
    // A JPEG cut short is not taken with its missing part grey.
    await pick(files.cut);
    await expect.poll(() => page.locator("[data-toast]").allTextContents().then((all) => all.join(" "))).toContain(text.cut);
    expect(await stepOf()).toBe(1);
  });

  it("checks an unsure scan's corners by keyboard, then refuses a size its proportions push too high", async () => {
    await openWizard(language);
    await chooseBank("Arab Bank", "arabbank");
    await pressNext();
    const stepperTop = () => page.locator('[data-tour="wizard-steps"]').evaluate((el) => el.getBoundingClientRect().top);
    const stepperAt = await stepperTop();
    await pick(files.unsure);
    await page.locator("[data-corner-editor]").waitFor({ timeout: 30_000 });
    expect(await stepOf()).toBe(2);
    // The header's subtitle (bank and source) came without moving the stepper; Confirm is the one primary action.
    expect(await page.locator("[data-new-template-wizard] header p").textContent()).not.toBe("\u00a0");
    expect(await stepperTop()).toBe(stepperAt);
    expect(await page.locator(`[data-new-template-wizard] button[class~="hover:bg-accent-hover"]`).evaluateAll((buttons) => buttons.map((b) => b.hasAttribute("data-confirm-corners")))).toEqual([true]);
    // Handles are measured once the step has slid into place.
    await page.waitForFunction(() => ["", "none"].includes(document.querySelector<HTMLElement>('[data-wizard-step="2"]')?.style.transform ?? "x"));
    expect(await wizard().textContent()).toContain(text.check);

    // The editor is laid out left to right in every language.
    const editor = page.locator("[data-corner-editor]");
    expect(await editor.evaluate((el) => getComputedStyle(el).direction)).toBe("ltr");
    const left = (await page.locator('[data-corner="tl"]').boundingBox())!;
    const right = (await page.locator('[data-corner="tr"]').boundingBox())!;
    expect(left.x).toBeLessThan(right.x);

    await expect.poll(() => page.locator('[data-tour="corners"] canvas[data-preview]').count(), { timeout: 20_000 }).toBe(1);
    const firstPreview = await previewData();
    await tabTo('[data-corner="tl"]');
    const before = (await page.locator('[data-corner="tl"]').boundingBox())!;
    await page.keyboard.press("Shift+ArrowRight");
    const after = (await page.locator('[data-corner="tl"]').boundingBox())!;
    expect(after.x - before.x).toBeCloseTo(10, 0);
    await expect.poll(previewData, { timeout: 20_000 }).not.toBe(firstPreview);

    // The bottom side pulled down until the corners are taller than wide on paper.
    await tabTo('[data-side="bottom"]');
    for (let i = 0; i < 16; i += 1) await page.keyboard.press("Shift+ArrowDown");
    await tabTo('[data-corner="br"]');
    await page.keyboard.press("Enter");
    await expect.poll(stepOf, { timeout: 20_000 }).toBe(3);
    // The measured size, the presets and the summary all read the width first.
    expect(await page.locator("[data-measured-size]").count()).toBe(1);
    expect(await sizesOutOfOrder()).toEqual([]);
    await tabTo("[data-wizard-back]");
    await page.keyboard.press("Enter");
    await expect.poll(stepOf).toBe(2);
    await tabTo("[data-confirm-corners]");
    await page.keyboard.press("Enter");
    await expect.poll(stepOf, { timeout: 20_000 }).toBe(3);

    await tabTo("#wizard-width");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("350");
    await expect.poll(() => page.locator("[data-block-reason]").textContent()).toBe(text.tooLarge);
    expect(await page.locator("[data-wizard-create]").isDisabled()).toBe(true);
    expect(Number(await page.locator("#wizard-height").inputValue())).toBeGreaterThan(300);

    // Steps slide in from the side of travel, mirrored right to left.
    const forward = language === "en" ? 12 : -12;
    const slides = await page.evaluate(() => (window as unknown as { __steps: [number, number][] }).__steps);
    expect(slides).toEqual([
      [1, forward],
      [2, forward],
      [3, forward],
      [2, -forward],
      [3, forward],
    ]);

    // The stepper by keyboard: Corners goes back to them; Fields, never a finished step, to the size.
    await tabTo('[data-tour="wizard-steps"] [data-step="corners"] button');
    await page.keyboard.press("Enter");
    await expect.poll(stepOf).toBe(2);
    await tabTo('[data-tour="wizard-steps"] [data-step="fields"] button');
    await page.keyboard.press("Enter");
    await expect.poll(stepOf).toBe(3);
  });

  it("stops without a word when the screen is left while the edges are being found", async () => {
    await openWizard(language);
    await chooseBank("NBE", "nbe");
    await pressNext();
    await pick(files.large);
    await expect.poll(() => wizard().textContent(), { timeout: 30_000 }).toContain(text.detecting);
    await page.locator("[data-rail] button").first().focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => wizard().count()).toBe(0);

    // A second wizard reads the same scan to the end; the first one's detection has had as long.
    await page.goto(`${server.origin}/#/templates/new`);
    await wizard().waitFor();
    await chooseBank("NBE", "nbe");
    await pressNext();
    await pick(files.large);
    await expect.poll(stepOf, { timeout: 30_000 }).toBe(3);
    expect(await page.locator("[data-toast]").count()).toBe(0);
    expect(await page.evaluate(() => location.hash)).toBe("#/templates/new");
    // A sure scan skipped the corners; back on them, their straightened preview is drawn at once.
    await tabTo("[data-wizard-back]");
    await page.keyboard.press("Enter");
    await expect.poll(stepOf).toBe(2);
    await expect.poll(() => page.locator('[data-tour="corners"] canvas[data-preview]').count(), { timeout: 20_000 }).toBe(1);
  });
});
