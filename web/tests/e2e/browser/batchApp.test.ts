// The batch screen in the built web UI over a stored template, by keyboard, in English and Arabic:
// rows pasted from a spreadsheet without a payee column, the payee for every cheque added as a new
// payee and suggested again, and each step sliding in from the side the user moves towards.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { DIST, launchChromium, serveStatic, typeKeys, type ChromiumSession, type StaticServer } from "./support";
import { storeTemplates } from "./support/storedTemplates";

const template = sampleTemplate({ id: "tq-e2e-batch-app", name: "Batch app" });
/** With the amount in words, which a wide window shows as a column of its own. */
const withWords = sampleTemplate({
  id: "tq-e2e-batch-words",
  name: "Batch with words",
  fields: [...template.fields, newField("amount_words", { id: "words", zones: [{ x: 10, y: 40, w: 150, h: 7 }] })],
});
const PASTED = ["Amount\tDate", "1500\t01/05/2099", "2750.5\t02/05/2099", "300\t03/05/2099"].join("\n");

const texts = {
  en: { paste: "Paste", read: "Read pasted rows", review: "Review 3 cheques", found: "Table found at \u2066A1:B4\u2069 · \u20683\u2069 rows", drawer: "Cheque" },
  ar: { paste: "لصق", read: "قراءة الصفوف الملصقة", review: "مراجعة 3 شيكات", found: "الجدول في \u2066A1:B4\u2069 · \u20683\u2069 صفوف", drawer: "الشيك" },
} as const;
const addPayee = { en: (name: string) => `Add “${name}” as a new payee`, ar: (name: string) => `إضافة «${name}» مستفيدًا جديدًا` };

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await storeTemplates(page, server.origin, [template, withWords]);
  await page.setViewportSize({ width: 1300, height: 900 });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** From the source step to the review of the pasted rows, by keyboard. */
async function pasteToReview(text: (typeof texts)[keyof typeof texts], rows = PASTED) {
  await press(text.paste, false);
  await page.locator("[data-testid=batch-source] textarea").focus();
  await page.keyboard.insertText(rows);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await page.getByTestId("batch-table-found").waitFor();
  await press(text.review);
  await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 3);
}

async function openBatch(language: "en" | "ar", templateId = template.id) {
  await page.goto(`${server.origin}/#/batch?template=${templateId}`);
  await page.reload();
  await page.waitForSelector("[data-testid=batch-source]");
  if ((await page.evaluate(() => document.documentElement.lang)) !== language) {
    await page.focus(`[role=radio]:has([lang=${language}])`);
    await page.keyboard.press("Enter");
    await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
  }
}

/** Presses a button by the keyboard: focused, then Enter. */
async function press(name: string, exact = true) {
  const button = page.getByRole("button", { name, exact });
  await button.focus();
  await page.keyboard.press("Enter");
}

/**
 * Records, for each step that comes in, the sideways offset it starts from.
 */
async function recordSlides() {
  await page.evaluate(() => {
    const seen: number[] = [];
    (window as unknown as { tqSlides: number[] }).tqSlides = seen;
    const screen = document.querySelector("[data-testid=batch-screen]")!;
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (!(node instanceof HTMLElement) || node.parentElement !== screen) continue;
          // The first sideways offset the step is drawn at, in the frames after it is added.
          const index = seen.push(0) - 1;
          let frames = 0;
          const sample = () => {
            const matrix = new DOMMatrixReadOnly(getComputedStyle(node).transform);
            if (matrix.m41 !== 0) seen[index] = matrix.m41;
            else if (++frames < 30) requestAnimationFrame(sample);
          };
          sample();
        }
      }
    }).observe(screen, { childList: true });
  });
}

