import { describe, expect, it } from "vitest";
import { fieldZoneBounds, boundsOf } from "@/app/model/geometry";
import { fieldSchema } from "@/app/model/template";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { fieldPresets, findFieldPreset, matchPresets, placeDroppedField, placeNewField, presetBandLimit, type PresetContext } from "./presets";

const cheque: PresetContext = { widthMm: 175, heightMm: 80, lang: "en" };
const zonesOf = (id: string, context: PresetContext = cheque) => findFieldPreset(id)!.create(context).zones;

describe("field presets", () => {
  it("makes 27 valid fields, each in its catalogue order", () => {
    expect(fieldPresets).toHaveLength(27);
    for (const preset of fieldPresets) {
      for (const lang of ["en", "ar"] as const) expect(fieldSchema.safeParse(preset.create({ ...cheque, lang })).success).toBe(true);
    }
  });

  it.each([
    ["payee", cheque, [{ x: 31.5, y: 24, w: 108.5, h: 6.5 }]],
    [
      "amount_words_2lines",
      cheque,
      [
        { x: 31.5, y: 34.4, w: 87.5, h: 6.5 },
        { x: 7, y: 42.4, w: 112, h: 6.5 },
      ],
    ],
    ["crossing", cheque, [{ x: -1.4, y: 13.4, w: 28, h: 4.8 }]],
    ["date_boxes", { widthMm: 100, heightMm: 80, lang: "en" }, [{ x: 51, y: 4, w: 47, h: 6 }]],
    // 0.21 × 170 is 35.699999… in floating point: still 35.7 wide.
    ["contract_no", { widthMm: 170, heightMm: 80, lang: "en" }, [{ x: 6.8, y: 56, w: 35.7, h: 5 }]],
    ["date", { widthMm: 60, heightMm: 80, lang: "en" }, [{ x: 46.8, y: 4.8, w: 10.8, h: 6 }]],
  ] as const)("places %s", (id, context, want) => {
    expect(zonesOf(id, context)).toEqual(want);
  });

  it("keeps every preset 2 mm from the top and 1 mm above the band on a low cheque", () => {
    const low: PresetContext = { widthMm: 175, heightMm: 30, lang: "en" };
    expect(presetBandLimit(low)).toBe(19);
    for (const preset of fieldPresets) {
      for (const zone of preset.create(low).zones) {
        expect(zone.y, preset.id).toBeGreaterThanOrEqual(2);
        expect(zone.y + zone.h, preset.id).toBeLessThanOrEqual(19 + 1e-9);
      }
    }
  });

  it("gives the field the interface language except numbers and phrases with their own", () => {
    const ar = { ...cheque, lang: "ar" as const };
    expect(findFieldPreset("payee")!.create(ar)).toMatchObject({ lang: "ar", align: "right", label: { en: "Payee" } });
    expect(findFieldPreset("amount_number")!.create(ar).lang).toBe("en");
    expect(findFieldPreset("ac_payee_only")!.create(ar)).toMatchObject({
      lang: "en",
      source: { kind: "fixed", value: "A/C Payee Only" },
      font: { sizePt: 10, weight: 700 },
      label: { en: '"A/C Payee Only"', ar: 'عبارة "A/C Payee Only"' },
    });
    expect(findFieldPreset("not_valid_before")!.create(ar).source).toEqual({ kind: "formula", expr: "لا يصرف قبل {date}" });
    expect(findFieldPreset("amount_number_guarded")!.create(cheque)).toMatchObject({ prefix: "#", suffix: "#" });
    expect(findFieldPreset("amount_words_2lines")!.create(cheque).fit).toMatchObject({ minSizePt: 10, condenseTo: 0.92, wrapZones: true });
    expect(findFieldPreset("nope")).toBeUndefined();
  });
});

it("finds presets by English words in any case and by Arabic words", () => {
  const ids = (query: string) => matchPresets(query).map((p) => p.id);
  expect(ids("  AMOUNT ")).toEqual(["amount_number", "amount_number_guarded", "amount_words_1line", "amount_words_2lines"]);
  expect(ids("تاريخ")).toEqual(["date", "date_boxes", "not_valid_before"]);
  expect(ids("")).toHaveLength(27);
});

describe("placing a new field", () => {
  const template = sampleTemplate({ fields: [] });
  const payee = () => findFieldPreset("payee")!.create(cheque);

  it("puts a second payee one zone height plus 1 mm below the first", () => {
    const first = placeNewField(payee(), template);
    expect(first.zones[0]).toEqual({ x: 31.5, y: 24, w: 108.5, h: 6.5 });
    const second = placeNewField(payee(), { ...template, fields: [first] });
    expect(second.zones[0]!.y).toBe(31.5);
  });

  it("ignores hidden fields and falls back to 2 mm right and down when nothing is free", () => {
    const hidden = { ...payee(), hidden: true };
    expect(placeNewField(payee(), { ...template, fields: [hidden] }).zones[0]!.y).toBe(24);
    const wall = { ...payee(), zones: [{ x: 0, y: 0, w: 175, h: 80 }] };
    expect(placeNewField(payee(), { ...template, fields: [wall] }).zones[0]).toEqual({ x: 33.5, y: 26, w: 108.5, h: 6.5 });
  });

  it("keeps a dropped field on the cheque, turned fields too", () => {
    const narrow = { widthMm: 100, heightMm: 80 };
    const dropped = placeDroppedField(findFieldPreset("payee")!.create({ ...cheque, ...narrow }), { x: 99, y: 79 }, narrow);
    const b = boundsOf(fieldZoneBounds(dropped))!;
    expect(b.x + b.w).toBeLessThanOrEqual(100 + 1e-6);
    expect(b.y + b.h).toBeLessThanOrEqual(80 + 1e-6);
    const crossing = placeDroppedField(findFieldPreset("crossing")!.create({ ...cheque, ...narrow }), { x: 99, y: 1 }, narrow);
    const c = boundsOf(fieldZoneBounds(crossing))!;
    expect(c.x + c.w).toBeLessThanOrEqual(100 + 0.01);
    expect(c.y).toBeGreaterThanOrEqual(-0.01);
    const middle = placeDroppedField(findFieldPreset("payee")!.create(cheque), { x: 10, y: 20 }, cheque);
    expect(middle.zones[0]).toEqual({ x: 10, y: 16.75, w: 108.5, h: 6.5 });
  });
});
