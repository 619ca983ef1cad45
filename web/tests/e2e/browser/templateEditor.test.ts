// The template editor in the built web UI over stored templates, by keyboard, in English and
// Arabic: nudging and the editor's keys, the leave dialog and what survives leaving, and the
// layout at each window class.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { DIST, launchChromium, serveStatic, type ChromiumSession, type StaticServer } from "./support";
import { storeTemplates } from "./support/storedTemplates";

const salaries = sampleTemplate({ id: "tq-e2e-salaries", name: "Salaries account" });
const suppliers = sampleTemplate({ id: "tq-e2e-suppliers", name: "Suppliers", fields: [newField("payee", { id: "payee" })] });

const texts = {
  en: { fill: "Single cheque", leaveTitle: "Leave without saving?", stay: "Stay", leave: "Leave", unsaved: "Unsaved changes", saved: "Saved", properties: "Properties" },
  ar: { fill: "شيك واحد", leaveTitle: "المغادرة دون حفظ؟", stay: "البقاء", leave: "المغادرة", unsaved: "تغييرات غير محفوظة", saved: "محفوظ", properties: "الخصائص" },
} as const;

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await storeTemplates(page, server.origin, [salaries, suppliers]);
  await page.setViewportSize({ width: 1300, height: 760 });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Opens a template's editor by its address and waits until its cheque is drawn. */
async function openEditor(id: string) {
  await page.goto(`${server.origin}/#/templates/${id}`);
  await page.waitForSelector(`[data-editor-state=ready] [data-canvas-sheet] [data-zone-field]`);
  // The tool row measures its buttons again once the interface fonts are in, and may redraw them.
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
}

/** Opens a template as stored: opening another one first drops any unsaved copy. */
async function openStored(id: string) {
  await openEditor(id === suppliers.id ? salaries.id : suppliers.id);
  await openEditor(id);
}

const canvas = () => page.locator(`[aria-label][tabindex="0"]:has([data-canvas-sheet])`);

async function chooseLanguage(language: "en" | "ar") {
  if ((await page.evaluate(() => document.documentElement.lang)) === language) return;
  await page.locator(`[data-crumbs] ~ div [role=radio]:has([lang=${language}])`).click();
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
}

/** A zone's place on the cheque in millimetres, as the canvas lays it out. */
const zoneAt = (fieldId: string) =>
  page.locator(`[data-zone-field="${fieldId}"][data-zone-index="0"]`).first().evaluate((el: HTMLElement) => ({ x: parseFloat(el.style.left), y: parseFloat(el.style.top) }));
const zoneCount = () => page.locator("[data-canvas-sheet] [data-zone-field]").count();
const selectedFields = () => page.locator("[data-canvas-sheet] [data-zone-field][data-selected]").evaluateAll((els) => els.map((el) => el.getAttribute("data-zone-field")));
const undoEnabled = () => page.locator("[role=toolbar] [data-toolbar-item=undo]").isEnabled();
const near = (a: number, b: number) => Math.abs(a - b) < 0.001;