const slides = () => page.evaluate(() => (window as unknown as { tqSlides: number[] }).tqSlides);

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const text = texts[language];
  const payee = language === "en" ? "TQ Delta Works" : "شركة الدلتا للأعمال";

  it("reads pasted rows, adds the payee for every cheque as a new payee, and slides steps in from the side moved towards", async () => {
    await openBatch(language);
    await recordSlides();
    await press(text.paste, false);
    await page.locator("[data-testid=batch-source] textarea").focus();
    await page.keyboard.insertText(PASTED);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    expect(await page.getByTestId("batch-table-found").textContent()).toBe(text.found);

    // No payee column: the payee for every cheque, added as a new payee from its box.
    const box = page.locator("#batch-mapping-default-payee");
    await box.focus();
    await typeKeys(page, payee);
    const create = page.getByRole("option", { name: addPayee[language](payee) });
    await create.waitFor();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await create.waitFor({ state: "detached" });
    expect(await box.inputValue()).toBe(payee);

    await press(text.review);
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 3);
    const payees = await page.locator("[data-testid=batch-review] tbody td[data-col=payee]").allTextContents();
    expect(payees).toEqual([payee, payee, payee]);

    // Stored: typing its start in the review's own box suggests it.
    const again = page.locator("#batch-review-default-payee");
    if (!(await again.isVisible())) {
      await page.locator("[data-testid=batch-review] summary, [data-testid=batch-review] [aria-expanded=false]").first().focus();
      await page.keyboard.press("Enter");
    }
    await again.focus();
    await page.keyboard.press("ControlOrMeta+A");
    await typeKeys(page, payee.slice(0, 5));
    await page.getByRole("option", { name: payee, exact: true }).waitFor();
    await page.keyboard.press("Escape");

    // Two steps forward: each came in from the side moved towards, the right in English and the left in Arabic.
    const offsets = await slides();
    expect(offsets.length).toBeGreaterThanOrEqual(2);
    for (const offset of offsets.slice(-2)) expect(language === "en" ? offset > 0 : offset < 0, `offset ${offset}`).toBe(true);
  });

  it("fits the review in a wide window: the amount in words shown and the status in view", async () => {
    const long = "TQ Nile Trading Company for Import, Export and General Supplies";
    await page.setViewportSize({ width: 1700, height: 900 });
    try {
      await openBatch(language, withWords.id);
      await pasteToReview(text, ["Payee\tAmount\tDate", `${long}\t1500\t01/05/2099`, "شركة الأهرام للمقاولات العامة والتوريدات\t2750.5\t02/05/2099", `${long}\t300\t03/05/2099`].join("\n"));
      await page.locator("[data-testid=batch-review] th[data-col=words]").waitFor();
      const fit = await page.locator("[data-testid=batch-review] [data-data-grid]").evaluate((grid) => {
        const box = grid.getBoundingClientRect();
        const status = grid.querySelector("th[data-col=status]")!.getBoundingClientRect();
        return { overflow: grid.scrollWidth - grid.clientWidth, inView: status.width > 0 && status.left >= box.left - 1 && status.right <= box.right + 1 };
      });
      expect(fit).toEqual({ overflow: 0, inView: true });
    } finally {
      await page.setViewportSize({ width: 1300, height: 900 });
    }
  });

  it("opens a row's cheque from the keyboard: Enter or Space on the focused row, which shows its focus", async () => {
    await openBatch(language);
    await pasteToReview(text);
    const row = (n: number) => page.locator(`[data-testid=batch-review] tbody tr[aria-rowindex="${n + 1}"]`);
    const drawer = page.getByRole("dialog", { name: text.drawer });
    for (const [n, key] of [
      [1, "Enter"],
      [2, " "],
    ] as const) {
      // The row comes just before its own selection box in the tab order.
      await row(n).getByRole("checkbox").focus();
      await page.keyboard.press("Shift+Tab");
      expect(await row(n).evaluate((element) => element === document.activeElement)).toBe(true);
      const ring = await row(n).evaluate((element) => getComputedStyle(element.firstElementChild!).boxShadow);
      expect(ring).toContain("inset");
      await page.keyboard.press(key);
      await drawer.waitFor();
      expect(await drawer.getByTestId("batch-detail").textContent()).toContain(`${n} / 3`);
      await page.keyboard.press("Escape");
      // Gone from the page, not only leaving it, before the next row opens one.
      await page.waitForFunction(() => document.querySelector("[role=dialog]") === null);
    }
  });
});

