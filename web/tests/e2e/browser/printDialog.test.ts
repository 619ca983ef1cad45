// The print dialog in headless Chromium over fake parts, printing with the browser's own print,
// driven by the keyboard only, in English and Arabic.
import type { Locator } from "playwright-core";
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
  en: { savePdf: "Save PDF", print: "Print", printAnyway: "Print anyway", yes: "Yes, it printed", offPage: "larger than an A4 page", more: "and 2 more warnings", six: "6 warnings" },
  ar: { savePdf: "حفظ PDF", print: "طباعة", printAnyway: "اطبع على أي حال", yes: "نعم، طُبع", offPage: "أكبر من صفحة A4", more: "وتنبيهان آخران", six: "6 تنبيهات" },
};

const dialog = () => harness.page.getByRole("dialog");
const primary = () => harness.page.locator("[data-print-primary]");
const record = () => harness.page.evaluate(() => window.tqPrint!);

async function isFocused(target: Locator): Promise<boolean> {
  return target.evaluate((element) => element === document.activeElement);
}

/** Presses Tab until `target` has the focus. */
async function tabTo(target: Locator) {
  for (let i = 0; i < 30 && !(await isFocused(target)); i += 1) await harness.page.keyboard.press("Tab");
  expect(await isFocused(target)).toBe(true);
}

/** A fresh screen with these parts, sizes and warnings, and its dialog opened from the keyboard. */
async function openDialog(params: unknown = {}) {
  await harness.page.evaluate((given) => window.tqPrint!.setUp(given as never), params);
  await dialog().waitFor({ state: "detached" });
  await tabTo(harness.page.locator("[data-open-print]"));
  await harness.page.keyboard.press("Enter");
  await dialog().waitFor();
  await harness.page.locator("[data-loading-guide]").waitFor();
}

describe.each(["en", "ar"] as const)("in %s", (lang) => {
  const text = texts[lang];
  beforeAll(async () => {
    await harness.open("print-dialog", { lang, width: 1300, height: 900, reduceMotion: true });
  });

  it("Save as PDF instead hides the printing parts, reads the save text, and saving closes the dialog", async () => {
    await openDialog();
    expect(await primary().textContent()).toBe(text.print);
    const printer = harness.page.locator("#pj-printer");
    await tabTo(printer);
    for (let i = 0; i < 5 && (await printer.inputValue()) !== "__pdf__"; i += 1) await harness.page.keyboard.press("ArrowDown");
    expect(await printer.inputValue()).toBe("__pdf__");
    for (const part of ["#pj-system-printer", "[data-paper-option]", "[data-print-summary]", "[data-loading-guide]"]) {
      expect(await dialog().locator(part).count(), part).toBe(0);
    }
    expect(await primary().textContent()).toBe(text.savePdf);
    await tabTo(primary());
    await harness.page.keyboard.press("Enter");
    await dialog().waitFor({ state: "detached" });
    expect((await record()).exports).toBe(1);
  });

  it("prints a cheque with the browser's print and records it once it is confirmed", async () => {
    await openDialog({ variant: "single" });
    await tabTo(primary());
    await harness.page.keyboard.press("Enter");
    const yes = dialog().getByRole("button", { name: text.yes });
    await yes.waitFor();
    expect(await dialog().locator("[data-print-counter]").textContent()).toBe("1 / 1");
    expect(await dialog().locator("[data-print-counter]").getAttribute("dir")).toBe("ltr");
    await tabTo(yes);
    await harness.page.keyboard.press("Enter");
    await dialog().waitFor({ state: "detached" });
    const done = await record();
    expect(done.prints).toEqual([1]);
    expect(done.confirms).toEqual([{ good: 1, printerName: "Default" }]);
    expect(done.finished).toEqual([1]);
    expect(await harness.page.locator("#tallyquill-print-root .tq-print-page").count()).toBe(0);
  });

  it("warns of a cheque that falls off the page before the screen's warnings, and summarises past four", async () => {
    const warnings = ["Row 2: no payee", "Row 3: a Friday", "Row 4: duplicate", "Row 5: no date", "Row 6: no amount"];
    await openDialog({ sizes: [{ widthMm: 250, heightMm: 100 }], warnings, parts: [["#1"], ["#2"]] });
    const list = dialog().locator("[data-print-warnings]");
    expect(await list.getAttribute("data-print-warnings")).toBe("6");
    expect(await list.locator("h3").textContent()).toBe(text.six);
    const items = await list.locator("li").allTextContents();
    expect(items).toHaveLength(4);
    expect(items[0]).toContain(text.offPage);
    expect(items.slice(1)).toEqual(warnings.slice(0, 3));
    expect(await list.locator("[data-more-warnings]").textContent()).toBe(text.more);
    expect(await primary().textContent()).toBe(text.printAnyway);
    expect(await primary().getAttribute("class")).toContain("bg-danger");
  });
});
