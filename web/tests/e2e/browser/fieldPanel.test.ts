// The field panel beside the designer's canvas in Chromium, over the page's editor store with the
// real render and fonts, driven by the keyboard: every field type and every control reached by Tab,
// sections that stay open, the font search, changes shown on the canvas and taken back with Ctrl+Z,
// warnings, directions in Arabic, the guide's anchor, and pictures through the drop zone's input.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newField } from "../../../src/app/model/fields";
import { fieldTypes, type Field, type FieldType, type Template } from "../../../src/app/model/template";
import { sampleTemplate } from "../../../src/app/model/testdata/sampleTemplate";
import type { FieldPanelParams } from "./harness/fixtures/field-panel";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
}, 120_000);
afterAll(async () => {
  await harness?.close();
});
const page = () => harness.page;

async function show(params: FieldPanelParams, lang: "en" | "ar" = "en", width = 1300) {
  await harness.open("field-panel", { lang, width, height: 900, params });
  await page().waitForSelector("[data-canvas-sheet] [data-cheque-surface]");
  await page().evaluate(() => document.fonts.ready);
}

const storeTemplate = () => page().evaluate(() => window.editorStore!.getState().template!) as Promise<Template>;
const fieldOf = async (id: string) => (await storeTemplate()).fields.find((f) => f.id === id)!;
const select = (id: string) => page().evaluate((fieldId) => window.editorStore!.getState().selectField(fieldId), id);
const openAll = () =>
  page().evaluate(() => window.fieldPanelSectionsStore!.setState({ open: { what: true, position: true, style: true, advanced: true } }));
const header = () => page().locator("[data-field-panel] header h3").textContent();
const canvasText = (id: string) => page().locator(`[data-field-render="${id}"] span`).first();

/** The name of the panel control holding the focus: the id "prop-<field>-<name>" on it or around it. */
const focusedControl = (fieldId: string) =>
  page().evaluate((prefix) => {
    let el = document.activeElement as HTMLElement | null;
    if (!el?.closest("[data-properties]")) return null;
    while (el && !el.id.startsWith(prefix)) el = el.parentElement;
    return el ? el.id.slice(prefix.length) : "";
  }, `prop-${fieldId}-`);

/** Every control the panel of a field of this type must reach by Tab (disabled ones are skipped). */
function expectedControls(field: Field): string[] {
  const names = ["x", "y", "w", "h", "reset-size", "rot", "label-en", "label-ar", "locked", "hidden", "duplicate", "delete"];
  // The types that print text with a font (date boxes included; a crossing has its own font
  // controls). Date boxes print one character per box in the field's font: lines, alignment,
  // fitting, a direction and a sample change nothing of that.
  const printsText = !["image", "line", "crossing"].includes(field.type);
  const textLike = printsText && field.type !== "date_boxes";
  if (printsText) names.push("font", "size", "ls", "weight", "color");
  if (textLike) names.push("add-zone", "align", "shrink", "min", "condense", "dir");
  if (textLike && field.source.kind !== "fixed") names.push("sample");
  if (textLike && field.type !== "amount_words") names.push("stack", "wrap-zones");
  const what: Record<FieldType, string[]> = {
    text: ["source", "lang", "digits", "prefix", "suffix", "fill"],
    payee: ["source", "lang", "digits", "prefix", "suffix", "fill"],
    fixed_text: ["fixed", "fixed-ar", "lang", "digits", "prefix", "suffix", "fill"],
    amount_number: ["lang", "digits", "separators", "decimals", "fill", "prefix", "suffix"],
    amount_words: ["lang", "currency", "piastres", "only", "qualifier", "use-default-style", "wrap", "prefix", "suffix", "fill", "lines"],
    date: ["lang", "digits", "date-pattern", "date-boxes", "prefix", "suffix", "fill"],
    date_boxes: ["digits", "date-pattern", "date-boxes", "boxes-w", "boxes-gap"],
    crossing: ["crossing-text", "lang", "digits", "thickness", "font", "size", "ls", "weight", "color"],
    image: ["image", "opacity", "ink"],
    line: ["thickness"],
  };
  return [...names, ...what[field.type]];
}

/** Ten fields, one of each type, in a row each, so the canvas walks them in the order of the types. */
function oneOfEach(lang: "en" | "ar"): Field[] {
  return fieldTypes.map((type, i) =>
    newField(type, { id: `f${i}`, lang: type === "image" || type === "line" ? undefined : lang, zones: [{ x: 10, y: 2 + i * 6, w: 47, h: 4.5 }], patch: { rotation: 0 } }),
  );
}

