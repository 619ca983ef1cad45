import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot, type ChequeValues } from "../model/cheque";
import { newFitBudget, type MeasureFont } from "../model/fit";
import { newField, type NewFieldOptions } from "../model/fields";
import type { Field, FieldType } from "../model/template";
import { defaultWordsStyles } from "../model/words";
import { layoutTextField, renderCheque, renderCheques, renderField } from "./renderCheque";
import type { RenderContext, TextOp } from "./types";

/** Every code unit is 0.2 mm per point wide. */
function fakeContext() {
  const calls: string[] = [];
  const context: RenderContext = {
    defaultCurrency: "EGP",
    wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
    measure: (text: string, font: MeasureFont) => {
      calls.push(text);
      return text.length * font.sizePt * 0.2;
    },
  };
  return { context, calls };
}

let counter = 0;
function field(type: FieldType, options: NewFieldOptions = {}): Field {
  counter += 1;
  return newField(type, { id: `${type}_${counter}`, ...options });
}

function snapshotOf(fields: Field[]): ChequeSnapshot {
  return { templateId: "t1", name: "Test", widthMm: 175, heightMm: 80, fields, schemaVersion: 6 };
}

const values = (patch: Partial<ChequeValues> = {}): ChequeValues => ({ ...emptyChequeValues(), ...patch });
const textOps = (ops: readonly { kind: string }[]) => ops.filter((op): op is TextOp => op.kind === "text");

describe("renderCheque", () => {
  it("renders the visible fields in order, with the origin at the centre of the first zone", () => {
    const { context } = fakeContext();
    const payee = field("payee", { zones: [{ x: 10, y: 20, w: 100, h: 7 }], patch: { rotation: 5 } });
    const hidden = field("text", { patch: { hidden: true } });
    const empty = field("text");
    const render = renderCheque(snapshotOf([payee, hidden, empty]), values({ payee: "Ahmed Ali" }), context);
    expect(render.widthMm).toBe(175);
    expect(render.fields.map((f) => f.fieldId)).toEqual([payee.id, empty.id]);
    expect(render.fields[0]).toMatchObject({ rotation: 5, originX: 60, originY: 23.5, text: "Ahmed Ali", overflow: false });
    expect(render.fields[1]).toEqual({
      fieldId: empty.id,
      rotation: 0,
      originX: 80,
      originY: 31.5,
      ops: [],
      text: "",
      overflow: false,
    });
  });

  it("gives one text op per line with the fitted font, direction, alignment and scale", () => {
    const { context } = fakeContext();
    const payee = field("payee", { lang: "ar", zones: [{ x: 10, y: 20, w: 100, h: 7 }] });
    const [rendered] = renderCheque(snapshotOf([payee]), values({ payee: "أحمد علي" }), context).fields;
    expect(rendered?.ops).toEqual([
      {
        kind: "text",
        fieldId: payee.id,
        zoneIndex: 0,
        lineIndex: 0,
        x: 10,
        y: 20,
        w: 100,
        h: 7,
        text: "أحمد علي",
        fill: "",
        dir: "rtl",
        align: "right",
        font: { ...payee.font, sizePt: 11 },
        scaleX: 1,
      },
    ]);
    expect(rendered?.fit?.tactic).toBe("natural");
  });

  it("centres two lines in a 10 mm zone at top + 0.77 mm and + 5 mm", () => {
    const { context } = fakeContext();
    const text = field("text", {
      lang: "en",
      zones: [{ x: 0, y: 30, w: 10, h: 10 }],
      patch: { font: { family: "Noto Sans", sizePt: 10, weight: 400, color: "#000000", letterSpacing: 0 }, fit: { minSizePt: 7, shrink: false, condenseTo: 1, wrapZones: false, stack: true } },
    });
    const { ops, fit } = layoutTextField(text, "ab cd ef", values(), context, newFitBudget());
    expect(fit?.lineHeightMm).toBeCloseTo(4.2333, 4);
    expect(ops.map((op) => [op.text, op.lineIndex])).toEqual([["ab cd", 0], ["ef", 1]]);
    expect(ops[0]?.y).toBeCloseTo(30.77, 2);
    expect(ops[1]?.y).toBeCloseTo(35, 10);
    expect(ops[0]?.h).toBeCloseTo(4.2333, 4);
  });

  it("fills an unused second zone and keeps each line in its own zone box", () => {
    const { context } = fakeContext();
    const words = field("amount_words", {
      lang: "en",
      zones: [
        { x: 0, y: 0, w: 100, h: 7 },
        { x: 0, y: 10, w: 30, h: 7 },
      ],
      patch: { fillChar: "=" },
    });
    const [rendered] = renderCheque(snapshotOf([words]), values({ amount: "12" }), context).fields;
    const ops = textOps(rendered?.ops ?? []);
    expect(ops.map((op) => [op.zoneIndex, op.y, op.text === "", op.fill.length > 0])).toEqual([
      [0, 0, false, true],
      [1, 10, true, true],
    ]);
    expect(ops[0]?.dir).toBe("ltr");
  });

  it("measures a date without its mark placeholders and draws it with the real marks", () => {
    const { context, calls } = fakeContext();
    const date = field("date", { lang: "ar", patch: { date: { pattern: "D MMMM YYYY" }, dir: "rtl", digits: "latin" } });
    const [rendered] = renderCheque(snapshotOf([date]), values({ date: "2024-03-05" }), context).fields;
    expect(calls.length).toBeGreaterThan(0);
    expect(calls.join("")).not.toMatch(/[\uFDD0-\uFDD2]/);
    const drawn = textOps(rendered?.ops ?? []).map((op) => op.text).join("");
    expect(drawn).not.toMatch(/[\uFDD0-\uFDD2]/);
    expect(drawn).toBe(rendered?.text);
  });

  it("makes every wrapped line of an isolated text self-contained", () => {
    const { context } = fakeContext();
    const text = field("text", {
      lang: "en",
      zones: [
        { x: 0, y: 0, w: 20, h: 7 },
        { x: 0, y: 10, w: 20, h: 7 },
      ],
      patch: { fit: { minSizePt: 10, shrink: false, condenseTo: 1, wrapZones: true, stack: false }, font: { family: "Noto Sans", sizePt: 10, weight: 400, color: "#000000", letterSpacing: 0 } },
    });
    const [rendered] = renderCheque(snapshotOf([text]), values({ fields: { [text.id]: "\u2066abcdef ghijkl\u2069" } }), context).fields;
    expect(textOps(rendered?.ops ?? []).map((op) => op.text)).toEqual(["\u2066abcdef\u2069", "\u2066ghijkl\u2069"]);
  });
});

