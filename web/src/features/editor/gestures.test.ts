import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Zone } from "@/app/model/template";
import { angleFromPivot, formatAngle, normaliseAngle, snapRotation, stepRotation, zoneCss } from "./angles";
import {
  buildGestureView,
  isNoopGesture,
  startMove,
  startResize,
  startRotate,
  stepMove,
  stepResize,
  stepRotate,
  type GestureModifiers,
} from "./gestures";
import { keyboardResizeDelta, resizeCursor, resizeZone, resizeZoneRotated, type ResizeHandle } from "./resize";
import { collectSnapLines, snapDelta } from "./snapping";
import { zoneMinimum } from "./zoneSizes";

const none: GestureModifiers = { shift: false, alt: false, snapOff: false };
/** Four screen pixels at zoom 1, in millimetres. */
const tolerance = 4 / (96 / 25.4);

describe("angles", () => {
  it.each([
    [-90, 270],
    [360, 0],
    [-0, 0],
    [720.5, 0.5],
    [-1e-15, 0],
  ])("normaliseAngle(%s) is %s", (a, want) => {
    expect(Object.is(normaliseAngle(a), want)).toBe(true);
  });

  it.each([
    [300, "\u221260°"],
    [-0.04, "0°"],
    [359.96, "0°"],
    [12.34, "12.3°"],
    [180, "180°"],
    [-180, "180°"],
    [90.05, "90.1°"],
  ])("formatAngle(%s) is %s", (deg, text) => {
    expect(formatAngle(deg)).toBe(text);
  });

  it("measures from the pivot clockwise from straight up", () => {
    expect([
      angleFromPivot(10, 10, 10, 0),
      angleFromPivot(10, 10, 20, 10),
      angleFromPivot(10, 10, 10, 20),
      angleFromPivot(10, 10, 0, 10),
    ]).toEqual([0, 90, 180, 270]);
  });

  it.each([
    { deg: 88.6, stepped: false, free: false, want: { deg: 90, snapped: true } },
    { deg: 88.6, stepped: false, free: true, want: { deg: 88.5, snapped: false } },
    { deg: 88.6, stepped: true, free: false, want: { deg: 90, snapped: true } },
    { deg: 87.9, stepped: false, free: false, want: { deg: 88, snapped: false } },
    { deg: -1.5, stepped: false, free: false, want: { deg: 0, snapped: true } },
  ])("snapRotation($deg, stepped $stepped, free $free)", ({ deg, stepped, free, want }) => {
    expect(snapRotation(deg, { stepped, free })).toEqual(want);
  });

  it.each([
    [359.5, 1, false, 0.5],
    [0, -1, false, 359],
    [350, 1, true, 0],
    [30, 1, true, 45],
    [30, -1, true, 15],
    [31, 1, true, 45],
    [31, -1, true, 30],
    [0, -1, true, 345],
  ] as const)("stepRotation(%s, %s, stepped %s) is %s", (deg, direction, stepped, want) => {
    expect(stepRotation(deg, direction, stepped)).toBe(want);
  });

  it("places a turned zone about the field's pivot", () => {
    const zone = { x: 10, y: 20, w: 30, h: 5 };
    expect(zoneCss(zone, 360, { x: 0, y: 0 })).toEqual({ left: "10mm", top: "20mm", width: "30mm", height: "5mm" });
    expect(zoneCss(zone, -90, { x: 25, y: 22.5 })).toMatchObject({ transform: "rotate(-90deg)", transformOrigin: "15mm 2.5mm" });
  });

  it.each([
    ["e", 0, "ew-resize"],
    ["e", 90, "ns-resize"],
    ["nw", 0, "nwse-resize"],
    ["n", 45, "nesw-resize"],
    ["sw", 45, "ew-resize"],
  ] as const)("the %s handle at %s° shows %s", (handle, rotation, cursor) => {
    expect(resizeCursor(handle, rotation)).toBe(cursor);
  });
});

