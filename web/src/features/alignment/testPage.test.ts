import { describe, expect, it } from "vitest";
import { snapshotSchema } from "../../app/model/cheque";
import { newField } from "../../app/model/fields";
import type { Field } from "../../app/model/template";
import { sampleTemplate } from "../../app/model/testdata/sampleTemplate";
import { buildAlignmentTestPage, testPageColours, type TestPageTexts } from "./testPage";

const texts: TestPageTexts = {
  fieldName: (field, zoneIndex) => `${field.label.en}#${zoneIndex}`,
  cm: "cm",
  title: "Alignment test",
  instructions: "Hold against the light",
};

/** A line field's segment as the renderer draws it: along the zone's middle, turned about its centre. */
function segmentOf(field: Field) {
  const zone = field.zones[0]!;
  const cx = zone.x + zone.w / 2;
  const cy = zone.y + zone.h / 2;
  const angle = (field.rotation * Math.PI) / 180;
  const dx = (Math.cos(angle) * zone.w) / 2;
  const dy = (Math.sin(angle) * zone.w) / 2;
  const round = (n: number) => Math.round(n * 1000) / 1000 + 0;
  const ends = [
    { x: round(cx - dx), y: round(cy - dy) },
    { x: round(cx + dx), y: round(cy + dy) },
  ].sort((a, b) => a.x - b.x || a.y - b.y);
  return { x1: ends[0]!.x, y1: ends[0]!.y, x2: ends[1]!.x, y2: ends[1]!.y, colour: field.font.color, thickness: field.line!.thickness };
}

const lines = (fields: Field[]) => fields.filter((field) => field.type === "line").map(segmentOf);
const labels = (fields: Field[]) => fields.filter((field) => field.type === "fixed_text");
const labelText = (field: Field) => (field.source.kind === "fixed" ? field.source.value : "");

