// The date format builder and the template panel in Chromium beside the designer canvas, over the
// page's editor store, driven by the keyboard: what each control stores, that each change is the
// undo step it should be, Arabic layout of the pattern and its preview, and the pictures (bank
// tile, crop, cheque image) stored by their bytes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { formatDateText, todayIso } from "../../../src/app/model/dates";
import { newField } from "../../../src/app/model/fields";
import type { Field, Template } from "../../../src/app/model/template";
import { sampleTemplate } from "../../../src/app/model/testdata/sampleTemplate";
import arEditor from "../../../src/features/editor/i18n/ar.json";
import enEditor from "../../../src/features/editor/i18n/en.json";
import type { TemplatePanelsParams } from "./harness/fixtures/template-panels";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
}, 120_000);
afterAll(async () => {
  await harness?.close();
});
const page = () => harness.page;

type Lang = "en" | "ar";
const texts = { en: enEditor, ar: arEditor };

async function show(params: TemplatePanelsParams, lang: Lang = "en", width = 1300) {
  await harness.open("template-panels", { lang, width, height: 900, params });
  await page().waitForSelector("[data-canvas-sheet] [data-cheque-surface]");
}

const template = () => page().evaluate(() => window.editorStore!.getState().template!) as Promise<Template>;
const pastLength = () => page().evaluate(() => window.editorStore!.getState().past.length);
const undo = () => page().evaluate(() => window.editorStore!.getState().undo());
const field = async (id: string) => (await template()).fields.find((candidate) => candidate.id === id)!;
const valueOf = (selector: string) => page().locator(selector).inputValue();

/** Puts the focus on a control, as the Tab key would reach it. */
const focus = (selector: string) => page().focus(selector);
async function retype(selector: string, text: string) {
  await focus(selector);
  await page().keyboard.press("ControlOrMeta+A");
  await page().keyboard.type(text);
}

const dateTemplate = (pattern: string, changes: Partial<Field> = {}) =>
  sampleTemplate({ fields: [newField("date", { id: "d", lang: "en", patch: { date: { pattern }, ...changes } })] });

describe("the date format builder", () => {
  it.each<Lang>(["en", "ar"])("composes, switches to boxes and back, sizes boxes, each undone in turn (%s)", async (lang) => {
    await show({ template: dateTemplate("DD/MM/YYYY"), select: "d" }, lang);
    const input = "#prop-d-date-pattern";

    // The pattern reads left to right in either language, and the Arabic column shows today in Arabic-Indic digits.
    expect(await page().locator(input).evaluate((element) => getComputedStyle(element).direction)).toBe("ltr");
    const today = todayIso();
    expect(await page().locator('[data-date-sample="arabic"]').textContent()).toBe(formatDateText(today, { format: "DD/MM/YYYY", lang: "en", digits: "arabic" }));
    expect(await page().locator('[data-date-sample="latin"]').textContent()).toBe(formatDateText(today, { format: "DD/MM/YYYY", lang: "en", digits: "latin" }));

    await retype(input, "DD.MM.");
    // Not yet a date: refused with its message, the stored pattern still previewing.
    expect(await page().locator("[data-date-still-prints]").textContent()).toBe(texts[lang].dateBuilder.stillPrints);
    expect((await field("d")).date?.pattern).toBe("DD/MM/YYYY");

    // A part goes in at the caret, as its own undo step, and the caret follows it.
    await focus('[data-date-part="YYYY"]');
    await page().keyboard.press("Enter");
    expect((await field("d")).date?.pattern).toBe("DD.MM.YYYY");
    expect(await page().evaluate(() => document.activeElement?.id)).toBe("prop-d-date-pattern");
    await page().keyboard.press("Home");
    await focus('[data-date-separator=" "]');
    await page().keyboard.press("Enter");
    expect((await field("d")).date?.pattern).toBe(" DD.MM.YYYY");
    const beforePreset = await pastLength();

    await focus('[data-date-preset="YYYY-MM-DD"]');
    await page().keyboard.press("Enter");
    expect((await field("d")).date?.pattern).toBe("YYYY-MM-DD");
    expect(await page().locator('[data-date-preset="YYYY-MM-DD"]').getAttribute("aria-pressed")).toBe("true");

    await focus("#prop-d-date-boxes");
    await page().keyboard.press("Space");
    let boxes = await field("d");
    expect(boxes).toMatchObject({ type: "date_boxes", boxes: { format: "YYYY-MM-DD", count: 10, boxW: 5, gap: 1 } });
    expect(boxes.zones[0]?.w).toBe(59);
    expect(await page().locator("[data-box-count]").textContent()).toBe(lang === "en" ? "8 boxes" : "8 خانات");

    await retype("#prop-d-boxes-w", "6");
    await page().keyboard.press("Tab");
    await retype("#prop-d-boxes-gap", "0.5");
    await page().keyboard.press("Tab");
    boxes = await field("d");
    expect(boxes.boxes).toMatchObject({ boxW: 6, gap: 0.5 });
    expect(boxes.zones[0]?.w).toBe(64.5);

    await undo();
    expect((await field("d")).zones[0]?.w).toBe(69);
    await undo();
    expect((await field("d")).zones[0]?.w).toBe(59);
    await undo();
    expect((await field("d")).type).toBe("date");
    expect(await valueOf(input)).toBe("YYYY-MM-DD");
    await undo();
    expect(await pastLength()).toBe(beforePreset);
    expect(await valueOf(input)).toBe(" DD.MM.YYYY");
    await undo();
    expect(await valueOf(input)).toBe("DD.MM.YYYY");
    await undo();
    expect(await valueOf(input)).toBe("DD/MM/YYYY");
    expect(await pastLength()).toBe(0);
  });

  it("refuses D in boxes and lays the boxes preview out as it prints", async () => {
    const template = sampleTemplate({
      fields: [newField("date_boxes", { id: "b", patch: { boxes: { boxW: 5, gap: 1, count: 10, format: "DD/MM/YYYY" } } })],
    });
    await show({ template, select: "b" });
    await retype("#prop-b-date-pattern", "D/MM/YYYY");
    expect(await page().locator("[data-date-builder] [aria-live]").first().textContent()).toBe(enEditor.dateBuilder.boxesOnly.replace("{{run}}", "D"));
    expect((await field("b")).boxes?.format).toBe("DD/MM/YYYY");
    // Slots at the printed boxes' x positions (box i at i × (5 + 1) mm), separators one box wide.
    const slots = await page().$$eval('[data-boxes-preview="latin"] rect', (rects) => rects.map((rect) => Number(rect.getAttribute("x"))));
    expect(slots.map((x) => Math.round((x - 0.1) * 100) / 100)).toEqual([0, 6, 18, 24, 36, 42, 48, 54]);
  });
});