/** The text-only controls, none of which changes what a field of date boxes prints. */
const TEXT_ONLY_CONTROLS = ["add-zone", "lines", "align", "shrink", "min", "condense", "stack", "wrap-zones", "dir", "sample", "prefix", "suffix", "fill", "lang"];

describe("reaching fields and controls by keyboard", () => {
  it("a field of date boxes shows only the controls that change its print", async () => {
    const fields = oneOfEach("en");
    const boxes = fields.find((field) => field.type === "date_boxes")!;
    const text = fields.find((field) => field.type === "text")!;
    await show({ template: sampleTemplate({ fields, keepClear: [] }) });
    await openAll();
    const shown = (id: string, names: readonly string[]) =>
      page().evaluate(({ id, names }) => names.filter((name) => document.getElementById(`prop-${id}-${name}`) !== null), { id, names });
    await select(boxes.id);
    await page().locator(`#prop-${boxes.id}-date-pattern`).waitFor();
    expect(await shown(boxes.id, TEXT_ONLY_CONTROLS)).toEqual([]);
    expect(await shown(boxes.id, ["digits", "date-pattern", "boxes-w", "boxes-gap", "font", "size", "color", "w", "rot"])).toHaveLength(9);
    // A text field has them (the ones its source and lines allow).
    await select(text.id);
    await page().locator(`#prop-${text.id}-source`).waitFor();
    expect(await shown(text.id, TEXT_ONLY_CONTROLS)).toEqual(["add-zone", "align", "shrink", "min", "condense", "stack", "wrap-zones", "dir", "sample", "prefix", "suffix", "fill", "lang"]);
  });


  it.each(["en", "ar"] as const)("Tab on the canvas walks the ten field types and the panel follows (%s)", async (lang) => {
    await show({ template: sampleTemplate({ fields: oneOfEach(lang), keepClear: [] }) }, lang);
    await page().focus(".tq-canvas");
    const headers: string[] = [];
    for (let i = 0; i < fieldTypes.length; i += 1) {
      await page().keyboard.press("Tab");
      headers.push((await header()) ?? "");
    }
    const names =
      lang === "en"
        ? ["Text", "Payee", "Amount in figures", "Amount in words", "Date", "Date in boxes", "Crossing", "Fixed text", "Image — stamp or signature", "Line"]
        : ["نص", "المستفيد", "المبلغ بالأرقام", "المبلغ بالحروف", "التاريخ", "التاريخ في خانات", "تسطير", "نص ثابت", "صورة — ختم أو توقيع", "خط"];
    expect(headers).toEqual(names);
  });

  it("Tab reaches every control of each type; a section opened for one field stays open for the next", async () => {
    const fields = oneOfEach("en");
    await show({ template: sampleTemplate({ fields, keepClear: [] }) });
    for (const field of fields) {
      await select(field.id);
      await openAll();
      await page().locator("[data-properties] button, [data-properties] input, [data-properties] select").first().focus();
      const reached = new Set<string>();
      for (let i = 0; i < 120; i += 1) {
        const name = await focusedControl(field.id);
        if (name === null) break;
        if (name) reached.add(name);
        await page().keyboard.press("Tab");
      }
      const missing = expectedControls(field).filter((name) => !reached.has(name));
      expect(missing, field.type).toEqual([]);
    }

    // Closed by the user on one field: still closed on the next; opened again: open on the next.
    await page().evaluate(() => window.fieldPanelSectionsStore!.setState({ open: {} }));
    await select("f0");
    const toggle = (section: string) => page().locator(`[data-panel-section="${section}"] button[aria-expanded]`);
    await toggle("advanced").focus();
    await page().keyboard.press("Enter");
    await toggle("what").focus();
    await page().keyboard.press("Enter");
    await select("f1");
    await expect.poll(() => toggle("advanced").getAttribute("aria-expanded")).toBe("true");
    expect(await toggle("what").getAttribute("aria-expanded")).toBe("false");
    expect(await toggle("position").getAttribute("aria-expanded")).toBe("false");
  });
});

