import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { announceMeasure, fieldsInReadingOrder, fitZoom, formatMeasure, handleGeometry, handleLayout, wheelZoom } from "./canvasMath";

const at = (id: string, x: number, y: number) => newField("text", { id, zones: [{ x, y, w: 20, h: 5 }] });
const ids = (fields: { id: string }[]) => fields.map((f) => f.id);

describe("reading order", () => {
  it("reads tops 2 mm apart left to right and 4 mm apart top down", () => {
    expect(ids(fieldsInReadingOrder([at("right", 100, 0), at("left", 10, 2)]))).toEqual(["left", "right"]);
    expect(ids(fieldsInReadingOrder([at("right", 100, 4), at("left", 10, 0)]))).toEqual(["left", "right"]);
    expect(ids(fieldsInReadingOrder([at("low", 10, 4), at("high", 100, 0)]))).toEqual(["high", "low"]);
  });

  it("gives one order for every input order, even where the 3 mm rule chains", () => {
    const fields = [at("a", 100, 0), at("b", 50, 2), at("c", 0, 4), at("d", 0, 2), at("e", 50, 2)];
    const want = ["d", "b", "e", "a", "c"];
    fc.assert(
      fc.property(fc.shuffledSubarray(fields, { minLength: fields.length, maxLength: fields.length }), (shuffled) => {
        const got = ids(fieldsInReadingOrder(shuffled));
        // b and e tie exactly: template order decides, so compare without that pair's order.
        const tieFree = (list: string[]) => list.map((id) => (id === "e" ? "b" : id));
        expect(tieFree(got)).toEqual(tieFree(want));
        expect(got.indexOf("b") < got.indexOf("e")).toBe(shuffled.indexOf(shuffled.find((f) => f.id === "b")!) < shuffled.findIndex((f) => f.id === "e"));
      }),
    );
  });
});

describe("zoom", () => {
  it("takes the wheel in steps of e^(-deltaY × 0.002), to a hundredth", () => {
    expect(wheelZoom(1, 100)).toBe(0.82);
    expect(wheelZoom(1, -100)).toBe(1.22);
  });

  it("fits the sheet in the viewport, keeping the previous fit on a sum that makes no sense", () => {
    expect(fitZoom(64 + 175 * (96 / 25.4), 1000, 175, 80, 1)).toBeCloseTo(1, 9);
    expect(fitZoom(0, 0, 175, 80, 0.7)).toBe(0.7);
    expect(fitZoom(500, 500, 0, 0, 0.7)).toBe(0.7);
  });
});

describe("handles", () => {
  it("sizes the handles of a 100 × 30 px zone", () => {
    const g = handleGeometry(100, 30);
    expect(g).toMatchObject({ d: 10, outX: 0, outY: 0, pillH: 35, pillV: 0, th: 5, stem: 25 });
    expect(handleLayout(g, true).map((h) => h.name)).toEqual(["nw", "ne", "se", "sw", "n", "s", "rotate"]);
  });

  it("pushes the handles of a 20 × 20 px zone 4 px out and gives it no sides", () => {
    const g = handleGeometry(20, 20);
    expect(g).toMatchObject({ outX: 4, outY: 4, pillH: 0, pillV: 0 });
    // Without a top pill the knob keeps 25 px from the corners: 4 + sqrt(625 - 14²).
    expect(g.stem).toBeCloseTo(4 + Math.sqrt(625 - 196), 9);
    expect(handleLayout(g, false).map((h) => [h.name, h.ox, h.oy])).toEqual([
      ["nw", -4, -4],
      ["ne", 4, -4],
      ["se", 4, 4],
      ["sw", -4, 4],
    ]);
  });

  it("shows side handles from 48 px", () => {
    expect(handleGeometry(47, 47).pillH).toBe(0);
    expect(handleGeometry(48, 48).pillH).toBe(17);
  });
});

describe("measure texts", () => {
  it.each([
    [12, "12.0"],
    [-3.46, "\u22123.5"],
    [-0.04, "0.0"],
    [0.05, "0.1"],
  ])("formatMeasure(%s) is %s", (value, want) => {
    expect(formatMeasure(value)).toBe(want);
  });

  it("announces each kind of measure", () => {
    const t = (key: string, values?: Record<string, string>) => `${key} ${JSON.stringify(values)}`;
    expect(announceMeasure({ kind: "side", axis: "x", value: 40.5 }, t)).toBe('handles.announce.width {"value":"40.5"}');
    expect(announceMeasure({ kind: "angle", deg: 330 }, t)).toBe('handles.announce.angle {"angle":"\u221230°"}');
  });
});
