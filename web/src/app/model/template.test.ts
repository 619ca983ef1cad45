import { describe, expect, it } from "vitest";
import type { z } from "zod";
import { newField } from "./fields";
import {
  BOXES_COUNT_MESSAGE,
  COLOUR_MESSAGE,
  DATE_PATTERN_MESSAGE,
  fieldSchema,
  fieldTypes,
  templateSchema,
  type Template,
} from "./template";
import { fieldOfEveryType, sampleTemplate } from "./testdata/sampleTemplate";

function validTemplate(): Template {
  return sampleTemplate({ id: "7d7c3f7e-1d4a-4b8e-9a55-0c6f1f0f2a11", bankColor: "#1A2b3c", fields: fieldOfEveryType() });
}

/**
 * Applies `change` to a deep copy of the data, so every case starts from a valid record. The copy
 * is untyped on purpose: the cases write values the types forbid.
 */
function edited<T>(data: T, change: (copy: any) => void): unknown {
  const copy = structuredClone(data);
  change(copy);
  return copy;
}

function issues(schema: z.ZodType, data: unknown): { path: string; message: string }[] {
  const result = schema.safeParse(data);
  if (result.success) return [];
  return result.error.issues.map((issue) => ({ path: issue.path.join("."), message: issue.message }));
}

// Index of each type's field in validTemplate().fields.
const at = Object.fromEntries(fieldTypes.map((type, i) => [type, i])) as Record<(typeof fieldTypes)[number], number>;

