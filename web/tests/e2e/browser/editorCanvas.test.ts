// The designer's canvas in Chromium with the real render and fonts: pointer gestures commit once
// on release and never before, snapping and its guides, selection by click and Shift, the rotate
// knob, wheel zoom, the palette's click, drag and usual-fields button, the field list's switches,
// keyboard walking of fields and handles, sample editing, Arabic tags and rulers, reduced motion.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newField } from "../../../src/app/model/fields";
import type { Field, Template } from "../../../src/app/model/template";
import { sampleTemplate } from "../../../src/app/model/testdata/sampleTemplate";
import type { EditorCanvasParams } from "./harness/fixtures/editor-canvas";
import { openHarness, type HarnessSession } from "./support";

const PX = 96 / 25.4;

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
}, 120_000);
afterAll(async () => {
  await harness?.close();
});
const page = () => harness.page;

const text = (id: string, x: number, y: number, w = 40, h = 7, changes: Partial<Field> = {}): Field =>
  newField("text", { id, lang: "en", label: { en: id, ar: id }, zones: [{ x, y, w, h }], patch: changes });

function templateOf(fields: Field[], changes: Partial<Template> = {}): Template {
  return sampleTemplate({ fields, ...changes });
}

async function show(params: EditorCanvasParams, options: { lang?: "en" | "ar"; width?: number; height?: number; reduceMotion?: boolean } = {}) {
  await harness.open("editor-canvas", { ...options, params });
  await page().waitForSelector("[data-canvas-sheet] [data-cheque-surface]");
  await page().evaluate(() => document.fonts.ready);
}

type Store = { past: unknown[]; template: Template; selection: { fieldId: string; zoneIndex: number }[]; userZoom: number; dragging: boolean };
const store = () => page().evaluate(() => {
  const s = window.editorStore!.getState();
  return { past: s.past, template: s.template, selection: s.selection, userZoom: s.userZoom, dragging: s.dragging };
}) as Promise<Store>;
const zoneOf = (t: Template, id: string, i = 0) => t.fields.find((f) => f.id === id)!.zones[i]!;
const zoom = () => page().evaluate(() => Number(getComputedStyle(document.querySelector("[data-canvas-sheet]")!).getPropertyValue("--tq-zoom")));

