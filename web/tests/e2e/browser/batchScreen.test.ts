// The batch screen in headless Chromium over the page's own database, in English and Arabic, driven
// by the keyboard: a sheet dropped anywhere on the source step, its columns, and the review.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

/** A title block, then the table at C4: ten rows, the fourth payee too long, June 2027 dates as month first. */
const CSV = [
  "May payments,,,",
  ",,,",
  ",,,",
  ",,Payee,Amount,Date",
  ...Array.from({ length: 10 }, (_, i) => `,,${i === 3 ? "X".repeat(300) : `Payee ${i + 1}`},${(i + 1) * 100},06/${String(i + 1).padStart(2, "0")}/2027`),
].join("\n");

const texts = {
  en: { plan: "Instalment plan", addOneOff: "Add single cheque", addSeries: "Add series", create: "Create 7 cheques", found: "Table found at \u2066C4:E14\u2069 · \u206810\u2069 rows", five: "Table found at \u2066C4:E9\u2069 · \u20685\u2069 rows", mdy: "Month/Day/Year", review: "Review 10 cheques", decimals: "Up to 2 decimals. Nothing is rounded.", attention: "Needs attention 1", fridays: "Fridays 1", blocked: "Text doesn’t fit — can’t print" },
  ar: { plan: "خطة أقساط", addOneOff: "إضافة شيك منفرد", addSeries: "إضافة سلسلة", create: "إنشاء 7 شيكات", found: "الجدول في \u2066C4:E14\u2069 · \u206810\u2069 صفوف", five: "الجدول في \u2066C4:E9\u2069 · \u20685\u2069 صفوف", mdy: "شهر/يوم/سنة", review: "مراجعة 10 شيكات", decimals: "منزلتان عشريتان على الأكثر. لا يُقرَّب شيء.", attention: "تحتاج انتباهًا 1", fridays: "أيام الجمعة 1", blocked: "النص لا يتسع — لا يمكن الطباعة" },
};

const page = () => harness.page;

/** Drops the sheet on the step's header, away from the drop zone. */
async function dropSheet() {
  await page().evaluate((csv) => {
    const target = document.querySelector("[data-testid=batch-source] h1, [data-testid=batch-source]")!;
    const data = new DataTransfer();
    data.items.add(new File([csv], "may.csv", { type: "text/csv" }));
    for (const type of ["dragenter", "dragover", "drop"]) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
  }, CSV);
}

/** Presses a button reached by the keyboard. */
async function press(name: string, exact = true) {
  const button = page().getByRole("button", { name, exact });
  await button.focus();
  await page().keyboard.press("Enter");
}

/** Types into a field reached by the keyboard, replacing what it held. */
async function typeInto(selector: string, text: string) {
  await page().locator(selector).focus();
  await page().keyboard.press("ControlOrMeta+A");
  await page().keyboard.type(text);
}

describe.each(["en", "ar"] as const)("a plan in %s", (lang) => {
  const text = texts[lang];
  beforeAll(async () => {
    await harness.open("batch-screen", { lang, width: 1300, height: 900, reduceMotion: true });
  });

  it("merges two series and a single cheque by date, and clamps a count of 700 to 600", async () => {
    await page().getByTestId("batch-source").waitFor();
    await press(text.plan, false);
    await page().getByTestId("batch-plan").waitFor();
    await typeInto("#plan-A-count", "700");
    await page().keyboard.press("Tab");
    expect(await page().locator("#plan-A-count").inputValue()).toBe("600");
    await typeInto("#plan-A-count", "3");
    await page().keyboard.press("Enter");
    await page().locator("#plan-A-first").fill("31/01/2025");
    await typeInto("#plan-A-amount", "1000");
    await press(text.addSeries);
    await typeInto("#plan-B-count", "3");
    await page().keyboard.press("Enter");
    await page().locator("#plan-B-first").fill("15/02/2025");
    await typeInto("#plan-B-amount", "500");
    await press(text.addOneOff);
    await page().locator("#plan-one-0-date").fill("01/01/2025");
    await typeInto("#plan-one-0-amount", "5000");
    await press(text.create);
    await page().getByTestId("batch-review").waitFor();
    await page().waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 7);
    const dates = await page().locator("[data-testid=batch-review] tbody td[data-col=date]").allTextContents();
    expect(dates.map((date) => date.replace(/[\u2066\u2069]/g, ""))).toEqual(["01/01/2025", "31/01/2025", "15/02/2025", "28/02/2025", "15/03/2025", "31/03/2025", "15/04/2025"]);
  });
});

