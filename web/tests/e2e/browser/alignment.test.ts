// The alignment dialog and the feeding guide in Chromium, in English and Arabic, from the keyboard
// alone: every step, back through the step indicator, and the Arabic guide laid out right to left.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import commonAr from "@/app/i18n/ar.json";
import commonEn from "@/app/i18n/en.json";
import alignmentAr from "@/features/alignment/i18n/ar.json";
import alignmentEn from "@/features/alignment/i18n/en.json";
import batchAr from "@/features/batch/i18n/ar.json";
import batchEn from "@/features/batch/i18n/en.json";
import { feedingGuideTexts } from "@/features/alignment/feedingGuideTexts";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

const page = () => harness.page;
const tables = {
  en: { ...alignmentEn, common: commonEn, defaultProfile: batchEn.printDialog.defaultProfile },
  ar: { ...alignmentAr, common: commonAr, defaultProfile: batchAr.printDialog.defaultProfile },
};
/** A name inside a sentence, isolated in its own direction. */
const isolate = (text: string) => `\u2068${text}\u2069`;

/** A translated text with its values filled in. */
const fill = (text: string, values: Record<string, string | number> = {}) =>
  text.replace(/\{\{(\w+)\}\}/g, (_, key: string) => String(values[key]));

/** What a keyboard user hears for the focused element: its label, else its text, else its id. */
const focusedName = () =>
  page().evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    return element?.getAttribute("aria-label") ?? element?.textContent?.trim() ?? "";
  });
const focusedId = () => page().evaluate(() => document.activeElement?.id ?? "");

/** Moves focus with Tab until the named control has it. */
async function tabTo(name: string, byId = false, limit = 40): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    if ((byId ? await focusedId() : await focusedName()) === name) return;
    await page().keyboard.press("Tab");
  }
  throw new Error(`Tab never reached "${name}"; focus is on "${await focusedName()}"`);
}

async function press(name: string): Promise<void> {
  await tabTo(name);
  await page().keyboard.press("Enter");
}

const waitForStep = (step: string) => page().waitForSelector(`[data-alignment-step="${step}"]`, { state: "visible" });
const summary = (key: string) => page().locator(`[role="dialog"] [data-summary="${key}"]`).textContent();

