import { describe, expect, it } from "vitest";
import { newField } from "./fields";
import {
  boundsOf,
  boxesWidth,
  fieldZoneBounds,
  isFieldOffCheque,
  keepClearOverlaps,
  rectsOverlap,
  rotatedBounds,
  type Rect,
} from "./geometry";
import type { Field, Zone } from "./template";

const close = (actual: Rect, expected: Rect) => {
  for (const key of ["x", "y", "w", "h"] as const) expect(actual[key], key).toBeCloseTo(expected[key], 9);
};

function field(type: Field["type"], zones: Zone[], changes: Partial<Field> = {}): Field {
  return { ...newField(type, { id: type }), zones, ...changes };
}

describe("rectangles", () => {
  it("bounds a list, and nothing for none", () => {
    expect(boundsOf([])).toBeNull();
    expect(
      boundsOf([
        { x: 10, y: 5, w: 2, h: 2 },
        { x: -1, y: 8, w: 4, h: 1 },
      ]),
    ).toEqual({ x: -1, y: 5, w: 13, h: 4 });
  });

  it.each([
    ["sharing an edge", { x: 10, y: 0, w: 10, h: 10 }, false],
    ["sharing a corner", { x: 10, y: 10, w: 5, h: 5 }, false],
    ["0.01 mm inside", { x: 9.99, y: 0, w: 10, h: 10 }, false],
    ["0.02 mm inside", { x: 9.98, y: 0, w: 10, h: 10 }, true],
    ["deep inside across but only touching down", { x: 2, y: 10, w: 2, h: 2 }, false],
    ["containing it", { x: -5, y: -5, w: 30, h: 30 }, true],
  ] as const)("a 10 mm square and a rectangle %s: %s", (_name, other, overlaps) => {
    const square = { x: 0, y: 0, w: 10, h: 10 };
    expect(rectsOverlap(square, other)).toBe(overlaps);
    expect(rectsOverlap(other, square)).toBe(overlaps);
  });

  it("measures a row of boxes", () => {
    expect(boxesWidth({ count: 8, boxW: 5, gap: 1 })).toBe(47);
    expect(boxesWidth({ count: 1, boxW: 5, gap: 3 })).toBe(5);
  });
});

describe("rotatedBounds", () => {
  const rect = { x: 10, y: 20, w: 40, h: 10 };
  it.each([0, 360, -720])("gives the rectangle itself at %i°", (degrees) => {
    expect(rotatedBounds(rect, degrees, 30, 25)).toEqual(rect);
  });

  it("turns a quarter clockwise about the centre", () => {
    close(rotatedBounds(rect, 90, 30, 25), { x: 25, y: 5, w: 10, h: 40 });
  });

  it("turns about a point away from the rectangle", () => {
    // The corner (10, 20) about (0, 0) by 90° goes to (-20, 10): y down means clockwise.
    close(rotatedBounds({ x: 10, y: 20, w: 0, h: 0 }, 90, 0, 0), { x: -20, y: 10, w: 0, h: 0 });
  });
});

describe("field zones", () => {
  it("turns every zone about the centre of the first", () => {
    const f = field("amount_words", [
      { x: 0, y: 0, w: 20, h: 10 },
      { x: 0, y: 20, w: 20, h: 10 },
    ], { rotation: 90 });
    const [first, second] = fieldZoneBounds(f);
    close(first!, { x: 5, y: -5, w: 10, h: 20 });
    close(second!, { x: -15, y: -5, w: 10, h: 20 });
  });

  it("widens a date-boxes zone to its row of boxes before turning, and never narrows it", () => {
    const boxes = { boxW: 5, gap: 1, count: 8, format: "DDMMYYYY" };
    const narrow = field("date_boxes", [{ x: 100, y: 10, w: 20, h: 6 }], { boxes, rotation: 0 });
    expect(fieldZoneBounds(narrow)).toEqual([{ x: 100, y: 10, w: 47, h: 6 }]);
    const wide = field("date_boxes", [{ x: 100, y: 10, w: 60, h: 6 }], { boxes, rotation: 0 });
    expect(fieldZoneBounds(wide)).toEqual([{ x: 100, y: 10, w: 60, h: 6 }]);
    // Turned half a circle about the zone's own centre (110, 13): the row now reaches left.
    close(fieldZoneBounds({ ...narrow, rotation: 180 })[0]!, { x: 73, y: 10, w: 47, h: 6 });
  });
});

