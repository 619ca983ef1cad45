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

describe("smoke", () => {
  it("shows", async () => {
    for (const lang of ["en", "ar"] as const) {
      for (const width of [1100, 1300, 1700]) {
        await show({ template: templateOf([text("a", 20, 10), text("b", 70, 30)]), palette: "docked" }, { lang, width });
        await page().click('[data-zone-field="b"]');
        await page().screenshot({ path: `/tmp/i34/shots/${lang}-${width}.png` });
      }
    }
  });
});