/** The centre of an element on the screen. */
async function centre(selector: string): Promise<{ x: number; y: number }> {
  const box = (await page().locator(selector).first().boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
const zoneSel = (id: string, i = 0) => `.tq-zone[data-zone-field="${id}"][data-zone-index="${i}"]`;

async function drag(from: { x: number; y: number }, to: { x: number; y: number }, steps = 8) {
  await page().mouse.move(from.x, from.y);
  await page().mouse.down();
  await page().mouse.move(to.x, to.y, { steps });
}
/** Two animation frames: the controller paints once a frame. */
const frames = () => page().evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe("pointer gestures", () => {
  const fields = () => [text("a", 20, 10), text("b", 70, 30), text("c", 20, 45, 30, 7)];

  it("treats a press that moves 3 px or less as a click, and a drag as one step written on release", async () => {
    await show({ template: templateOf(fields()) });
    const b = await centre(zoneSel("b"));
    await drag(b, { x: b.x + 3, y: b.y }, 3);
    await page().mouse.up();
    let s = await store();
    expect(s.selection).toEqual([{ fieldId: "b", zoneIndex: 0 }]);
    expect(s.past).toHaveLength(0);

    await drag(b, { x: b.x + 40, y: b.y + 20 }, 6);
    await frames();
    s = await store();
    // Nothing reaches the store before release; the element moves by an inline style.
    expect(s.past).toHaveLength(0);
    expect(zoneOf(s.template, "b")).toEqual({ x: 70, y: 30, w: 40, h: 7 });
    expect(s.dragging).toBe(true);
    expect(await page().locator(zoneSel("b")).evaluate((el) => (el as HTMLElement).style.translate)).not.toBe("");
    await page().mouse.up();
    s = await store();
    expect(s.past).toHaveLength(1);
    expect(s.dragging).toBe(false);
    expect(zoneOf(s.template, "b").x).not.toBe(70);
    expect(await page().locator(zoneSel("b")).evaluate((el) => (el as HTMLElement).style.translate)).toBe("");
  });

  it("records nothing for a drag out and back, or one broken off by Escape, and puts every element back", async () => {
    await show({ template: templateOf(fields()) });
    const b = await centre(zoneSel("b"));
    const styleOf = () => page().evaluate(() => Array.from(document.querySelectorAll<HTMLElement>(".tq-zone, [data-field-render]")).map((el) => el.getAttribute("style")));
    const before = await styleOf();
    await drag(b, { x: b.x + 60, y: b.y + 10 });
    await page().mouse.move(b.x, b.y, { steps: 8 });
    await page().mouse.up();
    expect((await store()).past).toHaveLength(0);
    expect(await styleOf()).toEqual(before);

    await drag(b, { x: b.x + 60, y: b.y + 10 });
    await frames();
    await page().keyboard.press("Escape");
    expect(await styleOf()).toEqual(before);
    await page().mouse.up();
    const s = await store();
    expect(s.past).toHaveLength(0);
    expect(s.dragging).toBe(false);
    expect(zoneOf(s.template, "b")).toEqual({ x: 70, y: 30, w: 40, h: 7 });
    expect(await page().locator(".tq-overlay").count()).toBe(0);
  });

  it("snaps within 4 px with a guide, and not while Ctrl is held", async () => {
    // c's left edge is 20 mm; b starts at 70 mm.
    await show({ template: templateOf(fields()) });
    const z = await zoom();
    const b = await centre(zoneSel("b"));
    const target = { x: b.x - 50 * PX * z + 3, y: b.y + 40 };
    await drag(b, target);
    await frames();
    expect(await page().locator(".tq-guide").count()).toBeGreaterThan(0);
    await page().mouse.up();
    expect(zoneOf((await store()).template, "b").x).toBe(20);

    await page().keyboard.down("Control");
    const b2 = await centre(zoneSel("b"));
    await drag(b2, { x: b2.x + 3 + 0.5 * PX * z, y: b2.y });
    await page().mouse.move(b2.x + 3.2 + 0.5 * PX * z, b2.y);
    await frames();
    expect(await page().locator(".tq-guide").count()).toBe(0);
    await page().mouse.up();
    await page().keyboard.up("Control");
    expect(zoneOf((await store()).template, "b").x).not.toBe(20);
  });

  it("toggles with Shift-click and moves the whole selection with a Shift-drag", async () => {
    await show({ template: templateOf(fields()) });
    await page().click(zoneSel("a"));
    await page().click(zoneSel("b"), { modifiers: ["Shift"] });
    expect((await store()).selection).toHaveLength(2);
    await page().click(zoneSel("b"), { modifiers: ["Shift"] });
    expect((await store()).selection).toEqual([{ fieldId: "a", zoneIndex: 0 }]);
    await page().click(zoneSel("b"), { modifiers: ["Shift"] });
    await page().keyboard.down("Shift");
    const b = await centre(zoneSel("b"));
    await drag(b, { x: b.x + 80, y: b.y });
    await page().mouse.up();
    await page().keyboard.up("Shift");
    const s = await store();
    expect(s.past).toHaveLength(1);
    expect(zoneOf(s.template, "a").x - 20).toBeCloseTo(zoneOf(s.template, "b").x - 70, 2);
    expect(zoneOf(s.template, "a").x).toBeGreaterThan(20);
    expect(zoneOf(s.template, "c").x).toBe(20);
  });

  it("reads −30° when the knob is turned to 330°", async () => {
    await show({ template: templateOf(fields()) });
    await page().click(zoneSel("b"));
    const knob = await centre(".tq-rotate-handle");
    const pivot = await centre(zoneSel("b"));
    const r = pivot.y - knob.y;
    const a = (-30 * Math.PI) / 180;
    await drag(knob, { x: pivot.x + r * Math.sin(a), y: pivot.y - r * Math.cos(a) }, 10);
    await frames();
    await expect.poll(() => page().locator('.tq-bubble[data-measure="angle"]').textContent()).toBe("\u221230°");
    await page().mouse.up();
    const s = await store();
    expect(s.template.fields.find((f) => f.id === "b")!.rotation).toBeCloseTo(330, 0);
    expect(s.past).toHaveLength(1);
  });

  it.each([1100, 1300, 1700])("moves a field 100 / (px per mm × zoom) mm for a 100 px drag at %i px", async (width) => {
    await show({ template: templateOf(fields()), snap: false }, { width });
    const z = await zoom();
    const b = await centre(zoneSel("b"));
    await drag(b, { x: b.x + 100, y: b.y });
    await page().mouse.up();
    expect(zoneOf((await store()).template, "b").x).toBeCloseTo(70 + 100 / (PX * z), 1);
  });

  it("carries the selection frame along with a dragged zone, and keeps one note however often a locked field is pressed", async () => {
    await show({ template: templateOf([text("a", 20, 10), text("b", 70, 30, 40, 7, { locked: true })]) }, { reduceMotion: true });
    const a = await centre(zoneSel("a"));
    await page().mouse.click(a.x, a.y);
    await drag(a, { x: a.x + 60, y: a.y + 30 }, 6);
    await frames();
    const zone = (await page().locator(zoneSel("a")).boundingBox())!;
    const frame = (await page().locator(".tq-selection").boundingBox())!;
    expect([frame.x - zone.x, frame.y - zone.y].map((d) => Math.abs(d) < 1)).toEqual([true, true]);
    await page().mouse.up();

    const b = await centre(zoneSel("b"));
    for (let i = 0; i < 3; i += 1) await page().mouse.click(b.x, b.y);
    await expect.poll(() => page().locator("[data-toast]").count()).toBe(1);
  });

  it("zooms on Ctrl+wheel and never scrolls", async () => {
    await show({ template: templateOf(fields()) });
    await page().evaluate(() => window.editorStore!.getState().setUserZoom(3));
    const viewport = page().locator("[data-canvas-viewport]");
    const scrollTop = () => viewport.evaluate((el) => el.scrollTop);
    const before = await scrollTop();
    const at = await centre("[data-canvas-viewport]");
    await page().mouse.move(at.x, at.y);
    await page().keyboard.down("Control");
    await page().mouse.wheel(0, 100);
    await page().keyboard.up("Control");
    await expect.poll(async () => (await store()).userZoom).toBe(Math.round(3 * Math.exp(-0.2) * 100) / 100);
    expect(await scrollTop()).toBe(before);
  });
});

describe("palette", () => {
  it("adds a clicked preset in a free place, drops a dragged one at the point, and hides from the list", async () => {
    await show({ template: templateOf([text("a", 20, 10)]), palette: "docked" });
    await page().click('[data-preset="payee"] button');
    let s = await store();
    const payee = s.template.fields.find((f) => f.type === "payee")!;
    expect(payee.zones[0]).toEqual({ x: 31.5, y: 24, w: 108.5, h: 6.5 });
    expect(s.selection).toEqual([{ fieldId: payee.id, zoneIndex: 0 }]);
    expect(s.past).toHaveLength(1);

    const z = await zoom();
    const sheet = (await page().locator("[data-canvas-sheet]").boundingBox())!;
    await page().locator('[data-preset="memo"]').dragTo(page().locator("[data-canvas-viewport]"), {
      targetPosition: { x: sheet.x - (await page().locator("[data-canvas-viewport]").boundingBox())!.x + 30 * PX * z, y: sheet.y - (await page().locator("[data-canvas-viewport]").boundingBox())!.y + 50 * PX * z },
    });
    s = await store();
    const memo = s.template.fields.find((f) => f.label.en === "Memo / For")!;
    expect(memo.zones[0]!.x).toBeCloseTo(30, 0);
    expect(memo.zones[0]!.y + memo.zones[0]!.h / 2).toBeCloseTo(50, 0);

    // "a" is not selected: hiding it takes it off the canvas.
    await page().click('[data-list-field="a"] button[aria-label="Hide a"]');
    await expect.poll(() => page().locator(zoneSel("a")).count()).toBe(0);
  });

  it("adds the usual four fields as one step and leaves nothing selected", async () => {
    await show({ template: templateOf([]), palette: "docked" });
    await page().getByRole("button", { name: "Add payee, date and amounts" }).click();
    const s = await store();
    expect(s.template.fields.map((f) => f.type)).toEqual(["payee", "date", "amount_number", "amount_words"]);
    expect(s.past).toHaveLength(1);
    expect(s.selection).toEqual([]);
    expect(await page().locator(".tq-empty-hint").count()).toBe(0);
  });
});

describe("keyboard", () => {
  const live = () => page().locator("[data-canvas-announce]").textContent();
  const focusedHandle = () => page().evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.handle ?? null);

  it("walks fields with Tab and leaves after the last; walks handles with ] and [", async () => {
    await show({ template: templateOf([text("b", 70, 30), text("a", 20, 10), text("c", 20, 45, 40, 7)]) });
    await page().focus(".tq-canvas");
    const picks: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      await page().keyboard.press("Tab");
      picks.push((await store()).selection[0]!.fieldId);
    }
    expect(picks).toEqual(["a", "b", "c"]);
    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement?.classList.contains("tq-canvas"))).toBe(false);

    await page().focus(".tq-canvas");
    await page().keyboard.press("]");
    expect(await focusedHandle()).toBe("1");
    await page().keyboard.press("]");
    expect(await focusedHandle()).toBe("2");
    await page().keyboard.press("[");
    await page().keyboard.press("[");
    expect(await page().evaluate(() => document.activeElement?.classList.contains("tq-canvas"))).toBe(true);
  });

  it("resizes from a side handle and turns from the knob, reading the result aloud", async () => {
    await show({ template: templateOf([text("a", 20, 10, 40, 7)]) });
    // Side handles need 48 screen px of side: zoomed in, the 7 mm side has its pill.
    await page().evaluate(() => window.editorStore!.getState().setUserZoom(2));
    await page().click(zoneSel("a"));
    await page().focus('[data-handle="6"]');
    await page().keyboard.press("ArrowRight");
    await expect.poll(live).toBe("Width 40.5 mm");
    expect(zoneOf((await store()).template, "a").w).toBe(40.5);

    await page().focus('[data-handle="9"]');
    const rotation = async () => (await store()).template.fields[0]!.rotation;
    await page().keyboard.press("ArrowRight");
    expect(await rotation()).toBe(1);
    await page().keyboard.press("ArrowLeft");
    await page().keyboard.press("ArrowLeft");
    expect(await rotation()).toBe(359);
    await page().keyboard.press("Shift+ArrowRight");
    expect(await rotation()).toBe(0);
    await page().keyboard.press("Shift+ArrowRight");
    expect(await rotation()).toBe(15);
    await page().keyboard.press("Escape");
    expect(await page().evaluate(() => document.activeElement?.classList.contains("tq-canvas"))).toBe(true);
  });

  it("edits a sample on a double click: Enter keeps it, Escape drops it", async () => {
    await show({ template: templateOf([text("a", 20, 10, 60, 7)]) });
    await page().dblclick(zoneSel("a"));
    const input = page().getByRole("textbox", { name: "Sample text for this field" });
    await input.fill("Hello");
    await input.press("Enter");
    let s = await store();
    expect(s.template.fields[0]!.sample).toBe("Hello");
    expect(s.past).toHaveLength(1);
    await page().dblclick(zoneSel("a"));
    await input.fill("Other");
    await input.press("Escape");
    s = await store();
    expect(s.template.fields[0]!.sample).toBe("Hello");
    expect(s.past).toHaveLength(1);
    expect(await page().evaluate(() => document.activeElement?.classList.contains("tq-canvas"))).toBe(true);
  });
});