/** Focuses the canvas and moves the selection with Tab until it is on `fieldId`. */
async function selectByKeyboard(fieldId: string) {
  await canvas().focus();
  for (let i = 0; i < 10; i += 1) {
    if ((await selectedFields()).includes(fieldId)) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never selected ${fieldId}`);
}

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const t = texts[language];

  beforeAll(async () => {
    await page.setViewportSize({ width: 1300, height: 760 });
    await openEditor(salaries.id);
    await chooseLanguage(language);
  });

  it("the editor's keys: nudges merge into one undo step; undo, redo, duplicate, delete, select all, Escape", async () => {
    await openStored(salaries.id);
    await selectByKeyboard("payee");
    const start = await zoneAt("payee");

    // The run of nudges in one burst: on a loaded machine separate presses can fall more than the
    // merge window apart, and that is two undo steps by design. (Real arrow presses: the Tab walk below.)
    await page.evaluate(() => {
      const target = document.activeElement ?? document.body;
      const press = (key: string, shiftKey = false) =>
        target.dispatchEvent(new KeyboardEvent("keydown", { key, code: key, shiftKey, bubbles: true, cancelable: true }));
      press("ArrowRight");
      press("ArrowRight");
      press("ArrowRight");
      press("ArrowDown", true);
    });
    const moved = await zoneAt("payee");
    expect(near(moved.x, start.x + 1.5) && near(moved.y, start.y + 5)).toBe(true);

    await page.keyboard.press("Control+z");
    expect(await zoneAt("payee")).toEqual(start);
    expect(await undoEnabled()).toBe(false);
    await page.keyboard.press("Control+Shift+z");
    expect(await zoneAt("payee")).toEqual(moved);
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+y");
    expect(await zoneAt("payee")).toEqual(moved);

    await page.keyboard.press("Control+d");
    expect(await zoneCount()).toBe(4);
    expect(await selectedFields()).not.toContain("payee");
    await page.keyboard.press("Delete");
    expect(await zoneCount()).toBe(3);

    await page.keyboard.press("Control+a");
    expect((await selectedFields()).sort()).toEqual(["amount", "date", "payee"]);
    await page.keyboard.press("Escape");
    expect(await selectedFields()).toEqual([]);
  });

  it("an arrow a handle cannot take moves nothing: the top side pressed sideways stays put", async () => {
    await openStored(salaries.id);
    await selectByKeyboard("payee");
    const zone = () => page.locator(`[data-zone-field="payee"][data-zone-index="0"]`).first().evaluate((el: HTMLElement) => [el.style.left, el.style.top, el.style.width, el.style.height]);
    const start = await zone();
    // "]" walks the handles: the four corners, then the top side.
    for (let i = 0; i < 5; i += 1) await page.keyboard.press("]");
    expect(await page.evaluate(() => (document.activeElement as HTMLElement).dataset.dir)).toBe("n");
    await page.keyboard.press("ArrowLeft");
    expect(await zone()).toEqual(start);
    await page.keyboard.press("Shift+ArrowRight");
    expect(await zone()).toEqual(start);
    await page.keyboard.press("ArrowUp");
    expect(await zone()).not.toEqual(start);
    await page.keyboard.press("Control+z");
    expect(await zone()).toEqual(start);
  });

  it("arrows in a panel's text field or a segmented control move nothing", async () => {
    await openStored(salaries.id);
    await selectByKeyboard("payee");
    const start = await zoneAt("payee");

    await page.locator("[data-field-panel] input[type=text]").first().focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await page.locator("[role=radiogroup] [role=radio][aria-checked=true]").last().focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowUp");

    expect(await zoneAt("payee")).toEqual(start);
    expect(await selectedFields()).toEqual(["payee"]);
  });

  it("a rail entry while dirty asks; Stay stays, Leave leaves, coming back keeps the edits and their undo, another template drops them", async () => {
    await openStored(salaries.id);
    await selectByKeyboard("payee");
    const start = await zoneAt("payee");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    const moved = await zoneAt("payee");
    await page.getByText(t.unsaved, { exact: true }).waitFor();

    const railEntry = page.locator("[data-rail] [data-tour=single] button");
    await railEntry.press("Enter");
    const dialog = page.getByRole("dialog", { name: t.leaveTitle });
    await dialog.waitFor();
    await dialog.getByRole("button", { name: t.stay, exact: true }).press("Enter");
    // Gone for good, not only leaving: a dialog on its way out still holds its buttons.
    await page.waitForSelector("[data-overlay-backdrop]", { state: "detached" });
    expect(await zoneAt("payee")).toEqual(moved);
    expect(page.url()).toContain(`/templates/${salaries.id}`);

    await railEntry.press("Enter");
    await dialog.getByRole("button", { name: t.leave, exact: true }).press("Enter");
    await page.waitForSelector("[data-view=fill]");

    await openEditor(salaries.id);
    expect(await zoneAt("payee")).toEqual(moved);
    await page.getByText(t.unsaved, { exact: true }).waitFor();
    expect(await undoEnabled()).toBe(true);
    await page.keyboard.press("Control+z");
    expect(await zoneAt("payee")).toEqual(start);
    await page.keyboard.press("Control+Shift+z");

    // Another template replaces the unsaved copy: the first opens as stored, nothing to undo.
    await railEntry.press("Enter");
    await dialog.getByRole("button", { name: t.leave, exact: true }).press("Enter");
    await page.waitForSelector("[data-view=fill]");
    await openEditor(suppliers.id);
    await openEditor(salaries.id);
    expect(await zoneAt("payee")).toEqual(start);
    await page.getByText(t.saved, { exact: true }).waitFor();
    expect(await undoEnabled()).toBe(false);
  });
  it("lays out by window class: rail and overlay below 1200 px, docked from 1200, the caption from 1600, no subtitle below 700 px high", async () => {
    const rem = await page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize));
    const paletteWidth = () => page.locator("[data-split-pane=start]").evaluate((el) => el.getBoundingClientRect().width);
    const propsToggle = page.locator("[role=toolbar] [data-toolbar-item=props]");
    const overlay = page.locator("[data-side-panel=overlay]");
    const docked = page.locator(`aside[aria-label="${t.properties}"]`);
    const caption = page.locator("[data-editor-caption]");

    await page.setViewportSize({ width: 1100, height: 760 });
    await openEditor(salaries.id);
    expect(await paletteWidth()).toBeCloseTo(3 * rem, 0);
    expect(await docked.count()).toBe(0);
    expect(await overlay.count()).toBe(0);
    // Asked for with its button, the overlay takes the focus; Escape closes it and gives it back.
    await propsToggle.press("Enter");
    await overlay.waitFor();
    await expect.poll(async () => {
      const box = (await overlay.boundingBox())!;
      return language === "en" ? Math.round(box.x + box.width) : Math.round(box.x);
    }).toBe(language === "en" ? 1100 : 0);
    expect(await overlay.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.press("Escape");
    await overlay.waitFor({ state: "detached" });
    expect(await propsToggle.evaluate((el) => el === document.activeElement)).toBe(true);
    // Tab walks the fields: each selection opens the properties over the canvas, and the canvas
    // keeps the focus, so the arrows and Delete still act on the field.
    await canvas().focus();
    const walked: (string | null)[] = [];
    for (let i = 0; i < 3; i += 1) {
      await page.keyboard.press("Tab");
      walked.push((await selectedFields())[0] ?? null);
      expect(await canvas().evaluate((el) => el === document.activeElement)).toBe(true);
    }
    expect(new Set(walked).size).toBe(3);
    await overlay.waitFor();
    const last = walked[2]!;
    const before = await zoneAt(last);
    await page.keyboard.press("ArrowRight");
    expect(near((await zoneAt(last)).x, before.x + 0.5)).toBe(true);
    await page.keyboard.press("Delete");
    expect(await zoneCount()).toBe(2);
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+z");
    await propsToggle.press("Enter");
    await overlay.waitFor({ state: "detached" });
    expect(await caption.count()).toBe(0);

    await page.setViewportSize({ width: 1300, height: 760 });
    await docked.waitFor();
    expect(await overlay.count()).toBe(0);
    await expect.poll(paletteWidth).toBeCloseTo(13 * rem, 0);
    expect(await caption.count()).toBe(0);
    expect(await page.locator("[data-editor-size]").textContent()).toBe(`175 × 80 ${language === "en" ? "mm" : "مم"}`);

    await page.setViewportSize({ width: 1700, height: 900 });
    await caption.waitFor();

    await page.setViewportSize({ width: 1300, height: 650 });
    await page.locator("[data-editor-size]").waitFor({ state: "detached" });
    await page.setViewportSize({ width: 1300, height: 760 });
  });
});

describe("with reduced motion", () => {
  it("the properties overlay appears at once", async () => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.setViewportSize({ width: 1100, height: 760 });
    await openEditor(salaries.id);
    await chooseLanguage("en");
    await page.locator("[role=toolbar] [data-toolbar-item=props]").focus();
    // The overlay's end edge on the first two frames after the press.
    const frames = await page.evaluate(async () => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      (document.activeElement as HTMLElement).click();
      const places: number[] = [];
      for (let i = 0; i < 2; i += 1) {
        await frame();
        const sheet = document.querySelector("[data-side-panel=overlay]");
        places.push(sheet ? Math.round(sheet.getBoundingClientRect().right) : -1);
      }
      return places;
    });
    // The first frame may still show the starting place; the next one has the sheet in place.
    expect(frames[1]).toBe(1100);
    await page.keyboard.press("Escape");
    await page.emulateMedia({ reducedMotion: null });
    await page.setViewportSize({ width: 1300, height: 760 });
  });
});