describe("templateSchema", () => {
  it("accepts a template holding one default field of every type", () => {
    expect(issues(templateSchema, validTemplate())).toEqual([]);
  });

  it.each<[string, (t: any) => void, string]>([
    ["empty id", (t) => (t.id = ""), "id"],
    ["empty name", (t) => (t.name = ""), "name"],
    ["colour without #", (t) => (t.bankColor = "1a2b3c"), "bankColor"],
    ["short colour", (t) => (t.bankColor = "#abc"), "bankColor"],
    ["six initials", (t) => (t.bankInitials = "ABCDEF"), "bankInitials"],
    ["unknown tile shape", (t) => (t.bankShape = "hexagon"), "bankShape"],
    ["unknown languages", (t) => (t.languages = "fr"), "languages"],
    ["arabicDigits auto", (t) => (t.arabicDigits = "auto"), "arabicDigits"],
    ["zero width", (t) => (t.widthMm = 0), "widthMm"],
    ["negative height", (t) => (t.heightMm = -1), "heightMm"],
    ["crop beyond the picture", (t) => (t.userImageCrop = { x: 0, y: 0, w: 1.2, h: 1 }), "userImageCrop.w"],
    ["keep-clear zone of height 0", (t) => (t.keepClear[0].h = 0), "keepClear.0.h"],
    ["fractional schema version", (t) => (t.schemaVersion = 5.5), "schemaVersion"],
    ["schema version 0", (t) => (t.schemaVersion = 0), "schemaVersion"],
    ["missing fields", (t) => delete t.fields, "fields"],
    ["empty zone list", (t) => (t.fields[0].zones = []), "fields.0.zones"],
    ["zone of width 0", (t) => (t.fields[0].zones[0].w = 0), "fields.0.zones.0.w"],
    ["zone of height 0", (t) => (t.fields[0].zones[0].h = 0), "fields.0.zones.0.h"],
    ["weight 99", (t) => (t.fields[0].font.weight = 99), "fields.0.font.weight"],
    ["weight 901", (t) => (t.fields[0].font.weight = 901), "fields.0.font.weight"],
    ["weight 400.5", (t) => (t.fields[0].font.weight = 400.5), "fields.0.font.weight"],
    ["size 0", (t) => (t.fields[0].font.sizePt = 0), "fields.0.font.sizePt"],
    ["empty family", (t) => (t.fields[0].font.family = ""), "fields.0.font.family"],
    ["named colour", (t) => (t.fields[0].font.color = "black"), "fields.0.font.color"],
    ["condenseTo 0.49", (t) => (t.fields[0].fit.condenseTo = 0.49), "fields.0.fit.condenseTo"],
    ["condenseTo 1.01", (t) => (t.fields[0].fit.condenseTo = 1.01), "fields.0.fit.condenseTo"],
    ["minSizePt 0", (t) => (t.fields[0].fit.minSizePt = 0), "fields.0.fit.minSizePt"],
    ["empty field id", (t) => (t.fields[0].id = ""), "fields.0.id"],
    ["unknown type", (t) => (t.fields[0].type = "barcode"), "fields.0.type"],
    ["unknown direction", (t) => (t.fields[0].dir = "up"), "fields.0.dir"],
    ["unknown alignment", (t) => (t.fields[0].align = "justify"), "fields.0.align"],
    ["unknown language", (t) => (t.fields[0].lang = "fr"), "fields.0.lang"],
    ["unknown digits", (t) => (t.fields[0].digits = "roman"), "fields.0.digits"],
    ["keepFont false", (t) => (t.fields[0].keepFont = false), "fields.0.keepFont"],
    ["unknown source kind", (t) => (t.fields[0].source = { kind: "magic" }), "fields.0.source.kind"],
    ["fixed source without value", (t) => (t.fields[0].source = { kind: "fixed" }), "fields.0.source.value"],
    ["formula without expr", (t) => (t.fields[0].source = { kind: "formula" }), "fields.0.source.expr"],
    ["4 decimals", (t) => (t.fields[at.amount_number].number.decimals = 4), "fields.2.number.decimals"],
    ["unknown separators", (t) => (t.fields[at.amount_number].number.separators = "dots"), "fields.2.number.separators"],
    ["unknown currency", (t) => (t.fields[at.amount_words].words.currency = "JPY"), "fields.3.words.currency"],
    ["partial words style", (t) => (t.fields[at.amount_words].words.style = { only: true }), "fields.3.words.style.useAnd"],
    ["legacy false", (t) => (t.fields[at.date].date.legacy = false), "fields.4.date.legacy"],
    ["boxes count not matching the format", (t) => (t.fields[at.date_boxes].boxes.count = 9), "fields.5.boxes.count"],
    ["crossing without its record", (t) => delete t.fields[at.crossing].crossing, "fields.6.crossing"],
    ["boxes count 0", (t) => (t.fields[at.date_boxes].boxes.count = 0), "fields.5.boxes.count"],
    ["boxes negative gap", (t) => (t.fields[at.date_boxes].boxes.gap = -0.1), "fields.5.boxes.gap"],
    ["crossing thickness 0", (t) => (t.fields[at.crossing].crossing.thickness = 0), "fields.6.crossing.thickness"],
    ["image opacity 1.5", (t) => (t.fields[at.image].image.opacity = 1.5), "fields.8.image.opacity"],
    ["image tint not a colour", (t) => (t.fields[at.image].image.tint = "#12345g"), "fields.8.image.tint"],
    ["image crop shape oval", (t) => (t.fields[at.image].image.cropShape = "oval"), "fields.8.image.cropShape"],
    ["line thickness -1", (t) => (t.fields[at.line].line.thickness = -1), "fields.9.line.thickness"],
  ])("rejects %s", (_name, change, path) => {
    const found = issues(templateSchema, edited(validTemplate(), change));
    expect(found.map((issue) => issue.path)).toContain(path);
  });

  it("admits zones partly off the cheque and an empty bank name", () => {
    const data = edited(validTemplate(), (t) => {
      t.bankName = "";
      t.bankInitials = null;
      t.keepClear = [];
      t.fields[0].zones[0].x = -12.5;
      t.fields[0].zones[0].y = -3;
    });
    expect(issues(templateSchema, data)).toEqual([]);
  });

  it("drops keys it does not know, at every level", () => {
    const data = edited(validTemplate(), (t) => {
      t.legacyColour = "red";
      t.fields[0].font.italic = true;
      t.fields[0].zones[0].z = 4;
    });
    const parsed = templateSchema.parse(data);
    expect(parsed).not.toHaveProperty("legacyColour");
    expect(parsed.fields[0]!.font).not.toHaveProperty("italic");
    expect(parsed.fields[0]!.zones[0]).not.toHaveProperty("z");
  });

  it("gives the colour form its own message", () => {
    const found = issues(templateSchema, edited(validTemplate(), (t) => (t.bankColor = "#12")));
    expect(found).toEqual([{ path: "bankColor", message: COLOUR_MESSAGE }]);
  });
});