describe("printing with the browser's print", () => {
  const WITH_PAYEES = ["Payee\tAmount\tDate", "TQ Nile Trading\t1500\t04/05/2099", "TQ Delta Works\t2750.5\t05/05/2099", "TQ Cairo Foods\t300\t06/05/2099"].join("\n");
  const statuses = () => page.locator("[data-testid=batch-review] tbody td[data-col=status]").allTextContents();

  it("prints the first cheque alone, the rest after Looks right, and marks the rows printed once confirmed", async () => {
    await openBatch("en");
    // What each call of the browser's print had on its pages.
    await page.evaluate(() => {
      const seen: number[] = [];
      (window as unknown as { tqPrints: number[] }).tqPrints = seen;
      const print = window.print.bind(window);
      window.print = () => {
        seen.push(document.querySelectorAll("#tallyquill-print-root .tq-print-page").length);
        print();
      };
    });
    const prints = () => page.evaluate(() => (window as unknown as { tqPrints: number[] }).tqPrints);
    await press(texts.en.paste, false);
    await page.locator("[data-testid=batch-source] textarea").focus();
    await page.keyboard.insertText(WITH_PAYEES);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await page.getByTestId("batch-table-found").waitFor();
    await press("Review 3 cheques");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 3);
    expect(await statuses()).toEqual(["Ready", "Ready", "Ready"]);

    await press("Print all 3");
    const dialog = page.getByRole("dialog");
    const pause = dialog.getByRole("checkbox", { name: "Pause after the first cheque to check alignment" });
    expect(await pause.isChecked()).toBe(true);
    await dialog.locator("[data-print-primary]").focus();
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Looks right — print 2 more" }).waitFor();
    // The first cheque counts as printed only once it is said to look right; until then it is at the printer.
    expect(await statuses()).toEqual(["Sent, not confirmed", "Ready", "Ready"]);
    await press("Looks right — print 2 more");
    await press("Yes, all 2 printed");
    await dialog.waitFor({ state: "detached" });
    expect(await prints()).toEqual([1, 2]);
    await page.waitForFunction(() => document.querySelector("[data-testid=batch-footer]")?.textContent?.includes("3 printed"));
    expect(await statuses()).toEqual(["Printed", "Printed", "Printed"]);
    expect(await page.getByRole("button", { name: "Print 1 cheque" }).or(page.getByRole("button", { name: /^Print all/ })).isDisabled()).toBe(true);
  });
});