describe("buildAlignmentTestPage", () => {
  it("is a valid snapshot of line and fixed-text fields with ids from one growing counter", () => {
    const page = buildAlignmentTestPage(sampleTemplate(), texts);
    expect(snapshotSchema.safeParse(page).success).toBe(true);
    expect(page).toMatchObject({ templateId: "tpl-1", name: "Alignment test", widthMm: 175, heightMm: 80, schemaVersion: 6 });
    const numbers = page.fields.map((field) => {
      const match = /^align-(line|label)-(\d+)$/.exec(field.id);
      expect(match?.[1]).toBe(field.type === "line" ? "line" : "label");
      return Number(match?.[2]);
    });
    expect(numbers).toEqual(numbers.map((_, index) => numbers[0]! + index));
    expect(new Set(page.fields.map((field) => field.type))).toEqual(new Set(["line", "fixed_text"]));
  });

  it.each([
    [175, 80, { x1: 37.5, y1: 74, x2: 137.5, y2: 74 }, { x1: 3, y1: 15, x2: 3, y2: 65 }],
    [175, 60, { x1: 37.5, y1: 54, x2: 137.5, y2: 54 }, null],
    [90, 70, { x1: 2, y1: 64, x2: 102, y2: 64 }, { x1: 3, y1: 10, x2: 3, y2: 60 }],
  ])("puts the rulers of a %d × %d mm cheque where they belong", (w, h, across, down) => {
    const drawn = lines(buildAlignmentTestPage(sampleTemplate({ widthMm: w, heightMm: h, fields: [] }), texts).fields);
    const rulerLines = drawn.filter((line) => line.thickness === 0.25 && Math.hypot(line.x2 - line.x1, line.y2 - line.y1) > 40);
    expect(rulerLines).toContainEqual({ ...across, colour: "#000000", thickness: 0.25 });
    if (down) expect(rulerLines).toContainEqual({ ...down, colour: "#000000", thickness: 0.25 });
    expect(rulerLines).toHaveLength(down ? 2 : 1);

    // 101 ticks across (and 51 down) rising from the line, 2.5 mm at each centimetre, 1.6 mm at each half.
    const ticksAcross = drawn.filter((line) => line.x1 === line.x2 && line.y2 === across.y1 && line.y1 < across.y1);
    expect(ticksAcross).toHaveLength(101);
    const lengthAt = (mm: number) => ticksAcross.find((tick) => Math.abs(tick.x1 - (across.x1 + mm)) < 1e-9)!;
    expect([0, 5, 7, 100].map((mm) => [Number((across.y1 - lengthAt(mm).y1).toFixed(3)), lengthAt(mm).thickness])).toEqual([
      [2.5, 0.25],
      [1.6, 0.12],
      [0.9, 0.12],
      [2.5, 0.25],
    ]);
    const ticksDown = drawn.filter((line) => line.y1 === line.y2 && line.x1 === 3 && line.x2 > 3);
    expect(ticksDown).toHaveLength(down ? 51 : 0);
  });

  it("numbers the centimetres under the ruler and puts the unit after it", () => {
    const fields = labels(buildAlignmentTestPage(sampleTemplate({ fields: [] }), texts).fields);
    const numbers = fields.filter((field) => /^\d+$/.test(labelText(field)));
    expect(numbers.map((field) => [labelText(field), field.zones[0]])).toEqual(
      Array.from({ length: 11 }, (_, cm) => [String(cm), { x: 37.5 + cm * 10 - 2, y: 74.4, w: 4, h: 2.4 }]),
    );
    expect(numbers.every((field) => field.align === "center" && field.font.sizePt === 5)).toBe(true);
    const unit = fields.find((field) => labelText(field) === "cm")!;
    expect(unit.zones[0]).toEqual({ x: 138.5, y: 72.6, w: 8, h: 2.6 });
    const title = fields.find((field) => labelText(field) === "Alignment test")!;
    expect([title.zones[0], title.font.sizePt, title.align]).toEqual([{ x: 12, y: 1.2, w: 151, h: 3 }, 6, "center"]);
    const instructions = fields.find((field) => labelText(field) === "Hold against the light")!;
    expect(instructions.zones[0]).toEqual({ x: 12, y: 67.8, w: 151, h: 2.8 });
  });

  it("draws the border 0.125 mm inside the sheet and an inward L and cross at each corner", () => {
    const drawn = lines(buildAlignmentTestPage(sampleTemplate({ fields: [] }), texts).fields);
    expect(drawn).toContainEqual({ x1: 0.125, y1: 0.125, x2: 174.875, y2: 0.125, colour: "#000000", thickness: 0.2 });
    expect(drawn).toContainEqual({ x1: 0.125, y1: 0.125, x2: 0.125, y2: 79.875, colour: "#000000", thickness: 0.2 });
    const corners = drawn.filter((line) => line.thickness === 0.4);
    expect(corners).toHaveLength(8);
    // The bottom-right corner's L points left and up.
    expect(corners).toContainEqual({ x1: 166.875, y1: 79.875, x2: 174.875, y2: 79.875, colour: "#000000", thickness: 0.4 });
    expect(corners).toContainEqual({ x1: 174.875, y1: 71.875, x2: 174.875, y2: 79.875, colour: "#000000", thickness: 0.4 });
    // Its cross, 5 mm in on both axes.
    expect(drawn).toContainEqual({ x1: 167.375, y1: 74.875, x2: 172.375, y2: 74.875, colour: "#000000", thickness: 0.2 });
    expect(drawn).toContainEqual({ x1: 169.875, y1: 72.375, x2: 169.875, y2: 77.375, colour: "#000000", thickness: 0.2 });
  });

  it("outlines a turned field turned about its first zone's centre, with its label upright beside the outline", () => {
    const turned = newField("payee", { id: "p", zones: [{ x: 50, y: 20, w: 40, h: 10 }], patch: { rotation: 90 } });
    const fields = buildAlignmentTestPage(sampleTemplate({ fields: [turned] }), texts).fields;
    const blue = lines(fields).filter((line) => line.colour === testPageColours.outline);
    expect(blue).toEqual(
      expect.arrayContaining([
        { x1: 65, y1: 5, x2: 75, y2: 5, colour: testPageColours.outline, thickness: 0.2 },
        { x1: 75, y1: 5, x2: 75, y2: 45, colour: testPageColours.outline, thickness: 0.2 },
        { x1: 65, y1: 45, x2: 75, y2: 45, colour: testPageColours.outline, thickness: 0.2 },
        { x1: 65, y1: 5, x2: 65, y2: 45, colour: testPageColours.outline, thickness: 0.2 },
      ]),
    );
    expect(blue).toHaveLength(4);
    const label = labels(fields).find((field) => labelText(field) === "Payee#0")!;
    // After the outline's right edge (x 75), at the height of its middle (y 25).
    expect(label).toMatchObject({ rotation: 0, align: "left", zones: [{ x: 75.8, y: 23.5, w: 39.2, h: 3 }] });
    expect(label.font).toMatchObject({ sizePt: 5.5, color: testPageColours.outline });
    expect(label.fit).toMatchObject({ minSizePt: 4, shrink: true, condenseTo: 0.7, wrapZones: false });
  });

  // The crossing as the palette places it on a 175 × 80 cheque: turned 300°, its unturned zone
  // starting left of the sheet (x -1.4) beside the down ruler (x 3 to 5.5, y 15 to 65).
  it.each([
    ["a crossing by the left edge", { x: -1.4, y: 13.4, w: 28, h: 4.8 }, 300, { x: 22.5, align: "left" }],
    ["a turned text by the right edge", { x: 150, y: 30, w: 40, h: 6 }, 90, { x: 127, align: "right" }],
  ])("names %s beside its outline, on the sheet and clear of the rulers", (_, zone, rotation, expected) => {
    const field = newField("text", { id: "t", zones: [zone], patch: { rotation } });
    const fields = buildAlignmentTestPage(sampleTemplate({ fields: [field] }), texts).fields;
    const label = labels(fields).find((candidate) => labelText(candidate) === "Text#0")!;
    const name = label.zones[0]!;
    expect(name.x).toBeCloseTo(expected.x, 1);
    expect(label.align).toBe(expected.align);
    expect(name.x).toBeGreaterThanOrEqual(6);
    expect(name.x + name.w).toBeLessThanOrEqual(174.5);
    // Clear of the turned outline: wholly before or after its corners.
    const corners = lines(fields.filter((candidate) => candidate.font.color === testPageColours.outline && candidate.type === "line")).flatMap((line) => [line.x1, line.x2]);
    expect(name.x >= Math.max(...corners) || name.x + name.w <= Math.min(...corners)).toBe(true);
  });

  it("keeps an upright field's name on the sheet and right of the down ruler's ticks", () => {
    const field = newField("text", { id: "t", zones: [{ x: 1, y: 30, w: 40, h: 6 }] });
    const label = labels(buildAlignmentTestPage(sampleTemplate({ fields: [field] }), texts).fields).find((candidate) => labelText(candidate) === "Text#0")!;
    expect(label.zones[0]).toEqual({ x: 6, y: 30.3, w: 39.2, h: 2.7 });
  });

  it("outlines a DD/MM/YYYY date-boxes zone as its eight boxes, skipping the separators", () => {
    const boxes = newField("date_boxes", {
      id: "d",
      zones: [{ x: 100, y: 10, w: 59, h: 6 }],
      patch: { boxes: { boxW: 5, gap: 1, count: 10, format: "DD/MM/YYYY" } },
    });
    const blue = lines(buildAlignmentTestPage(sampleTemplate({ fields: [boxes] }), texts).fields).filter(
      (line) => line.colour === testPageColours.outline,
    );
    expect(blue).toHaveLength(32);
    const lefts = [...new Set(blue.filter((line) => line.x1 === line.x2).map((line) => line.x1))].sort((a, b) => a - b);
    // Box starts at positions 0, 1, 3, 4, 6, 7, 8 and 9 of the format (6 mm apart), and their right edges.
    const starts = [0, 1, 3, 4, 6, 7, 8, 9].map((i) => 100 + i * 6);
    expect(lefts).toEqual([...new Set([...starts, ...starts.map((x) => x + 5)])].sort((a, b) => a - b));
  });

  it("labels every zone of a field of several zones, leaves hidden fields out and picks the label's language", () => {
    const words = newField("amount_words", {
      id: "w",
      label: { en: "Words", ar: "المبلغ" },
      zones: [
        { x: 20, y: 30, w: 100, h: 6 },
        { x: 20, y: 38, w: 100, h: 6 },
      ],
    });
    const hidden = newField("text", { id: "h", label: { en: "Hidden", ar: "" }, patch: { hidden: true } });
    const arabicNames: TestPageTexts = { ...texts, fieldName: (field, zone) => `${field.label.ar} (${zone + 1})` };
    const fields = buildAlignmentTestPage(sampleTemplate({ fields: [words, hidden] }), arabicNames).fields;
    const names = labels(fields).filter((field) => field.font.color === testPageColours.outline);
    expect(names.map((field) => [labelText(field), field.lang, field.dir])).toEqual([
      ["المبلغ (1)", "ar", "auto"],
      ["المبلغ (2)", "ar", "auto"],
    ]);
    expect(lines(fields).filter((line) => line.colour === testPageColours.outline)).toHaveLength(8);
    expect(labels(fields).find((field) => labelText(field) === "cm")?.lang).toBe("en");
  });
});