describe("fieldSchema: rules across keys", () => {
  const boxes = (format: string, count: number) =>
    newField("date_boxes", { id: "d", patch: { boxes: { boxW: 5, gap: 1, count, format } } });

  it.each<[string, unknown, { path: string; message: string }[]]>([
    ["date boxes DD/MM/YYYY with count 10", boxes("DD/MM/YYYY", 10), []],
    ["date boxes DD/MM/YYYY with count 8", boxes("DD/MM/YYYY", 8), [{ path: "boxes.count", message: BOXES_COUNT_MESSAGE }]],
    ["date boxes with an empty format", boxes("", 1), [{ path: "boxes.format", message: expect.any(String) }]],
    ["date boxes without boxes", newField("date_boxes", { patch: { boxes: undefined } }), [{ path: "boxes", message: 'date_boxes needs "boxes"' }]],
    ["crossing without crossing", newField("crossing", { patch: { crossing: undefined } }), [{ path: "crossing", message: 'crossing needs "crossing"' }]],
    ["image without image", newField("image", { patch: { image: undefined } }), [{ path: "image", message: 'image needs "image"' }]],
    ["line without line", newField("line", { patch: { line: undefined } }), [{ path: "line", message: 'line needs "line"' }]],
    ["text with a stray boxes record", newField("text", { patch: { boxes: { boxW: 5, gap: 1, count: 3, format: "DDMMYYYY" } } }), []],
    ["amount in figures without number", newField("amount_number", { patch: { number: undefined } }), []],
    ["date with a lower-case pattern", newField("date", { patch: { date: { pattern: "dd/mm/yyyy" } } }), [{ path: "date.pattern", message: DATE_PATTERN_MESSAGE }]],
    ["date with the run YYY", newField("date", { patch: { date: { pattern: "DD/MM/YYY" } } }), [{ path: "date.pattern", message: DATE_PATTERN_MESSAGE }]],
    ["date with a month name pattern", newField("date", { patch: { date: { pattern: "MMMM D, YYYY", legacy: true } } }), []],
  ])("%s", (_name, field, expected) => {
    expect(issues(fieldSchema, field)).toEqual(expected);
  });

  it("counts the format's characters as code points", () => {
    expect(issues(fieldSchema, boxes("DD\u{1F4C5}MM", 5))).toEqual([]);
  });

  it("keeps its own messages under an error map laid on top", () => {
    const field = edited(newField("date_boxes", { id: "d" }), (f) => {
      f.boxes.count = 3;
      f.font.color = "red";
    });
    const mapped = (data: unknown) =>
      fieldSchema.safeParse(data, { error: () => "mapped" }).error?.issues.map((issue) => issue.message);
    expect(mapped(field)).toEqual([COLOUR_MESSAGE]);
    expect(mapped(edited(field, (f) => (f.font.color = "#000000")))).toEqual([BOXES_COUNT_MESSAGE]);
    expect(mapped(edited(field, (f) => (f.font.sizePt = 0)))).toEqual(["mapped", COLOUR_MESSAGE]);
  });

  it("fills absent separators with auto", () => {
    const field = newField("amount_number", { patch: { number: { decimals: 0, grouping: false } as never } });
    expect(fieldSchema.parse(field).number?.separators).toBe("auto");
  });
});
