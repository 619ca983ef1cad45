// The fill screen in the Vite-served web UI (browser mode: sql.js in the page), driven by the
// keyboard in English and Arabic: the template chosen, a payee suggestion picked by arrows, amount
// and date typed and the preview following; a bad amount, the run language picker and a stamp
// without its picture.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { withTemplateLanguage } from "@/app/model/language";
import { newField } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { openHarness, type HarnessSession } from "./support";

const words = newField("amount_words", { id: "words", lang: "en", zones: [{ x: 20, y: 34, w: 140, h: 7 }] });
const bilingual: Template = withTemplateLanguage(
  sampleTemplate({ id: "tq-fill-both", name: "Fill both", fields: [...sampleTemplate().fields, words] }),
  "en",
);
const arabicOnly: Template = sampleTemplate({ id: "tq-fill-ar", name: "Fill Arabic only", languages: "ar" });
const stamped: Template = sampleTemplate({
  id: "tq-fill-stamp",
  name: "Fill stamped",
  fields: [...sampleTemplate().fields, newField("image", { id: "stamp", label: { en: "Company stamp", ar: "ختم الشركة" }, zones: [{ x: 120, y: 8, w: 30, h: 20 }] })],
});

let session: HarnessSession;
let page: Page;

beforeAll(async () => {
  session = await openHarness();
  page = session.page;
  await page.setViewportSize({ width: 1300, height: 900 });
  await page.goto(`${session.origin}/`);
  await page.waitForSelector("[data-rail]", { timeout: 60_000 });
  // Stored through the page's own repositories, as the designer would.
  await inPage(
    `const { getServices } = await import("/src/app/data/services.ts");
     for (const template of arg.templates) await getServices().repos.templates.save(template);
     for (const payee of arg.payees) await getServices().repos.payees.touch(payee);`,
    { templates: [bilingual, arabicOnly, stamped], payees: ["Delta Co", "Nile Traders", "شركة النيل"] },
  );
});

afterAll(async () => {
  await session?.close();
});

/** Runs `body` as an async function of `arg` in the page, where the page's own modules can be imported. */
function inPage(body: string, arg: unknown): Promise<unknown> {
  return page.evaluate(`(async (arg) => { ${body} })(${JSON.stringify(arg)})`);
}