describe("the template panel", () => {
  it.each<Lang>(["en", "ar"])("name, languages, digits, size, keep-clear areas and the scan switches by keyboard (%s)", async (lang) => {
    const fields = sampleTemplate().fields.map((f) => ({ ...f, lang: "en" as const }));
    const start = sampleTemplate({ name: "Book", widthMm: 175, heightMm: 80, keepClear: [], backgroundAssetId: "scan-1", fields });
    await show({ template: start }, lang);
    const t = texts[lang].props;

    await retype("#tpl-name", "Cairo book");
    expect((await template()).name).toBe("Cairo book");
    await page().keyboard.press("ControlOrMeta+A");
    await page().keyboard.press("Backspace");
    expect(await page().getByText(t.nameRequired).count()).toBe(1);
    expect((await template()).name).toBe("Cairo book");
    await page().keyboard.press("Tab");
    expect(await valueOf("#tpl-name")).toBe("Cairo book");

    // Segmented choices move with the arrow keys from the chosen one.
    await focus('[data-template-panel] [role=radiogroup] [data-value="both"]');
    await page().keyboard.press("ArrowDown");
    expect((await template()).languages).toBe("ar");
    await focus('[data-field-languages] [data-value="custom"]');
    await page().keyboard.press("Space");
    expect(await page().locator("[data-field-language-list] li").count()).toBe(3);
    const beforeArabic = await pastLength();
    await focus('[data-field-languages] [data-value="ar"]');
    await page().keyboard.press("Space");
    expect((await template()).fields.every((f) => f.lang === "ar")).toBe(true);
    expect(await pastLength()).toBe(beforeArabic + 1);
    expect(await page().locator("[data-field-language-list]").count()).toBe(0);
    await focus('[data-template-panel] [role=radiogroup] [data-value="arabic-indic"]');
    await page().keyboard.press("ArrowDown");
    expect((await template()).arabicDigits).toBe("latin");

    await retype("#tpl-w", "40");
    await page().keyboard.press("Tab");
    expect((await template()).widthMm).toBe(175);
    expect(await valueOf("#tpl-w")).toBe("175");
    await retype("#tpl-w", "180.5");
    await retype("#tpl-h", "85");
    expect(await template()).toMatchObject({ widthMm: 180.5, heightMm: 85 });

    await focus("[data-template-panel] button:has-text('" + t.addKeepClear + "')");
    await page().keyboard.press("Enter");
    await retype("#kc-y0", "70");
    expect((await template()).keepClear).toEqual([{ x: 0, y: 70, w: 30, h: 10 }]);
    await focus(`[data-keep-clear="0"] button[aria-label="${t.removeArea}"]`);
    await page().keyboard.press("Enter");
    expect((await template()).keepClear).toEqual([]);

    await focus("#tpl-scan-opacity");
    await page().keyboard.press("ArrowDown");
    await page().keyboard.press("ArrowDown");
    expect(await page().evaluate(() => window.editorStore!.getState().backgroundOpacity)).toBeCloseTo(0.9, 5);
    await focus("#tpl-show-scan");
    await page().keyboard.press("Space");
    expect(await page().evaluate(() => window.editorStore!.getState().showScan)).toBe(false);
    expect(await page().locator("#tpl-scan-opacity").count()).toBe(0);
  });

  it("adds a cheque image through its dialog as one undo step", async () => {
    await show({ template: sampleTemplate({ backgroundAssetId: null }) }, "ar");
    const before = await pastLength();
    await focus("[data-open-cheque-image]");
    await page().keyboard.press("Enter");
    await page().locator("[data-add-cheque-image]").waitFor();
    await page().evaluate(() => window.tqPanels!.giveScan());
    await page().locator("[data-corner-editor]").waitFor({ timeout: 30_000 });
    await page().getByRole("button", { name: "تأكيد" }).focus();
    await page().keyboard.press("Enter");
    await page().locator("[data-add-cheque-image]").waitFor({ state: "detached", timeout: 30_000 });
    expect((await template()).backgroundAssetId).toBe("asset-1");
    expect(await pastLength()).toBe(before + 1);
    expect(await page().evaluate(() => window.tqPanels!.assets())).toMatchObject([{ id: "asset-1", kind: "cheque_scan", ext: "jpg" }]);
  });

  it("stores a bank picture by its bytes, refuses a GIF named .png, crops a circle and reopens on the same square", async () => {
    await show({ template: sampleTemplate({ bankShape: "circle" }) });
    await page().evaluate(() => window.tqPanels!.giveBankPicture("gif-named-png"));
    await expect.poll(() => page().locator("[data-picture-error]").textContent()).toContain("Only PNG and JPEG");
    expect(await page().evaluate(() => window.tqPanels!.assets())).toEqual([]);

    await page().evaluate(() => window.tqPanels!.giveBankPicture("png"));
    await page().getByRole("button", { name: "Crop" }).waitFor();
    expect(await page().evaluate(() => window.tqPanels!.assets())).toMatchObject([{ id: "asset-1", kind: "user_bank_image", ext: "png", wPx: 300, hPx: 120 }]);
    expect(await template()).toMatchObject({ userImageAssetId: "asset-1", userImageSourceAssetId: "asset-1", userImageCrop: null });
    expect(await page().locator("[data-picture-error]").count()).toBe(0);

    // Crop: zoom in, move the picture, keep the square.
    const before = await pastLength();
    await page().getByRole("button", { name: "Crop" }).focus();
    await page().keyboard.press("Enter");
    const frame = page().locator("[data-crop-frame] img");
    await frame.waitFor();
    await focus("[data-crop-dialog] input[type=range]");
    for (let i = 0; i < 10; i += 1) await page().keyboard.press("ArrowRight");
    await focus("[data-crop-frame]");
    await page().keyboard.press("Shift+ArrowLeft");
    await focus("[data-crop-save]");
    await page().keyboard.press("Enter");
    await page().locator("[data-crop-dialog]").waitFor({ state: "detached" });
    const cropped = await template();
    expect(cropped).toMatchObject({ userImageAssetId: "asset-2", userImageSourceAssetId: "asset-1", bankShape: "circle" });
    expect(await pastLength()).toBe(before + 1);
    const crop = cropped.userImageCrop!;
    expect(crop.w).toBeCloseTo(120 / 300 / 1.5, 6);
    const picture = await page().evaluate(() => window.tqPanels!.readBack("asset-2"));
    expect(picture).toEqual({ width: 512, height: 512, corners: [0, 0, 0, 0], centre: 255 });

    // Reopened on the same square: saving at once gives the same crop back.
    await page().getByRole("button", { name: "Crop" }).focus();
    await page().keyboard.press("Enter");
    await page().locator("[data-crop-frame] img").waitFor();
    expect(await page().locator("[data-crop-dialog] input[type=range]").inputValue()).toBe("1.5");
    await focus("[data-crop-save]");
    await page().keyboard.press("Enter");
    await page().locator("[data-crop-dialog]").waitFor({ state: "detached" });
    const again = (await template()).userImageCrop!;
    for (const key of ["x", "y", "w", "h"] as const) expect(again[key]).toBeCloseTo(crop[key], 6);
    expect((await template()).userImageSourceAssetId).toBe("asset-1");

    await page().getByRole("button", { name: "Remove image" }).focus();
    await page().keyboard.press("Enter");
    expect(await template()).toMatchObject({ userImageAssetId: null, userImageSourceAssetId: null, userImageCrop: null });
  });
});