describe("editing", () => {
  it("searches fonts by family and script; font, size, alignment and prefix show on the canvas and go back with Ctrl+Z", async () => {
    const payee = newField("payee", { id: "p", lang: "en", zones: [{ x: 20, y: 20, w: 120, h: 8 }] });
    await show({ template: sampleTemplate({ fields: [payee] }) });
    await select("p");
    await openAll();
    const family = () => canvasText("p").evaluate((el) => getComputedStyle(el).fontFamily);
    expect(await family()).toContain("Noto Sans");
    const shown = (await canvasText("p").textContent()) ?? "";

    await page().focus("#prop-p-font");
    await page().keyboard.press("Enter");
    const options = () => page().locator('[role="option"]').allTextContents();
    await page().keyboard.type("arab");
    const arabic = await options();
    expect(arabic).toHaveLength(5);
    expect(arabic.every((text) => /Naskh|Arabic|Cairo|Amiri/.test(text))).toBe(true);
    await page().keyboard.press("Control+A");
    await page().keyboard.type("roboto c");
    expect(await options()).toHaveLength(1);
    await page().keyboard.press("Enter");
    expect((await fieldOf("p")).font.family).toBe("Roboto Condensed");
    await expect.poll(family).toContain("Roboto Condensed");

    await page().focus("#prop-p-size");
    await page().keyboard.press("Control+A");
    await page().keyboard.type("16");
    await expect.poll(async () => (await fieldOf("p")).font.sizePt).toBe(16);
    await page().focus("#prop-p-prefix");
    await page().keyboard.type("Mr ");
    await expect.poll(() => canvasText("p").textContent()).toBe(`Mr ${shown}`);
    await page().locator('#prop-p-align [role="radio"][aria-checked="true"]').focus();
    await page().keyboard.press("ArrowRight");
    expect((await fieldOf("p")).align).toBe("center");
    await expect.poll(() => page().locator('[data-field-render="p"] [data-align]').first().getAttribute("data-align")).toBe("center");

    await page().focus(".tq-canvas");
    await page().keyboard.press("Control+Z");
    await expect.poll(() => page().locator('[data-field-render="p"] [data-align]').first().getAttribute("data-align")).toBe("left");
    await page().keyboard.press("Control+Z");
    await expect.poll(() => canvasText("p").textContent()).toBe(shown);
    await page().keyboard.press("Control+Z");
    expect((await fieldOf("p")).font.sizePt).not.toBe(16);
    await page().keyboard.press("Control+Z");
    await expect.poll(family).toContain("Noto Sans");
    // The panel follows undo too.
    expect(await page().locator("#prop-p-prefix").inputValue()).toBe("");
  });

  it("with the longest samples a long payee overflows by so many mm; band and edge notes show in the header", async () => {
    const payee = newField("payee", { id: "p", lang: "en", zones: [{ x: 150, y: 70, w: 40, h: 7 }], patch: { fit: { minSizePt: 10, shrink: true, condenseTo: 1, wrapZones: false, stack: false } } });
    await show({ template: sampleTemplate({ fields: [payee] }), sampleMode: "longest" });
    await select("p");
    await openAll();
    await expect.poll(() => page().locator("[data-properties]").textContent()).toMatch(/Overflows by \d+\.\d mm/);
    const text = (await page().locator("[data-properties]").textContent()) ?? "";
    expect(text).toContain("A cheque whose text does not fit is never printed or exported.");
    expect(text).toContain("This field overlaps a keep-clear area.");
    expect(text).toContain("This field goes past the edge of the cheque.");
    expect(text).toMatch(/Fitted at 10 pt · smallest size, still too long/);
  });

  it("in Arabic, the Arabic version reads right to left and the fill left to right", async () => {
    const fixed = newField("fixed_text", { id: "x", lang: "ar", patch: { source: { kind: "fixed", value: "Pay" } } });
    await show({ template: sampleTemplate({ fields: [fixed] }) }, "ar");
    await select("x");
    await openAll();
    expect(await page().locator("#prop-x-fixed-ar").getAttribute("dir")).toBe("rtl");
    expect(await page().locator("#prop-x-fill").getAttribute("dir")).toBe("ltr");
    await page().focus("#prop-x-fixed-ar");
    await page().keyboard.type("ادفعوا");
    await page().focus("#prop-x-fill");
    await page().keyboard.type("*=+#");
    const source = (await fieldOf("x")).source;
    expect(source).toEqual({ kind: "fixed", value: "Pay", valueAr: "ادفعوا" });
    expect((await fieldOf("x")).fillChar).toBe("*=+");
  });

  it("marks 'what' of a selected date field for the guide, and setOpen reopens it after the user closed it", async () => {
    await show({ template: sampleTemplate() });
    await page().evaluate(() => window.fieldPanelSectionsStore!.setState({ open: {} }));
    await select("date");
    const what = page().locator('[data-panel-section="what"] button[aria-expanded]');
    expect(await what.getAttribute("aria-expanded")).toBe("true");
    await what.focus();
    await page().keyboard.press("Enter");
    expect(await what.getAttribute("aria-expanded")).toBe("false");
    await page().evaluate(() => window.fieldPanelSectionsStore!.getState().setOpen("what", true));
    await expect.poll(() => what.getAttribute("aria-expanded")).toBe("true");
    await expect.poll(() => page().locator('[data-panel-section="what"] #prop-date-lang').isVisible()).toBe(true);
  });
});