describe("resizing", () => {
  const text = { w: 5, h: 3 };

  it.each([
    { name: "image se keeps its ratio", zone: [0, 0, 40, 10], handle: "se", d: [10, 1], o: { min: { w: 3, h: 3 }, keepRatio: true }, want: [0, 0, 50, 12.5] },
    { name: "image se with Shift does not", zone: [0, 0, 40, 10], handle: "se", d: [10, 1], o: { min: { w: 3, h: 3 } }, want: [0, 0, 50, 11] },
    { name: "w dragged past the right stops at 5 with the right edge fixed", zone: [10, 0, 40, 7], handle: "w", d: [100, 0], o: { min: text }, want: [45, 0, 5, 7] },
    { name: "e from the centre widens by twice the drag", zone: [10, 0, 40, 7], handle: "e", d: [2, 5], o: { min: text, fromCentre: true }, want: [8, 0, 44, 7] },
    { name: "keep-ratio corner stops at the minimum height", zone: [0, 0, 10, 5], handle: "nw", d: [9, 9], o: { min: text, keepRatio: true }, want: [4, 2, 6, 3] },
    { name: "keep-ratio n keeps the horizontal centre", zone: [0, 10, 20, 10], handle: "n", d: [0, -10], o: { min: text, keepRatio: true }, want: [-10, 0, 40, 20] },
    { name: "decimals are kept as asked", zone: [0, 0, 10, 10], handle: "e", d: [1.23456, 0], o: { min: text, decimals: 3 }, want: [0, 0, 11.235, 10] },
  ] as const)("$name", ({ zone, handle, d, o, want }) => {
    const [x, y, w, h] = zone;
    const z = resizeZone({ x, y, w, h }, handle, d[0], d[1], o);
    expect([z.x, z.y, z.w, z.h]).toEqual(want);
  });

  it("keeps the edge opposite the handle fixed on screen when the first zone of a turned field is resized", () => {
    const opposite: Record<ResizeHandle, [number, number][]> = {
      nw: [[1, 1]],
      n: [[0, 1], [1, 1]],
      ne: [[0, 1]],
      e: [[0, 0], [0, 1]],
      se: [[0, 0]],
      s: [[0, 0], [1, 0]],
      sw: [[1, 0]],
      w: [[1, 0], [1, 1]],
    };
    /** A point of the zone at fractions (fx, fy), turned about the zone's own centre. */
    const onScreen = (z: Zone, rotation: number, [fx, fy]: [number, number]) => {
      const a = (rotation * Math.PI) / 180;
      const px = z.w * (fx - 0.5);
      const py = z.h * (fy - 0.5);
      return [z.x + z.w / 2 + px * Math.cos(a) - py * Math.sin(a), z.y + z.h / 2 + px * Math.sin(a) + py * Math.cos(a)];
    };
    fc.assert(
      fc.property(
        fc.constantFrom<ResizeHandle>("nw", "n", "ne", "e", "se", "s", "sw", "w"),
        fc.double({ min: -359, max: 359, noNaN: true }),
        fc.double({ min: -15, max: 15, noNaN: true }),
        fc.double({ min: -15, max: 15, noNaN: true }),
        (handle, rotation, dx, dy) => {
          const zone = { x: 40, y: 30, w: 50, h: 20 };
          const z = resizeZoneRotated(zone, handle, dx, dy, { min: text, rotation, pivots: true });
          for (const point of opposite[handle]) {
            const [bx, by] = onScreen(zone, rotation, point) as [number, number];
            const [ax, ay] = onScreen(z, rotation, point) as [number, number];
            expect(Math.max(Math.abs(ax - bx), Math.abs(ay - by))).toBeLessThanOrEqual(0.015);
          }
        },
      ),
    );
  });

  it("resizes along the zone's own axes when the field is turned but the zone is not its first", () => {
    const z = resizeZoneRotated({ x: 0, y: 0, w: 20, h: 10 }, "e", 0, 5, { min: text, rotation: 90, pivots: false });
    expect(z).toEqual({ x: 0, y: 0, w: 25, h: 10 });
  });

  it.each([
    ["e", "ArrowRight", { dx: 0.5, dy: 0 }],
    ["nw", "ArrowUp", { dx: 0, dy: -0.5 }],
    ["e", "ArrowUp", null],
    ["n", "ArrowLeft", null],
    ["se", "Enter", null],
  ] as const)("keyboardResizeDelta(%s, %s)", (handle, key, want) => {
    expect(keyboardResizeDelta(handle, key, 0.5)).toEqual(want);
  });

  it("gives a row of date boxes room for boxes of at least 1 mm", () => {
    const boxes = newField("date_boxes");
    expect(zoneMinimum(boxes, 0)).toEqual({ w: 15, h: 3 });
    expect(zoneMinimum(boxes, 1)).toEqual({ w: 5, h: 3 });
    expect(zoneMinimum(newField("line"), 0)).toEqual({ w: 3, h: 0.5 });
  });
});