describe.each(["en", "ar"] as const)("the alignment dialog in %s", (lang) => {
  const t = tables[lang];
  const mm = t.common.units.mm;

  it("goes through every step by keyboard, back through the indicator, and saves", async () => {
    await harness.open("alignment", { lang, params: { show: "dialog", face: null } });
    await waitForStep("print");
    await page().waitForFunction((name) => {
      const button = Array.from(document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')).find((b) => b.textContent?.trim() === name);
      return button !== undefined && !button.disabled;
    }, t.alignment.print);
    expect(await page().locator('[role="dialog"] [data-step]').count()).toBe(5);
    expect(await page().locator('[data-feeding-guide="insert"] figure').getAttribute("lang")).toBe(lang);
    await page().waitForSelector("[data-alignment-preview] [data-cheque-surface]");

    await press(t.alignment.print);
    await waitForStep("face");
    // The printer is named once, as a quoted name: never "the printer Default printer".
    expect(await page().locator("[data-face-question]").textContent()).toContain(fill(t.face.remember, { profile: isolate(t.defaultProfile) }));
    await press(t.face.up);
    await waitForStep("hold");
    // The answered step's buttons are gone: focus stays in the dialog, where Tab and Escape work.
    await page().waitForFunction(() => document.activeElement?.closest('[role="dialog"]') != null);
    expect(await page().locator('[data-alignment-step="hold"] li').allTextContents()).toEqual([
      t.alignment.hold1,
      t.alignment.hold2,
      fill(t.alignment.hold3, { ruler: 10 }),
      t.alignment.hold4,
    ]);
    await press(t.alignment.next);
    await waitForStep("adjust");

    const more = fill(t.alignment.more, { label: t.alignment.moveAcross });
    await press(more);
    await page().keyboard.press("Enter");
    expect(await summary("moveAcross")).toBe(`+1.0 ${mm}`);
    await tabTo("align-ruler-x", true);
    await page().keyboard.type("99");
    await page().keyboard.press("Tab");
    expect([await summary("scaleAcross"), await summary("scaleDown")]).toEqual(["101.01 %", "101.01 %"]);

    // Back to "hold" through the indicator (step 3 of 5), then on again: the entries are kept.
    await press(`3. ${t.alignment.steps.hold}`);
    await waitForStep("hold");
    await press(t.alignment.next);
    await waitForStep("adjust");
    expect(await summary("moveAcross")).toBe(`+1.0 ${mm}`);

    await press(t.alignment.save);
    await waitForStep("save");
    expect(await summary("scaleDown")).toBe("101.01 %");
    expect(await page().locator('[data-alignment-step="save"]').textContent()).toContain(
      fill(t.alignment.saved, { profile: isolate(t.defaultProfile), template: isolate("Main account") }),
    );
    expect(await page().locator("[data-success-mark]").count()).toBe(1);
    await press(t.alignment.done);
    await page().waitForFunction(() => window.alignment?.closed === 1);
    const prints = await page().evaluate(() => window.alignment!.prints);
    expect(prints).toEqual([
      { alignmentTest: true, adjustments: { "tpl-1": { offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 } }, fields: expect.any(Number) },
    ]);
  });

  it("leaves the face step out for a printer whose face is known", async () => {
    await harness.open("alignment", { lang, params: { show: "dialog", face: "down" } });
    await waitForStep("print");
    await page().waitForFunction(() => document.querySelectorAll('[role="dialog"] [data-step]').length === 4);
    await page().waitForSelector('[role="dialog"] button:not([disabled]) >> text=' + t.alignment.print);
    await press(t.alignment.print);
    await waitForStep("hold");
    await press(`1. ${t.alignment.steps.print}`);
    await waitForStep("print");
  });
});

describe("the feeding guide", () => {
  it("reads the Arabic texts right to left, cards from the right", async () => {
    await harness.open("alignment", { lang: "ar", params: { show: "guide", variant: "fullSequence", guideLang: "ar", guideFace: "down" } });
    const figure = page().locator("figure[data-guide-variant=fullSequence]");
    expect([await figure.getAttribute("dir"), await figure.getAttribute("lang")]).toEqual(["rtl", "ar"]);
    const texts = feedingGuideTexts.ar;
    expect(await figure.locator("figcaption").textContent()).toBe(texts.sequenceTitle);
    const cards = figure.locator("[data-guide-card]");
    expect(await cards.locator("p span:last-child").allTextContents()).toEqual([texts.steps[0], texts.steps[1], texts.stepFaceDown, texts.steps[3]]);
    const first = (await cards.nth(0).boundingBox())!;
    const second = (await cards.nth(1).boundingBox())!;
    expect(first.x).toBeGreaterThan(second.x);
    expect(await figure.locator("svg[role=img]").nth(3).getAttribute("aria-label")).toBe(texts.steps[3]);
    expect(await figure.locator("[data-print-dialog-picture] text").allTextContents()).toEqual(
      expect.arrayContaining([texts.dialog.title, texts.dialog.tray, texts.dialog.helper, texts.dialog.print]),
    );
  });

  it("shows every card at once when motion is reduced, and the chip and caption of a single picture", async () => {
    await harness.open("alignment", { lang: "en", reduceMotion: true, params: { show: "guide", variant: "fullSequence", guideLang: "en" } });
    // The guide's pictures load with their own script: wait for the last card before reading it.
    await page().waitForSelector('[data-guide-card="4"]');
    const opacity = await page().evaluate(() => getComputedStyle(document.querySelector('[data-guide-card="4"]')!).opacity);
    expect(opacity).toBe("1");
    await harness.open("alignment", { lang: "en", params: { show: "guide", variant: "faceDown", guideLang: "en" } });
    expect(await page().locator("[data-guide-chip]").textContent()).toBe(feedingGuideTexts.en.chipDown);
    expect(await page().locator("figcaption").textContent()).toBe(feedingGuideTexts.en.faceDown);
    expect(await page().locator("[data-turn-over]").count()).toBe(1);
  });
});

// Screenshots for looking at (never committed): TQ_SHOTS=<folder> makes them.
const shots = process.env.TQ_SHOTS;
const still = () => page().waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
describe.skipIf(!shots)("screenshots", () => {
  it("takes the dialog's steps and the guide in both languages at three widths", async () => {
    mkdirSync(shots!, { recursive: true });
    for (const lang of ["en", "ar"] as const) {
      const t = tables[lang];
      for (const width of [1100, 1300, 1700]) {
        await harness.open("alignment", { lang, width, height: 900, params: { show: "dialog", face: null } });
        await waitForStep("print");
        await page().waitForSelector("[data-alignment-preview] [data-cheque-surface]");
        await still();
        await page().screenshot({ path: join(shots!, `${lang}-${width}-print.png`) });
        await press(t.alignment.print);
        await waitForStep("face");
        await still();
        await page().screenshot({ path: join(shots!, `${lang}-${width}-face.png`) });
        await press(t.face.skip);
        await press(t.alignment.next);
        await waitForStep("adjust");
        await tabTo("align-ruler-x", true);
        await page().keyboard.type("90");
        await page().keyboard.press("Tab");
        await still();
        await page().screenshot({ path: join(shots!, `${lang}-${width}-adjust.png`) });
        await harness.open("alignment", { lang, width, height: 900, params: { show: "guide", variant: "fullSequence", guideLang: lang } });
        await page().waitForFunction(() => getComputedStyle(document.querySelector('[data-guide-card="4"]')!).opacity === "1");
        await page().screenshot({ path: join(shots!, `${lang}-${width}-guide.png`) });
      }
    }
  }, 600_000);
});