describe.each(["en", "ar"] as const)("in %s", (lang) => {
  const text = texts[lang];
  beforeAll(async () => {
    await harness.open("batch-screen", { lang, width: 1300, height: 900, reduceMotion: true });
  });

  it("reads a dropped sheet, retypes its range, reads month-first dates and reviews its rows", async () => {
    await page().getByTestId("batch-source").waitFor();
    await dropSheet();
    const found = page().getByTestId("batch-table-found");
    await found.waitFor();
    expect(await found.textContent()).toBe(text.found);

    const range = page().locator("#batch-range");
    await range.focus();
    await page().keyboard.press("ControlOrMeta+A");
    await page().keyboard.type("C4");
    expect(await range.getAttribute("aria-invalid")).toBe("true");
    await page().keyboard.type(":E9");
    await page().waitForFunction((want) => document.querySelector("[data-testid=batch-table-found]")?.textContent === want, text.five);
    expect(await range.getAttribute("aria-invalid")).not.toBe("true");
    await page().keyboard.press("ControlOrMeta+A");
    await page().keyboard.type("C4:E14");
    await page().waitForFunction((want) => document.querySelector("[data-testid=batch-table-found]")?.textContent === want, text.found);

    await page().getByRole("radio", { name: text.mdy }).focus();
    await page().keyboard.press("Space");
    const review = page().getByRole("button", { name: text.review });
    await review.focus();
    await page().keyboard.press("Enter");
    await page().getByTestId("batch-review").waitFor();
    const rows = page().locator("[data-testid=batch-review] tbody tr");
    await page().waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 10);
    // 06/05/2027 read month first is 5 June, a Saturday; the fourth row's payee cannot fit.
    expect(await rows.nth(4).textContent()).toContain("05/06/2027");
    await page().waitForFunction((want) => document.querySelector("[data-testid=batch-review] tbody tr:nth-child(4)")?.textContent?.includes(want), text.blocked);
  });

  it("refuses an amount with three decimals and leaves the row as it was", async () => {
    const cell = page().locator("[data-testid=batch-review] tbody tr").nth(1).locator("td[data-col=amount]");
    const before = await cell.textContent();
    await cell.focus();
    await page().keyboard.press("F2");
    await page().keyboard.press("ControlOrMeta+A");
    await page().keyboard.type("12.345");
    await page().keyboard.press("Enter");
    await page().getByText(text.decimals).waitFor();
    expect(await cell.textContent()).toBe(before);
  });

  it("filters the rows that need attention and the Fridays", async () => {
    const attention = page().getByRole("radio", { name: text.attention });
    await attention.focus();
    await page().keyboard.press("Space");
    await page().waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 1);
    expect(await page().locator("[data-testid=batch-review] tbody tr").textContent()).toContain("4 / 10");
    const fridays = page().getByRole("radio", { name: text.fridays });
    await fridays.focus();
    await page().keyboard.press("Space");
    await page().waitForFunction(() => document.querySelectorAll("[data-testid=batch-review] tbody tr").length === 1);
    // 4 June 2027 is a Friday.
    expect(await page().locator("[data-testid=batch-review] tbody tr").textContent()).toContain("04/06/2027");
  });
});

/** 50,005 rows under a header, the last one read holding a field in its 300th column: rows and columns past the limits. */
const TALL_CSV = ["Payee,Amount,Date", ...Array.from({ length: 50_005 }, (_, i) => (i === 49_998 ? `${",".repeat(299)}far` : `Payee ${i},${i + 1}.50,01/06/2027`))].join("\n");

const cutTexts = {
  en: {
    found: "Table found at \u2066A1:C49999\u2069 · \u206849,998\u2069 rows",
    notice: "Only the first \u206850,000\u2069 rows of this sheet were read: a batch reads no more. Only the first \u2068256\u2069 columns of this sheet were read: a batch reads no more. Split the sheet to print the rest.",
  },
  ar: {
    found: "الجدول في \u2066A1:C49999\u2069 · \u206849,998\u2069 صفًا",
    notice: "قُرئت أول \u206850,000\u2069 صف فقط من هذه الورقة، فالدفعة لا تقرأ أكثر من ذلك. قُرئت أول \u2068256\u2069 عمود فقط من هذه الورقة، فالدفعة لا تقرأ أكثر من ذلك. قسّم الورقة لطباعة الباقي.",
  },
};

describe.each(["en", "ar"] as const)("a sheet past the limits in %s", (lang) => {
  it("says only what was cut, its numbers grouped", async () => {
    await harness.open("batch-screen", { lang, width: 1300, height: 900, reduceMotion: true });
    await page().getByTestId("batch-source").waitFor();
    await page().evaluate((csv) => {
      const target = document.querySelector("[data-testid=batch-source]")!;
      const data = new DataTransfer();
      data.items.add(new File([csv], "tall.csv", { type: "text/csv" }));
      for (const type of ["dragenter", "dragover", "drop"]) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    }, TALL_CSV);
    await page().getByTestId("batch-mapping").waitFor();
    expect(await page().getByTestId("batch-table-found").textContent()).toBe(cutTexts[lang].found);
    const isolates = /[\u2068\u2069]/g;
    expect((await page().getByTestId("batch-mapping").innerText()).replace(isolates, "")).toContain(cutTexts[lang].notice.replace(isolates, ""));
    const shots = process.env.TQ_SHOTS;
    if (!shots) return;
    for (const theme of ["light", "dark"]) {
      await page().evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
      for (const width of [1100, 1300, 1700]) {
        await page().setViewportSize({ width, height: 900 });
        await page().screenshot({ path: `${shots}/mapping-cut-${lang}-${theme}-${width}.png` });
      }
    }
  });
});