describe("Arabic and motion", () => {
  it("tags an Arabic two-zone field at the top-right and keeps the ruler's 0 on the sheet's left edge", async () => {
    const words = newField("amount_words", { id: "w", lang: "ar", zones: [{ x: 30, y: 30, w: 80, h: 7 }, { x: 10, y: 40, w: 100, h: 7 }] });
    await show({ template: templateOf([words]) }, { lang: "ar", width: 1100 });
    await page().click(zoneSel("w", 1));
    await page().click(zoneSel("w", 0), { modifiers: ["Shift"] });
    const tags = page().locator(".tq-tag");
    expect(await tags.allTextContents()).toEqual(["أ", "ب"]);
    const tag = (await tags.first().boundingBox())!;
    const zone = (await page().locator(zoneSel("w", 0)).boundingBox())!;
    expect(Math.abs(tag.x + tag.width - (zone.x + zone.width))).toBeLessThanOrEqual(1);
    expect(Math.abs(tag.y + tag.height - zone.y)).toBeLessThanOrEqual(1);

    await page().evaluate(() => window.editorStore!.getState().setUserZoom(3));
    await page().locator("[data-canvas-viewport]").evaluate((el) => el.scrollTo({ left: 200, top: 50 }));
    await expect.poll(async () => {
      const sheet = (await page().locator("[data-canvas-sheet]").boundingBox())!;
      const zeroTick = (await page().locator('[data-ruler="horizontal"] text[data-mm="0"]').boundingBox())!;
      // The label stands 3 px after its tick.
      return Math.abs(zeroTick.x - 3 - sheet.x) <= 1.5;
    }).toBe(true);
  });

  it("draws handles and new fields without animation when motion is reduced", async () => {
    await page().emulateMedia({ reducedMotion: "reduce" });
    try {
      await show({ template: templateOf([]), palette: "docked" });
      await page().click('[data-preset="payee"] button');
      const running = await page().evaluate(() =>
        document.getAnimations().filter((a) => {
          const t = a.effect?.getTiming();
          return Number(t?.duration ?? 0) > 0 && a.playState === "running";
        }).length,
      );
      expect(running).toBe(0);
      expect(await page().locator(".tq-selection button").count()).toBeGreaterThan(0);
    } finally {
      await page().emulateMedia({ reducedMotion: null });
    }
  });
});

describe("drawing", () => {
  it("draws the canvas's rings, hit areas and knobs as border boxes, a reset no pseudo-element outside the canvas takes", async () => {
    await show({ template: templateOf([text("a", 20, 10), text("dot", 80, 40, 1, 1)]), palette: "docked" });
    await page().click(zoneSel("a"));
    await page().waitForSelector(".tq-selection button");
    await page().waitForSelector(".tq-zone[data-tiny]");
    const drawn = await page().evaluate(() => {
      const boxes: string[] = [];
      for (const element of document.querySelectorAll(".tq-canvas *")) {
        for (const pseudo of ["::before", "::after"]) {
          const style = getComputedStyle(element, pseudo);
          if (style.content === "none" || style.content === "normal") continue;
          boxes.push(`${style.boxSizing} ${style.marginTop} ${style.paddingLeft}`);
        }
      }
      return { boxes, outside: getComputedStyle(document.body, "::before").boxSizing };
    });
    // The tiny zone's hit area and ring, and every handle of the selection.
    expect(drawn.boxes.length).toBeGreaterThanOrEqual(4);
    expect(new Set(drawn.boxes)).toEqual(new Set(["border-box 0px 0px"]));
    expect(drawn.outside).toBe("content-box");
  });
});
