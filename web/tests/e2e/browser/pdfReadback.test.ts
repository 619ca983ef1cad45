// PDFs made in Chromium from real renders (print fonts, canvas measuring) and read back with
// pdftotext: every line's ends and baseline within 0.05 mm of the render model and the writer's
// formulas, upright in each alignment and script, and turned 90° about its first zone's centre;
// and pdf.js reads back the text typed.
import { afterAll, beforeAll, expect, it } from "vitest";
import { emptyChequeValues, type ChequeJob } from "@/app/model/cheque";
import { newField } from "@/app/model/fields";
import type { Field } from "@/app/model/template";
import { expectedLine, pdfjsPages, readLines } from "@/app/pdf/testing/readBack";
import type { ChequeRender, TextOp } from "@/app/render/types";
import { openHarness, type HarnessSession } from "./support";

const k = 72 / 25.4;
const MM_005 = 0.05 * k;

const upright = [
  ["left", "en", "Ada Lovelace Trading Co."],
  ["center", "en", "Ada Lovelace Trading Co."],
  ["right", "en", "Ada Lovelace Trading Co."],
  ["left", "ar", "شركة الأمل للتجارة (Acme)"],
  ["center", "ar", "شركة الأمل للتجارة (Acme)"],
  ["right", "ar", "شركة الأمل للتجارة (Acme)"],
] as const;

let harness: HarnessSession;
/** One PDF for the whole file: the upright cheques in order, then the turned one. */
let made: { renders: ChequeRender[]; pdf: Uint8Array };
beforeAll(async () => {
  harness = await openHarness();
  made = await makePdf([
    ...upright.map(([align, lang, name]) => job(payee(align, lang), name)),
    job(payee("left", "en", 90), "Ada Lovelace"),
  ]);
}, 60_000);
afterAll(async () => {
  await harness?.close();
});

function payee(align: Field["align"], lang: "en" | "ar", rotation = 0): Field {
  // A turned zone must stay on the 80 mm tall cheque.
  const zone = rotation === 0 ? { x: 25, y: 30, w: 100, h: 9 } : { x: 55, y: 30, w: 40, h: 9 };
  const field = newField("payee", { id: `payee_${align}_${lang}`, lang, zones: [zone] });
  return { ...field, align, rotation };
}

function job(field: Field, name: string): ChequeJob {
  return {
    snapshot: { templateId: "t", name: "Readback", widthMm: 175, heightMm: 80, fields: [field], schemaVersion: 6 },
    values: { ...emptyChequeValues(), payee: name },
  };
}

async function makePdf(jobs: ChequeJob[]): Promise<{ renders: ChequeRender[]; pdf: Uint8Array }> {
  await harness.open("pdf-readback", { params: { jobs } });
  const text = await harness.page.textContent("#pdf-readback", { timeout: 30_000 });
  const out = JSON.parse(text ?? "{}") as { renders?: ChequeRender[]; pdf?: string; error?: string };
  if (!out.renders || !out.pdf) throw new Error(out.error ?? "no PDF made");
  return { renders: out.renders, pdf: Uint8Array.from(Buffer.from(out.pdf, "base64")) };
}

const onlyText = (render: ChequeRender): TextOp => render.fields[0]!.ops[0] as TextOp;

it.each(upright.map((row, index) => [...row, index] as const))("draws an %s-aligned %s line where the model puts it", (align, _lang, _name, index) => {
  const op = onlyText(made.renders[index]!);
  expect(op.align).toBe(align);
  const expected = expectedLine(op);
  const lines = readLines(made.pdf, index + 1);
  expect(lines).toHaveLength(1);
  const line = lines[0]!;
  expect(Math.abs(line.xMin - expected.left)).toBeLessThan(MM_005);
  expect(Math.abs(line.xMax - expected.right)).toBeLessThan(MM_005);
  expect(Math.abs(line.yMin + expected.ascent - expected.baseline)).toBeLessThan(MM_005);
});

it("turns a field 90° clockwise about the centre of its first zone", () => {
  const turned = made.renders[upright.length]!;
  const field = turned.fields[0]!;
  const expected = expectedLine(onlyText(turned));
  const [line] = readLines(made.pdf, upright.length + 1);
  const ox = field.originX * k;
  const oy = field.originY * k;
  // Clockwise on the page (y down): (x, y) goes to (ox - (y - oy), oy + (x - ox)); the glyphs' tops face right.
  expect(Math.abs(line!.yMin - (oy + (expected.left - ox)))).toBeLessThan(MM_005);
  expect(Math.abs(line!.yMax - (oy + (expected.right - ox)))).toBeLessThan(MM_005);
  expect(Math.abs(line!.xMax - expected.ascent - (ox - (expected.baseline - oy)))).toBeLessThan(MM_005);
});

it("reads back through pdf.js as the names typed, Arabic letters with their dots and brackets", async () => {
  const pages = await pdfjsPages(made.pdf, (page) => onlyText(made.renders[page - 1]!).dir === "rtl");
  expect(pages.slice(0, upright.length)).toEqual(upright.map(([, , name]) => [name]));
});