describe("renderField for the other types", () => {
  const { context } = fakeContext();
  const budget = () => newFitBudget();

  it("draws date boxes one character each, empty for an invalid date, nothing without a date", () => {
    const boxes = field("date_boxes", { zones: [{ x: 120, y: 12, w: 47, h: 6 }] });
    const drawn = renderField(boxes, values({ date: "2024-03-05" }), context, budget());
    expect(drawn.text).toBe("05032024");
    expect(drawn.ops).toEqual([
      {
        kind: "boxes",
        fieldId: boxes.id,
        font: boxes.font,
        boxes: Array.from("05032024", (char, i) => ({ x: 120 + i * 6, y: 12, w: 5, h: 6, char })),
      },
    ]);
    const invalid = renderField(boxes, values({ date: "2024-02-30" }), context, budget());
    expect(invalid.ops[0]?.kind === "boxes" && invalid.ops[0].boxes.map((box) => box.char)).toEqual(Array(8).fill(""));
    expect(renderField(boxes, values(), context, budget()).ops).toEqual([]);
    const arabic = field("date_boxes", { lang: "ar" });
    expect(renderField(arabic, values({ date: "2024-03-05" }), context, budget()).text).toBe("٠٥٠٣٢٠٢٤");
  });

  it("draws a crossing with its text, or with none when the budget refuses it", () => {
    const crossing = field("crossing", { lang: "en", patch: { crossing: { thickness: 0.4, text: "A/C Payee 2" } } });
    const drawn = renderField(crossing, values(), context, budget());
    expect(drawn).toMatchObject({ text: "A/C Payee 2", overflow: false });
    expect(drawn.ops).toEqual([
      { kind: "crossing", fieldId: crossing.id, x: 10, y: 10, w: 28, h: 4.8, thickness: 0.4, color: "#000000", text: "A/C Payee 2", dir: "ltr", font: crossing.font },
    ]);
    const refused = renderField(crossing, values(), context, { work: -1, ink: 0 });
    expect(refused).toMatchObject({ overflow: true, ops: [{ kind: "crossing", text: "" }] });
    const blank = field("crossing");
    expect(renderField(blank, values(), context, budget()).ops).toMatchObject([{ kind: "crossing", text: "", dir: "ltr" }]);
  });

  it("draws a line across the middle of its zone and an image only when it has a picture", () => {
    const line = field("line", { patch: { line: undefined } });
    expect(renderField(line, values(), context, budget()).ops).toEqual([
      { kind: "line", fieldId: line.id, x1: 30, y1: 61, x2: 90, y2: 61, thickness: 0.3, color: "#000000" },
    ]);
    const image = field("image");
    expect(renderField(image, values(), context, budget()).ops).toEqual([]);
    const stamp = field("image", { patch: { image: { assetId: "a1", opacity: 0.5, tint: "#112233", sourceAssetId: null, crop: null, cropShape: null } } });
    expect(renderField(stamp, values(), context, budget()).ops).toEqual([
      { kind: "image", fieldId: stamp.id, x: 120, y: 55, w: 40, h: 18, assetId: "a1", opacity: 0.5, tint: "#112233" },
    ]);
  });
});