describe("isFieldOffCheque", () => {
  const width = 200;
  const height = 90;
  // A crossing at 300° reaches cos 60° × 20 + sin 60° × 5 to either side of its centre.
  const reach = 20 * Math.cos(Math.PI / 3) + 5 * Math.sin(Math.PI / 3);
  const crossingAt = (cx: number, cy: number) =>
    field("crossing", [{ x: cx - 20, y: cy - 5, w: 40, h: 10 }], { rotation: 300 });

  it.each([
    ["right", (out: number) => crossingAt(width + out - reach, 45)],
    ["left", (out: number) => crossingAt(reach - out, 45)],
  ])("a crossing at 300° sticking out on the %s", (_side, at) => {
    expect(isFieldOffCheque(at(0.011), width, height)).toBe(true);
    expect(isFieldOffCheque(at(0.01), width, height)).toBe(false);
    expect(isFieldOffCheque(at(0), width, height)).toBe(false);
  });

  it("looks at every zone, top and bottom too", () => {
    const inside = { x: 10, y: 10, w: 50, h: 8 };
    expect(isFieldOffCheque(field("payee", [inside, { ...inside, y: 82.02 }]), width, height)).toBe(true);
    expect(isFieldOffCheque(field("payee", [{ ...inside, y: -0.02 }]), width, height)).toBe(true);
    expect(isFieldOffCheque(field("payee", [inside, { ...inside, y: 82 }]), width, height)).toBe(false);
  });
});

describe("keepClearOverlaps", () => {
  const strip = { x: 0, y: 70, w: 175, h: 10 };

  it("names the overlapping zones of visible fields in field and zone order", () => {
    const fields = [
      field("payee", [{ x: 10, y: 60, w: 50, h: 10 }]), // ends on the strip's edge
      field("amount_words", [
        { x: 10, y: 40, w: 100, h: 8 },
        { x: 10, y: 60.02, w: 100, h: 10 }, // 0.02 mm into it
      ]),
      field("fixed_text", [{ x: 10, y: 72, w: 20, h: 4 }], { hidden: true }),
      field("text", [{ x: 150, y: 75, w: 20, h: 4 }]),
    ];
    expect(keepClearOverlaps({ fields, keepClear: [strip] })).toEqual([
      { fieldId: "amount_words", zoneIndex: 1 },
      { fieldId: "text", zoneIndex: 0 },
    ]);
  });

  it("checks a date-boxes field with its full row of boxes", () => {
    const boxes = { boxW: 5, gap: 1, count: 8, format: "DDMMYYYY" };
    const area = { x: 130, y: 5, w: 20, h: 20 };
    const dates = field("date_boxes", [{ x: 100, y: 10, w: 20, h: 6 }], { boxes });
    expect(keepClearOverlaps({ fields: [dates], keepClear: [area] })).toEqual([{ fieldId: "date_boxes", zoneIndex: 0 }]);
    expect(keepClearOverlaps({ fields: [{ ...dates, boxes: { ...boxes, count: 4, format: "YYYY" } }], keepClear: [area] })).toEqual([]);
  });

  it("checks a turned field where it lies once turned", () => {
    // Upright it stops 5 mm above the strip; turned a quarter it reaches 15 mm below its centre.
    const turned = field("text", [{ x: 50, y: 55, w: 30, h: 10 }], { rotation: 90 });
    expect(keepClearOverlaps({ fields: [{ ...turned, rotation: 0 }], keepClear: [strip] })).toEqual([]);
    expect(keepClearOverlaps({ fields: [turned], keepClear: [strip] })).toEqual([{ fieldId: "text", zoneIndex: 0 }]);
  });
});