describe("a batch that keeps what went onto paper", () => {
  const PAYEES = ["TQ Sara", "TQ Omar", "TQ Mona", "TQ Adel", "TQ Huda", "TQ Karim", "TQ Laila", "TQ Nabil", "TQ Rana", "TQ Tarek"];
  const csv = (eighth: string) =>
    ["Payee,Amount,Date", ...PAYEES.map((payee, i) => `${payee},${i === 7 ? eighth : (i + 1) * 100},${String(i + 1).padStart(2, "0")}/06/2099`)].join("\n");
  const statuses = () => page.locator("[data-testid=batch-review] tbody td[data-col=status]").allTextContents();
  const row = (n: number) => page.locator(`[data-testid=batch-review] tbody tr[aria-rowindex="${n + 1}"]`);

  /** Every page the browser's print was given, by the payees drawn on it. */
  async function recordPrints() {
    await page.evaluate(() => {
      const seen: string[][] = [];
      (window as unknown as { tqPages: string[][] }).tqPages = seen;
      window.print = () => {
        seen.push([...document.querySelectorAll("#tallyquill-print-root .tq-print-page")].map((pageNode) => pageNode.textContent ?? ""));
      };
    });
  }
  const printedPages = () => page.evaluate(() => (window as unknown as { tqPages: string[][] }).tqPages.flat());

  async function dropCsv(text: string) {
    await page.getByTestId("batch-source").waitFor();
    await page.evaluate((content) => {
      const data = new DataTransfer();
      data.items.add(new File([content], "june.csv", { type: "text/csv" }));
      const target = document.querySelector("[data-testid=batch-source]")!;
      for (const type of ["dragenter", "dragover", "drop"]) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    }, text);
    await page.getByTestId("batch-table-found").waitFor();
    await press("Review 10 cheques");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 10);
  }

  /** Prints what the dialog is opened for, the first cheque alone, and says every cheque came out right. */
  async function printAndConfirm(open: string, rest: number) {
    await press(open);
    const dialog = page.getByRole("dialog");
    await dialog.locator("[data-print-primary]").focus();
    await page.keyboard.press("Enter");
    await press(rest === 1 ? "Looks right — print the last one" : `Looks right — print ${rest} more`);
    await press(rest === 1 ? "Yes, it printed" : `Yes, all ${rest} printed`);
    await dialog.waitFor({ state: "detached" });
  }

  async function backTo(step: string) {
    await page.getByRole("button", { name: step }).focus();
    await page.keyboard.press("Enter");
  }

  it("keeps rows 1-3 printed, a hand edit and the one batch when the corrected sheet is dropped again, and prints each cheque once", async () => {
    await openBatch("en");
    await recordPrints();
    await dropCsv(csv("800"));
    for (const n of [1, 2, 3]) {
      await row(n).getByRole("checkbox").focus();
      await page.keyboard.press("Space");
    }
    await printAndConfirm("Print selected (3)", 2);
    expect((await statuses()).slice(0, 4)).toEqual(["Printed", "Printed", "Printed", "Ready"]);

    const payee = row(6).locator("td[data-col=payee]");
    await payee.focus();
    await page.keyboard.press("F2");
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type("TQ Karim Adel");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector('[data-testid=batch-review] tbody tr[aria-rowindex="7"] td[data-col=status]')?.textContent === "Edited");

    // The eighth amount corrected in the file, the file dropped on the Source step again.
    await backTo("1. Source");
    await dropCsv(csv("850.50"));
    // 5 June 2099 is a Friday. The table already had ten rows from the first drop, and the grid
    // draws the rows its window shows as the step slides in, so the new statuses are waited for.
    await expect.poll(statuses, { timeout: 15_000 }).toEqual(["Printed", "Printed", "Printed", "Ready", "Friday", "Edited", "Ready", "Ready", "Ready", "Ready"]);
    expect(await row(6).locator("td[data-col=payee]").textContent()).toBe("TQ Karim Adel");
    expect(await row(8).locator("td[data-col=amount]").textContent()).toContain("850.50");
    expect(await page.getByRole("button", { name: "Print all 7" }).isEnabled()).toBe(true);

    await printAndConfirm("Print all 7", 6);
    const pages = await printedPages();
    expect(pages).toHaveLength(10);
    for (const name of PAYEES.filter((_, i) => i !== 5)) expect(pages.filter((text) => text.includes(name)), name).toHaveLength(1);
    expect(pages.filter((text) => text.includes("TQ Karim Adel"))).toHaveLength(1);

    await page.evaluate(() => (location.hash = "#/history"));
    await page.waitForFunction(() => [...document.querySelectorAll("[data-testid=batch-card]")].some((card) => card.textContent?.includes("june")));
    const cards = await page.locator("[data-testid=batch-card]").allInnerTexts();
    expect(cards.filter((text) => text.includes("june")), cards.join(" | ")).toHaveLength(1);
  });

  it("keeps 2 of 6 plan cheques printed when a single cheque dated before them is added", async () => {
    await openBatch("en");
    await recordPrints();
    await press("Instalment plan", false);
    await page.getByTestId("batch-plan").waitFor();
    await page.locator("#plan-A-count").focus();
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type("6");
    await page.keyboard.press("Enter");
    await page.locator("#plan-A-first").fill("01/02/2099");
    await page.locator("#plan-A-amount").focus();
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type("1000");
    await press("Create 6 cheques");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 6);
    for (const n of [1, 2]) {
      await row(n).getByRole("checkbox").focus();
      await page.keyboard.press("Space");
    }
    await printAndConfirm("Print selected (2)", 1);

    await backTo("2. Plan");
    await press("Add single cheque");
    await page.locator("#plan-one-0-date").fill("01/01/2099");
    await page.locator("#plan-one-0-amount").focus();
    await page.keyboard.type("5000");
    await press("Create 7 cheques");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 7);
    // A plan names no payee: every cheque not printed asks for one.
    expect(await statuses()).toEqual(["No payee", "Printed", "Printed", "No payee", "No payee", "No payee", "No payee"]);
    expect(await page.getByRole("button", { name: "Print all 5" }).isEnabled()).toBe(true);
  });
});