describe("renderCheques", () => {
  // What is counted here is work; the page's clock stands still, so that a loaded machine, whose
  // hostile cheques would also run out of time, cannot change which cheques get measured.
  beforeEach(() => void vi.spyOn(performance, "now").mockReturnValue(0));
  afterEach(() => void vi.restoreAllMocks());
  const long = field("text", { lang: "en" });
  const crossing = field("crossing", { lang: "en", patch: { crossing: { thickness: 0.4, text: "Account payee" } } });
  // Digits between letters make every measurement of this text expensive.
  const hostileText = Array.from({ length: 30_000 }, (_, i) => `w${i}`).join(" ");
  const cheque = (i: number, text = hostileText) => values({ fields: { [long.id]: `c${i} ${text}` } });

  function run(jobs: ChequeJob[]) {
    const { context, calls } = fakeContext();
    const renders = renderCheques(jobs, context);
    const measured = jobs.map((_, i) => calls.filter((text) => text.startsWith(`c${i} `)).length);
    return { renders, measured };
  }

  it("fits the first two cheques of a hostile snapshot and overflows the rest without work", () => {
    const snapshot = snapshotOf([long, crossing]);
    const { renders, measured } = run(Array.from({ length: 5 }, (_, i) => ({ snapshot, values: cheque(i) })));
    expect(renders.map((render) => render.fields.map((f) => f.overflow))).toEqual(Array(5).fill([true, true]));
    expect(measured.slice(0, 2).every((count) => count > 0)).toBe(true);
    expect(measured.slice(2)).toEqual([0, 0, 0]);
    expect(renders[4]?.fields[1]?.ops).toMatchObject([{ kind: "crossing", text: "" }]);
  });

  it("counts per snapshot, and a cheque that fits starts the count again", () => {
    const snapshot = snapshotOf([long, crossing]);
    const other = snapshotOf([long, crossing]);
    const jobs: ChequeJob[] = [
      { snapshot, values: cheque(0) },
      { snapshot: other, values: cheque(1) },
      { snapshot, values: cheque(2, "fine") },
      { snapshot, values: cheque(3) },
      { snapshot, values: cheque(4) },
      { snapshot, values: cheque(5) },
      { snapshot: other, values: cheque(6) },
      { snapshot: other, values: cheque(7, "fine") },
    ];
    const { renders, measured } = run(jobs);
    expect(renders.map((render) => render.fields[0]?.overflow)).toEqual([true, true, false, true, true, true, true, true]);
    // The other snapshot's second exhausted cheque (6) stops its fitting: 7 is not fitted at all.
    expect(measured.map((count) => count > 0)).toEqual([true, true, true, true, true, false, true, false]);
  });
});