async function openFill(language: "en" | "ar") {
  await page.goto(`${session.origin}/#/fill`);
  await page.waitForSelector("[data-fill-screen]");
  if ((await page.evaluate(() => document.documentElement.lang)) !== language) {
    // The frame's own language switch, not the run language picker of the screen.
    await page.focus(`[role=radio]:has([lang=${language}]):not([data-run-language] [role=radio])`);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
}

/** Opens the template select from the keyboard, searches and takes the first match. */
async function chooseTemplate(name: string) {
  await page.focus("#fill-template");
  await page.keyboard.press("Enter");
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
  await page.waitForSelector("#fill-date");
}

const previewText = () => page.locator("[data-cheque-surface=preview]").innerText();

async function replaceText(selector: string, text: string) {
  await page.focus(selector);
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

describe.each(["en", "ar"] as const)("in %s", (language) => {
  it("fills a cheque by keyboard and the preview follows", async () => {
    await openFill(language);
    await chooseTemplate("Fill both");
    expect(page.url()).toMatch(/#\/fill\/tq-fill-both$/);
    // Today, shown day first in both languages, never in the system's order.
    expect(await page.inputValue("#fill-date")).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);

    await replaceText("#fill-payee", "Nile");
    await page.waitForSelector("[role=option]");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    expect(await page.inputValue("#fill-payee")).toBe("Nile Traders");

    await replaceText("#fill-amount", "250000");
    await expect.poll(() => page.locator("[data-amount-hint]").innerText()).toMatch(/^250,000\.00 [A-Z]{3}$/);

    // Day, month and year in that order, in both languages; shown back as DD/MM/YYYY.
    await page.focus("#fill-date");
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type(language === "ar" ? "٠١٠٣٢٠٩٩" : "01032099");
    await page.keyboard.press("Tab");
    await expect.poll(() => page.inputValue("#fill-date")).toBe("01/03/2099");
    await expect.poll(() => page.locator("[data-weekday]").innerText()).toBe(language === "ar" ? "الأحد" : "Sunday");

    await expect.poll(previewText).toContain("Nile Traders");
    const preview = await previewText();
    expect(preview).toContain("250,000.00");
    expect(preview).toMatch(/Two Hundred Fifty Thousand/i);
    expect(preview).toContain("01/03/2099");
  });

  it("opens the alignment test for the chosen template", async () => {
    const label = language === "ar" ? "اختبار المحاذاة" : "Alignment test";
    await page.locator("[data-fill-screen] header button", { hasText: label }).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator("#align-template").inputValue()).toBe("tq-fill-both");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator("#align-template").count()).toBe(0);
  });

  it("keeps a bad amount as typed, says what is wrong, and prints nothing without an amount above zero", async () => {
    await replaceText("#fill-amount", "12.345");
    expect(await page.inputValue("#fill-amount")).toBe("12.345");
    const expected = language === "ar" ? "استخدم منزلتين عشريتين على الأكثر." : "Use at most two decimals.";
    await expect.poll(() => page.locator("#fill-amount").evaluate((input) => input.closest(".flex-col")?.textContent ?? "")).toContain(expected);
    await expect.poll(previewText).not.toContain("250,000.00");

    const print = page.locator("[data-tour=print]");
    const pdf = page.locator("[data-fill-screen] header button", { hasText: language === "ar" ? "تصدير PDF" : "Export PDF" });
    for (const text of ["12.345", "0", "-5"]) {
      await replaceText("#fill-amount", text);
      await expect.poll(() => print.isDisabled()).toBe(true);
      expect(await pdf.isDisabled()).toBe(true);
      expect(await page.locator("[data-blocked-amount]").innerText()).toContain(language === "ar" ? "لا مبلغ للطباعة" : "No amount to print");
      // The print shortcut takes the same road, and finds it closed.
      await page.keyboard.press("ControlOrMeta+P");
      expect(await page.locator("#pj-printer").count()).toBe(0);
    }
    await replaceText("#fill-amount", "5");
    await expect.poll(() => print.isDisabled()).toBe(false);
    expect(await page.locator("[data-blocked-amount]").count()).toBe(0);
  });

  it("keeps words written by hand through an unreadable amount and a cleared field", async () => {
    const handWritten = "One hundred pounds only, by hand";
    const replaceButton = page.locator("[data-words-field=words] [role=status] button");
    await replaceText("#fill-amount", "100");
    await replaceText("#fill-w-words", handWritten);
    await expect.poll(previewText).toContain(handWritten);
    for (const text of ["100.005", ""]) {
      await replaceText("#fill-amount", text);
      expect(await page.inputValue("#fill-w-words")).toBe(handWritten);
      expect(await replaceButton.count()).toBe(0);
    }
    await expect.poll(previewText).toContain(handWritten);
    // The amount the words were written for asks nothing; another offers Replace and Keep mine.
    await replaceText("#fill-amount", "100");
    expect(await replaceButton.count()).toBe(0);
    await replaceText("#fill-amount", "300");
    await expect.poll(() => replaceButton.count()).toBe(2);
    expect(await page.inputValue("#fill-w-words")).toBe(handWritten);
    await replaceButton.first().focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.inputValue("#fill-w-words")).toMatch(/Three Hundred/i);
  });

  it("offers the language picker only for a template in both languages, following an Arabic payee", async () => {
    await replaceText("#fill-payee", "شركة");
    await page.keyboard.press("Escape");
    const follows = page.locator("[data-follows-payee]");
    await expect.poll(() => follows.getAttribute("data-follows-payee")).toBe("ar");
    expect(await follows.innerText()).toContain("العربية");

    await chooseTemplate("Fill Arabic only");
    await expect.poll(() => page.locator("[data-run-language]").count()).toBe(0);
  });

  it("puts a missing stamp first among the warnings and prompts for it by the preview", async () => {
    await chooseTemplate("Fill stamped");
    const prompt = language === "ar" ? "اختر التوقيع أو الختم من هذا الحاسوب" : "Choose the signature/stamp on this computer";
    const label = language === "ar" ? "ختم الشركة" : "Company stamp";
    await expect.poll(() => page.locator("[data-missing-images]").innerText()).toContain(prompt);
    expect(await page.locator("[data-missing-images]").innerText()).toContain(label);
    const first = await page.locator("[data-fill-warnings] li").first().innerText();
    expect(first).toContain(label);
  });
});