describe("snapping and gestures", () => {
  // A stands at x 10–30, y 10–15; B is moved. Nothing else lies within reach of B's edges.
  const template = (bPatch: Partial<ReturnType<typeof newField>> = {}) =>
    sampleTemplate({
      fields: [
        newField("text", { id: "a", zones: [{ x: 10, y: 10, w: 20, h: 5 }] }),
        newField("text", { id: "b", zones: [{ x: 50, y: 50, w: 20, h: 6 }], patch: bPatch }),
        newField("text", { id: "hidden", zones: [{ x: 31, y: 50, w: 5, h: 5 }], patch: { hidden: true } }),
      ],
    });
  const b = { fieldId: "b", zoneIndex: 0 };

  it("lands an edge within 4 px exactly on another zone's edge and draws a guide with its ticks", () => {
    const start = startMove(template(), [b], b);
    if (!start) throw new Error("no move");
    const step = stepMove(start, -19.3, 0.2, none, true, tolerance);
    expect(step).toEqual({
      kind: "move",
      dx: -20,
      dy: 0.2,
      guides: [{ axis: "x", at: 30, from: 10, to: 56.2, ticks: [10, 15, 50.2, 56.2] }],
    });
    expect(stepMove(start, -19.3, 0.2, { ...none, snapOff: true }, true, tolerance)).toEqual({ kind: "move", dx: -19.3, dy: 0.2, guides: [] });
    expect(stepMove(start, -19.3, 0.2, none, false, tolerance).guides).toEqual([]);
  });

  it("moves a selection holding a turned field without snapping or guides", () => {
    const start = startMove(template({ rotation: 30 }), [b], b);
    expect(start?.snaps).toBe(false);
    expect(stepMove(start!, -19.3, 0, none, true, tolerance)).toEqual({ kind: "move", dx: -19.3, dy: 0, guides: [] });
  });

  it.each([
    { d: [5, 5], want: [5, 0] },
    { d: [3, -5], want: [0, -5] },
  ])("locks a Shift move to its larger axis: $d", ({ d, want }) => {
    const start = startMove(template(), [b], b)!;
    const step = stepMove(start, d[0] as number, d[1] as number, { ...none, shift: true }, false, tolerance);
    expect([step.dx, step.dy]).toEqual(want);
  });

  it("collects snap lines of the cheque, keep-clear areas and visible unturned zones not moved", () => {
    const t = template({ rotation: 90 });
    const lines = collectSnapLines(t, ["a:0"]);
    // The cheque with its centre (3), the keep-clear strip (2); A is excluded, B turned, the hidden one skipped.
    expect(lines.x.map((l) => l.at)).toEqual([0, 87.5, 175, 0, 175]);
    expect(lines.y.map((l) => l.at)).toEqual([0, 40, 80, 64, 80]);
  });

  it("keeps the earlier anchor and line on equal gaps, and the delta without anchors", () => {
    const lines = [
      { at: 10, from: 0, to: 1 },
      { at: 12, from: 0, to: 1 },
    ];
    expect(snapDelta(0, [{ base: 11, sign: 1 }], lines, 2)).toBe(-1);
    expect(snapDelta(0.5, [], lines, 2)).toBe(0.5);
    expect(snapDelta(0, [{ base: 20, sign: 1 }], lines, 2)).toBe(0);
  });

  it("snaps a resized edge, guides only the moving edges, and honours the minimum", () => {
    const start = startResize(template(), template().fields[1]!, b, "e");
    if (!start) throw new Error("no resize");
    // The right edge dragged from 70 to 87 lands on the cheque's centre line at 87.5.
    const step = stepResize(start, 17, 0, none, true, tolerance);
    expect(step.zone).toEqual({ x: 50, y: 50, w: 37.5, h: 6 });
    expect(step.guides.map((g) => [g.axis, g.at])).toEqual([["x", 87.5]]);
    // From the centre the left edge moves against the pointer: 50 − 19.5 lands on A's right edge at 30.
    const both = stepResize(start, 19.5, 0, { ...none, alt: true }, true, tolerance);
    expect(both.zone).toEqual({ x: 30, y: 50, w: 60, h: 6 });
    expect(both.guides.map((g) => [g.axis, g.at])).toEqual([["x", 30]]);
    const tiny = stepResize(start, -100, 0, none, true, tolerance);
    expect(tiny.zone.w).toBe(5);
    expect(startResize(template(), template().fields[1]!, { fieldId: "b", zoneIndex: 4 }, "e")).toBeNull();
  });

  it("turns about the pivot with right angles pulling, and knows a gesture that changes nothing", () => {
    const field = template().fields[1]!;
    const start = startRotate(field, b, { x: 60, y: 40 });
    if (!start) throw new Error("no turn");
    expect(start).toMatchObject({ grabDeg: 0, pivot: { x: 60, y: 53 }, startDeg: 0 });
    // 91.4° from straight up.
    expect(stepRotate(start, { x: 80, y: 53.5 }, none)).toEqual({ kind: "rotate", deg: 90, snapped: true });
    expect(stepRotate(start, { x: 80, y: 53.5 }, { ...none, snapOff: true })).toEqual({ kind: "rotate", deg: 91.5, snapped: false });
    expect(stepRotate(start, { x: 80, y: 53.5 }, { ...none, shift: true })).toEqual({ kind: "rotate", deg: 90, snapped: true });
    expect(isNoopGesture({ ...start, startDeg: 360 }, { kind: "rotate", deg: 0, snapped: true })).toBe(true);
    const move = startMove(template(), [b], b)!;
    expect(isNoopGesture(move, { kind: "move", dx: 0.004, dy: -0.004, guides: [] })).toBe(true);
    expect(isNoopGesture(move, { kind: "move", dx: 0.005, dy: 0, guides: [] })).toBe(false);
    expect(() => buildGestureView(move, { kind: "rotate", deg: 0, snapped: false }, { x: 0, y: 0 })).toThrow("gesture kind mismatch");
  });

  it("describes a live move and resize for the overlays", () => {
    const t = template({ rotation: 90 });
    const move = startMove(t, [b, { fieldId: "a", zoneIndex: 0 }], { fieldId: "zz", zoneIndex: 0 })!;
    const view = buildGestureView(move, { kind: "move", dx: 1, dy: 2, guides: [] }, { x: 5, y: 6 });
    // The primary is not among the items: the first item stands in.
    expect(view).toMatchObject({ ref: { fieldId: "a", zoneIndex: 0 }, zone: { x: 11, y: 12 }, handle: "body", pointer: { x: 5, y: 6 } });
    expect(view.measure).toEqual({ kind: "position", x: 11, y: 12 });
    expect(view.ghosts.map((g) => g.zone.x)).toEqual([10, 50]);
    // B turned by 90° about (60, 53) spans 57–63 across and 43–63 down; moved by (1, 2).
    expect(view.span.x).toBeCloseTo(11);
    expect(view.span.y).toBeCloseTo(12);
    expect(view.span.x + view.span.w).toBeCloseTo(64);
    expect(view.span.y + view.span.h).toBeCloseTo(65);

    const resize = startResize(t, t.fields[1]!, b, "n")!;
    const resized = buildGestureView(resize, { kind: "resize", zone: { x: 50, y: 48, w: 20, h: 8 }, guides: [] }, { x: 0, y: 0 });
    expect(resized).toMatchObject({ handle: "n", pivot: { x: 60, y: 52 }, measure: { kind: "side", axis: "y", value: 8 } });
    expect(resized.ghosts).toEqual([{ zone: { x: 50, y: 50, w: 20, h: 6 }, rotation: 90, pivot: { x: 60, y: 53 } }]);
  });
});