describe("pictures", () => {
  /** A PNG drawn by the page: a filled square with a transparent border. */
  const pngBytes = (size: number) =>
    page().evaluate(async (side) => {
      const canvas = document.createElement("canvas");
      canvas.width = side;
      canvas.height = side;
      const context = canvas.getContext("2d")!;
      context.fillStyle = "#000";
      context.fillRect(side / 4, side / 4, side / 2, side / 2);
      const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), "image/png"));
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    }, size);
  const GIF = [0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x21, 0xf9, 4, 1, 0, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b];
  const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const stored = () => page().evaluate(() => window.storedPictures!.map((p) => ({ ...p })));
  const picker = (id: string) => page().locator(`#prop-${id}-image input[type="file"]`);

  it("stores a PNG stamp from its bytes and shows it, refuses a GIF named .png, crops into a new PNG keeping the source, and inks it", async () => {
    const stamp = newField("image", { id: "img", label: { en: "Company stamp", ar: "ختم الشركة" }, zones: [{ x: 100, y: 20, w: 30, h: 30 }] });
    await show({ template: sampleTemplate({ fields: [stamp], keepClear: [] }) });
    await select("img");
    await openAll();

    await picker("img").setInputFiles({ name: "stamp.png", mimeType: "image/png", buffer: Buffer.from(await pngBytes(120)) });
    await expect.poll(async () => (await fieldOf("img")).image?.assetId).toBe("asset-1");
    expect(await stored()).toEqual([{ id: "asset-1", kind: "stamp", ext: "png", wPx: 120, hPx: 120, head: PNG_SIGNATURE }]);
    expect((await fieldOf("img")).image).toMatchObject({ sourceAssetId: "asset-1", crop: null, cropShape: null });
    const preview = page().locator("[data-image-preview]");
    expect(await preview.evaluate((el) => [(el as HTMLElement).offsetWidth, (el as HTMLElement).offsetHeight])).toEqual([64, 64]);
    await expect.poll(() => preview.locator("img").evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBe(120);
    await expect.poll(() => page().locator('[data-field-render="img"] img').count()).toBe(1);

    await picker("img").setInputFiles({ name: "photo.png", mimeType: "image/png", buffer: Buffer.from(GIF) });
    await expect.poll(() => page().locator("[data-properties]").textContent()).toContain("Only PNG and JPEG pictures can be used. Nothing was stored.");
    expect(await stored()).toHaveLength(1);
    expect((await fieldOf("img")).image?.assetId).toBe("asset-1");

    await page().focus("#prop-img-crop");
    await page().keyboard.press("Enter");
    const use = page().getByRole("button", { name: "Use this crop" });
    await expect.poll(() => use.isEnabled()).toBe(true);
    await use.focus();
    await page().keyboard.press("Enter");
    await expect.poll(async () => (await fieldOf("img")).image?.assetId).toBe("asset-2");
    const [, cropped] = await stored();
    expect(cropped).toMatchObject({ kind: "stamp", ext: "png", head: PNG_SIGNATURE });
    expect((await fieldOf("img")).image).toMatchObject({ sourceAssetId: "asset-1", cropShape: "square" });
    expect((await fieldOf("img")).image?.crop).not.toBeNull();

    const ink = () => page().locator('[data-field-render="img"] > *').first();
    await page().focus("#prop-img-opacity");
    await page().keyboard.press("ArrowLeft");
    expect((await fieldOf("img")).image?.opacity).toBe(0.95);
    await expect.poll(() => ink().evaluate((el) => getComputedStyle(el).opacity)).toBe("0.95");
    await page().focus("#prop-img-ink");
    await page().keyboard.press("Space");
    expect((await fieldOf("img")).image?.tint).toBe("#1f3a93");
    await expect.poll(() => ink().evaluate((el) => getComputedStyle(el).backgroundColor)).toBe("rgb(31, 58, 147)");
    await page().focus(".tq-canvas");
    await page().keyboard.press("Control+Z");
    await expect.poll(() => page().locator('[data-field-render="img"] img').count()).toBe(1);
  });

  it("stores the picture of a field labelled as a signature as a signature", async () => {
    const signature = newField("image", { id: "sig", label: { en: "Manager", ar: "توقيع المدير" } });
    await show({ template: sampleTemplate({ fields: [signature] }) }, "ar");
    await select("sig");
    await picker("sig").setInputFiles({ name: "توقيع", mimeType: "", buffer: Buffer.from(await pngBytes(40)) });
    await expect.poll(async () => (await stored()).map((p) => [p.kind, p.ext])).toEqual([["signature", "png"]]);
  });
});
