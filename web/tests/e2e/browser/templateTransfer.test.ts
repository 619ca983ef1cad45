// Export and import of templates in headless Chromium over the browser runtime's database, by
// keyboard only, in English and Arabic.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

const texts = {
  en: {
    legacy: "Made by an older version of Tallyquill: it has no checksum.",
    replaceHint: "Its layout is replaced.",
    submit: "Import 3 templates",
    done: "3 templates imported",
    reminder: "Print the alignment test once on this printer before printing cheques.",
    next: "ArrowRight",
  },
  ar: {
    legacy: "أُنشئ بإصدار أقدم من Tallyquill: ليس فيه مجموع تحقق.",
    replaceHint: "يُستبدل تخطيطه.",
    submit: "استيراد 3 قوالب",
    done: "استُوردت 3 قوالب",
    reminder: "اطبع اختبار المحاذاة مرة واحدة على هذه الطابعة قبل طباعة الشيكات.",
    next: "ArrowLeft",
  },
};

/** Presses Tab until the element matching `selector` has the focus. */
async function tabTo(selector: string) {
  const target = harness.page.locator(selector).first();
  for (let i = 0; i < 60 && !(await target.evaluate((el) => el === document.activeElement)); i += 1) await harness.page.keyboard.press("Tab");
  expect(await target.evaluate((el) => el === document.activeElement)).toBe(true);
}

describe.each(["en", "ar"] as const)("in %s", (lang) => {
  const text = texts[lang];

  it("shows each picked file's problem, replaces a clash chosen by arrows, and reminds of the alignment test, which its action opens", async () => {
    await harness.open("template-transfer", { lang, width: 1300, height: 900, reduceMotion: true });
    const page = harness.page;
    await page.evaluate(() => window.tqTransfer!.pickEveryKind());
    await tabTo('[data-action="import"]');
    await page.keyboard.press("Enter");
    await page.locator("[data-import-candidate]").first().waitFor();

    const files = await page.$$eval("[data-import-file]", (sections) =>
      sections.map((section) => [section.getAttribute("data-import-file"), section.querySelector("[data-problem-tone]")?.getAttribute("data-problem-tone") ?? null]),
    );
    expect(files).toEqual([
      ["ok", null],
      ["damaged", "danger"],
      ["too_big", "danger"],
      ["newer_version", "warning"],
      ["not_a_templates_file", "danger"],
      ["unreadable", "danger"],
      ["ok", null],
    ]);
    expect(await page.locator('[data-import-file="ok"]').last().textContent()).toContain(text.legacy);

    const conflict = page.locator("[data-conflict]");
    expect(await conflict.getAttribute("data-conflict")).toBe("keepBoth");
    await tabTo('[data-conflict] [role="radio"][aria-checked="true"]');
    await page.keyboard.press(text.next);
    expect(await conflict.getAttribute("data-conflict")).toBe("replace");
    expect(await conflict.textContent()).toContain(text.replaceHint);

    const submit = page.locator("[data-import-dialog]").locator("xpath=ancestor::*[@role='dialog']").locator("footer button").last();
    expect(await submit.textContent()).toBe(text.submit);
    await tabTo("[role='dialog'] footer button:last-child");
    await page.keyboard.press("Enter");
    await page.getByText(text.done).waitFor();
    expect(await page.evaluate(() => window.tqTransfer!.names())).toEqual(["Cash", "Current account", "Rent"]);
    expect(await page.locator("[data-alignment-reminder]").textContent()).toContain(text.reminder);
    await tabTo("[data-alignment-reminder] button:not([aria-label])");
    await page.keyboard.press("Enter");
    await page.locator("[data-alignment-step]").waitFor();
  });
});
