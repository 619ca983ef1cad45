import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import type { Field, Template, Zone } from "@/app/model/template";
import { createEditorStore, isTemplateDirty } from "./editorStore";

/** A store on a clock the test moves by hand. */
function editor(template: Template = sampleTemplate()) {
  let now = 1_000_000;
  const store = createEditorStore({ now: () => now });
  store.getState().load(template);
  return {
    store,
    s: () => store.getState(),
    at: (ms: number) => {
      now = 1_000_000 + ms;
    },
  };
}

const field = (template: Template | null, id: string): Field => {
  const found = template?.fields.find((f) => f.id === id);
  if (!found) throw new Error(`no field ${id}`);
  return found;
};

const ref = (fieldId: string, zoneIndex = 0) => ({ fieldId, zoneIndex });

function withFields(...fields: Field[]): Template {
  return sampleTemplate({ fields });
}

describe("recording and merging", () => {
  it.each([
    { name: "two nudges 900 ms apart merge", steps: [[0, "k"], [900, "k"]], undoSteps: 1 },
    { name: "a third nudge 1100 ms after the second is a new step", steps: [[0, "k"], [900, "k"], [2000, "k"]], undoSteps: 2 },
    { name: "a key change starts a new step within the window", steps: [[0, "a"], [300, "b"], [600, "a"]], undoSteps: 3 },
    { name: "the window slides: each merged change refreshes it", steps: [[0, "k"], [900, "k"], [1800, "k"], [2700, "k"]], undoSteps: 1 },
    { name: "a change without a key is always a step", steps: [[0, undefined], [10, undefined]], undoSteps: 2 },
  ] as const)("$name", ({ steps, undoSteps }) => {
    const e = editor();
    e.s().select(ref("payee"));
    for (const [ms, key] of steps) {
      e.at(ms);
      e.s().moveSelection(1, 0, true, key);
    }
    expect(e.s().past).toHaveLength(undoSteps);
    expect(field(e.s().template, "payee").zones[0]?.x).toBe(30 + steps.length);
  });

  it("leaves the merge window alone for an unrecorded change, and adds no step for it", () => {
    const e = editor();
    e.s().select(ref("payee"));
    e.s().moveSelection(1, 0, true, "k");
    e.at(500);
    e.s().moveSelection(1, 0, false);
    e.at(900);
    e.s().moveSelection(1, 0, true, "k");
    expect(e.s().past).toHaveLength(1);
    expect(e.s().lastMerge).toEqual({ key: "k", at: 1_000_900 });
    e.s().undo();
    expect(field(e.s().template, "payee").zones[0]?.x).toBe(30);
  });

  it("records a step even when the change leaves the template equal", () => {
    const e = editor();
    e.s().change((t) => t);
    e.s().change((t) => ({ ...t }));
    expect(e.s().past).toHaveLength(2);
  });

  it("keeps the last 200 steps: the oldest state is lost at 201", () => {
    const e = editor(withFields(newField("text", { id: "t", zones: [{ x: 0, y: 0, w: 10, h: 5 }] })));
    for (let i = 1; i <= 201; i += 1) e.s().updateField("t", { sample: String(i) });
    expect(e.s().past).toHaveLength(200);
    for (let i = 0; i < 250; i += 1) e.s().undo();
    expect(field(e.s().template, "t").sample).toBe("1");
    expect(e.s().future).toHaveLength(200);
  });

  it("empties redo on a new change after undo, and an undo ends any merge", () => {
    const e = editor();
    e.s().select(ref("payee"));
    e.s().moveSelection(1, 0, true, "k");
    e.s().moveSelection(1, 0, true, "k2");
    e.s().undo();
    expect(e.s().future).toHaveLength(1);
    expect(e.s().lastMerge).toBeNull();
    e.at(100);
    e.s().moveSelection(1, 0, true, "k");
    expect(e.s().future).toEqual([]);
    expect(e.s().past).toHaveLength(2);
    e.s().redo();
    expect(e.s().past).toHaveLength(2);
  });

  it("does nothing without a template", () => {
    const store = createEditorStore({ now: () => 0 });
    store.getState().change(() => sampleTemplate());
    store.getState().checkpoint();
    store.getState().undo();
    expect(store.getState()).toMatchObject({ template: null, past: [], future: [] });
    expect(isTemplateDirty(store.getState())).toBe(false);
  });
});

describe("loading, saving and the dirty test", () => {
  it("is clean after load, dirty after an edit that only adds an empty sample, clean again after undo", () => {
    const e = editor();
    expect(isTemplateDirty(e.s())).toBe(false);
    e.s().updateField("payee", { sample: "" });
    expect(isTemplateDirty(e.s())).toBe(true);
    e.s().undo();
    expect(isTemplateDirty(e.s())).toBe(false);
  });

  it("stays dirty when the user edited while the save was running, and reaches back past the save", () => {
    const e = editor();
    e.s().updateField("payee", { sample: "one" });
    const saving = e.s().template as Template;
    e.s().updateField("payee", { sample: "two" });
    e.s().markSaved(saving, saving);
    expect(field(e.s().template, "payee").sample).toBe("two");
    expect(isTemplateDirty(e.s())).toBe(true);
    e.s().undo();
    expect(isTemplateDirty(e.s())).toBe(false);
    e.s().undo();
    expect(isTemplateDirty(e.s())).toBe(true);
  });

  it("takes the saved template when nothing changed during the save, keeping the stacks", () => {
    const e = editor();
    e.s().updateField("payee", { sample: "one" });
    const saved = { ...(e.s().template as Template), updatedAt: "2026-02-02T00:00:00.000Z" };
    e.s().markSaved(saved, e.s().template as Template);
    expect(e.s().template).toBe(saved);
    expect(isTemplateDirty(e.s())).toBe(false);
    expect(e.s().past).toHaveLength(1);
  });

  it("load resets the stacks and selection but keeps the view settings", () => {
    const e = editor();
    e.s().setSampleMode("longest");
    e.s().setSnap(false);
    e.s().setUserZoom(2);
    e.s().select(ref("payee"));
    e.s().moveSelection(1, 1);
    e.s().undo();
    e.s().addField(newField("text", { id: "t" }));
    e.s().setDragging(true);
    e.s().load(sampleTemplate({ id: "other" }));
    expect(e.s()).toMatchObject({ selection: [], past: [], future: [], lastMerge: null, settle: null, dragging: false });
    expect(e.s()).toMatchObject({ sampleMode: "longest", snap: false, userZoom: 2 });
  });
});

describe("zone replacement", () => {
  const boxes = () => newField("date_boxes", { id: "b", zones: [{ x: 10, y: 10, w: 47, h: 6 }] });

  it.each([
    { name: "too narrow is raised to 0.5 mm", zone: { x: 5, y: 5, w: 0.3, h: 0.2 }, want: { x: 5, y: 5, w: 0.5, h: 0.5 } },
    { name: "positions are kept to 0.01 mm", zone: { x: 10.004, y: 3.005, w: 20.129, h: 7 }, want: { x: 10, y: 3.01, w: 20.13, h: 7 } },
  ])("$name", ({ zone, want }) => {
    const e = editor();
    e.s().setZone(ref("payee"), zone);
    expect(field(e.s().template, "payee").zones[0]).toEqual(want);
  });

  it.each([
    { width: 40, box: 4.125, zoneWidth: 40 },
    { width: 5, box: 1, zoneWidth: 15 },
    { width: 47.3, box: 5.0375, zoneWidth: 47.3 },
  ])("refits 8 date boxes with gap 1 to width $width: box $box, zone $zoneWidth", ({ width, box, zoneWidth }) => {
    const e = editor(withFields(boxes()));
    e.s().setZone(ref("b"), { x: 10, y: 10, w: width, h: 6 });
    const b = field(e.s().template, "b");
    expect(b.boxes?.boxW).toBe(box);
    expect(b.zones[0]?.w).toBe(zoneWidth);
  });

  it("leaves the boxes alone when only the height or position changes, and ignores a missing zone", () => {
    const e = editor(withFields(boxes()));
    e.s().setZone(ref("b"), { x: 12, y: 10, w: 47, h: 9 });
    expect(field(e.s().template, "b").boxes?.boxW).toBe(5);
    const before = field(e.s().template, "b");
    e.s().setZone(ref("b", 3), { x: 0, y: 0, w: 10, h: 10 });
    expect(field(e.s().template, "b")).toBe(before);
  });

  // The field turns about its first zone's centre: resizing that zone must not shift the others on paper.
  it("keeps a turned field's other zones where they stand on the cheque when its first zone changes", () => {
    /** The zone's corners on the cheque, turned about the centre of `first`. */
    const corners = (zone: Zone, rotation: number, first: Zone): [number, number][] => {
      const cx = first.x + first.w / 2;
      const cy = first.y + first.h / 2;
      const cos = Math.cos((rotation * Math.PI) / 180);
      const sin = Math.sin((rotation * Math.PI) / 180);
      const points: [number, number][] = [
        [zone.x, zone.y],
        [zone.x + zone.w, zone.y],
        [zone.x + zone.w, zone.y + zone.h],
        [zone.x, zone.y + zone.h],
      ];
      return points.map(([x, y]) => [cx + (x - cx) * cos - (y - cy) * sin, cy + (x - cx) * sin + (y - cy) * cos]);
    };
    const mm = (min: number, max: number) => fc.double({ min, max, noNaN: true });
    fc.assert(
      fc.property(
        fc.constantFrom(30, 90, 200, 300),
        fc.record({ x: mm(0, 100), y: mm(0, 60), w: mm(1, 90), h: mm(1, 30) }),
        (rotation, next) => {
          const zones = [
            { x: 20, y: 20, w: 60, h: 8 },
            { x: 20, y: 32, w: 60, h: 8 },
            { x: 40, y: 44, w: 30, h: 6 },
          ];
          const e = editor(withFields(newField("text", { id: "t", zones, patch: { rotation } })));
          e.s().setZone(ref("t"), next);
          const after = field(e.s().template, "t");
          for (const i of [1, 2]) {
            const was = corners(zones[i] as Zone, rotation, zones[0] as Zone);
            const now = corners(after.zones[i] as Zone, rotation, after.zones[0] as Zone);
            now.forEach(([x, y], k) => {
              const [wx, wy] = was[k] as [number, number];
              expect(Math.max(Math.abs(x - wx), Math.abs(y - wy))).toBeLessThanOrEqual(0.015);
            });
          }
        },
      ),
    );
    // Unturned, the other zones stay put in stored values too.
    const e = editor(withFields(newField("text", { id: "t", zones: [{ x: 0, y: 0, w: 10, h: 5 }, { x: 0, y: 10, w: 10, h: 5 }] })));
    e.s().setZone(ref("t"), { x: 3, y: 3, w: 20, h: 5 });
    expect(field(e.s().template, "t").zones[1]).toEqual({ x: 0, y: 10, w: 10, h: 5 });
  });
});

describe("selection", () => {
  const three = () =>
    withFields(
      newField("text", { id: "a", zones: [{ x: 0, y: 0, w: 10, h: 5 }, { x: 0, y: 10, w: 10, h: 5 }] }),
      newField("text", { id: "b", zones: [{ x: 20, y: 0, w: 10, h: 5 }] }),
      newField("text", { id: "h", zones: [{ x: 40, y: 0, w: 10, h: 5 }], patch: { hidden: true } }),
    );

  it("selects, toggles additively and clears", () => {
    const e = editor(three());
    e.s().select(ref("a"));
    e.s().select(ref("b"), true);
    expect(e.s().selection).toEqual([ref("a"), ref("b")]);
    e.s().select(ref("a"), true);
    expect(e.s().selection).toEqual([ref("b")]);
    e.s().select(ref("a", 1));
    expect(e.s().selection).toEqual([ref("a", 1)]);
    e.s().select(null);
    expect(e.s().selection).toEqual([]);
  });

  it("selects whole fields: additive appends after the others and never deselects", () => {
    const e = editor(three());
    e.s().select(ref("a", 1));
    e.s().select(ref("b"), true);
    e.s().selectField("a", true);
    expect(e.s().selection).toEqual([ref("b"), ref("a"), ref("a", 1)]);
    e.s().selectField("missing");
    expect(e.s().selection).toHaveLength(3);
    e.s().selectFields(["b", "a"]);
    expect(e.s().selection).toEqual([ref("a"), ref("a", 1), ref("b")]);
    e.s().selectAll();
    expect(e.s().selection).toEqual([ref("a"), ref("a", 1), ref("b")]);
  });

  it("removing the 2nd of 3 zones drops that field's refs from it on, and nothing for a single zone", () => {
    const zones = [0, 10, 20].map((y) => ({ x: 0, y, w: 10, h: 5 }));
    const e = editor(withFields(newField("text", { id: "a", zones }), newField("text", { id: "b" })));
    e.s().selectField("a");
    e.s().select(ref("b"), true);
    e.s().removeZone(ref("a", 1));
    expect(field(e.s().template, "a").zones).toEqual([zones[0], zones[2]]);
    expect(e.s().selection).toEqual([ref("a"), ref("b")]);
    const steps = e.s().past.length;
    e.s().removeZone(ref("b"));
    expect(field(e.s().template, "b").zones).toHaveLength(1);
    expect(e.s().past).toHaveLength(steps);
  });

  it("undo restores a deleted field and keeps only refs that still exist", () => {
    const e = editor(three());
    e.s().addZone("b");
    e.s().selectField("b");
    expect(e.s().selection).toEqual([ref("b"), ref("b", 1)]);
    e.s().deleteSelection();
    expect(e.s().template?.fields.map((f) => f.id)).toEqual(["a", "h"]);
    e.s().undo();
    expect(field(e.s().template, "b").zones).toHaveLength(2);
    e.s().selectField("b");
    e.s().undo(); // before the zone was added
    expect(e.s().selection).toEqual([ref("b")]);
    e.s().redo();
    expect(e.s().selection).toEqual([ref("b")]);
  });
});

describe("editing the selection", () => {
  it("moves selected zones of unlocked fields, a turned field with several zones whole", () => {
    const turned = newField("text", { id: "r", zones: [{ x: 0, y: 0, w: 10, h: 5 }, { x: 0, y: 10, w: 10, h: 5 }], patch: { rotation: 90 } });
    const flat = newField("text", { id: "f", zones: [{ x: 0, y: 0, w: 10, h: 5 }, { x: 0, y: 10, w: 10, h: 5 }] });
    const locked = newField("text", { id: "l", zones: [{ x: 5, y: 5, w: 10, h: 5 }], patch: { locked: true } });
    const e = editor(withFields(turned, flat, locked));
    e.s().select(ref("r", 1));
    e.s().select(ref("f", 1), true);
    e.s().select(ref("l"), true);
    e.s().moveSelection(0.123, -0.004);
    expect(field(e.s().template, "r").zones.map((z) => [z.x, z.y])).toEqual([[0.12, 0], [0.12, 10]]);
    expect(field(e.s().template, "f").zones.map((z) => [z.x, z.y])).toEqual([[0, 0], [0.12, 10]]);
    expect(field(e.s().template, "l").zones[0]).toEqual({ x: 5, y: 5, w: 10, h: 5 });
  });

  it("deletes only unlocked fields and leaves nothing selected", () => {
    const e = editor(withFields(newField("text", { id: "a" }), newField("text", { id: "l", patch: { locked: true } })));
    e.s().selectFields(["a", "l"]);
    e.s().deleteSelection();
    expect(e.s().template?.fields.map((f) => f.id)).toEqual(["l"]);
    expect(e.s().selection).toEqual([]);
  });

  it("duplicates in template order with fresh ids, unlocked, 2 mm down and right; the copies settle", () => {
    const a = newField("payee", { id: "a", zones: [{ x: 1.005, y: 2, w: 10, h: 5 }], patch: { locked: true, sample: "x" } });
    const b = newField("image", { id: "b" });
    const e = editor(withFields(b, a));
    e.s().selectFields(["a", "b"]);
    e.s().duplicateSelection();
    const copies = e.s().template?.fields.slice(2) ?? [];
    expect(copies.map((f) => f.type)).toEqual(["image", "payee"]);
    expect(copies[0]?.id).toMatch(/^image_[0-9a-z]{6}$/);
    expect(copies[1]).toMatchObject({ locked: false, sample: "x", zones: [{ x: 3.01, y: 4, w: 10, h: 5 }] });
    expect(e.s().selection).toEqual(copies.map((f) => ref(f.id)));
    expect(e.s().settle).toEqual({ ids: copies.map((f) => f.id), seq: 1 });
    e.s().addFields([newField("line", { id: "n" })]);
    expect(e.s().settle).toEqual({ ids: ["n"], seq: 2 });
    e.s().addFields([]);
    expect(e.s().past).toHaveLength(2);
    e.s().clearSettle();
    expect(e.s().settle).toBeNull();
  });

  it.each([
    { mode: "hcenter", sel: [ref("a")], a: { x: 82.5, y: 10 }, b: { x: 50, y: 30 } },
    { mode: "bottom", sel: [ref("a")], a: { x: 10, y: 75 }, b: { x: 50, y: 30 } },
    { mode: "left", sel: [ref("a"), ref("b")], a: { x: 10, y: 10 }, b: { x: 10, y: 30 } },
    { mode: "right", sel: [ref("a"), ref("b")], a: { x: 60, y: 10 }, b: { x: 50, y: 30 } },
    { mode: "vcenter", sel: [ref("a"), ref("b")], a: { x: 10, y: 20.5 }, b: { x: 50, y: 20 } },
    { mode: "top", sel: [ref("a"), ref("l")], a: { x: 10, y: 5 }, b: { x: 50, y: 30 } },
  ] as const)("aligns $mode", ({ mode, sel, a, b }) => {
    const e = editor(
      withFields(
        newField("text", { id: "a", zones: [{ x: 10, y: 10, w: 10, h: 5 }] }),
        newField("text", { id: "b", zones: [{ x: 50, y: 30, w: 20, h: 6 }] }),
        newField("text", { id: "l", zones: [{ x: 0, y: 5, w: 5, h: 5 }], patch: { locked: true } }),
      ),
    );
    for (const r of sel) e.s().select(r, true);
    e.s().alignSelection(mode);
    expect(field(e.s().template, "a").zones[0]).toMatchObject(a);
    expect(field(e.s().template, "b").zones[0]).toMatchObject(b);
    expect(field(e.s().template, "l").zones[0]).toMatchObject({ x: 0, y: 5 });
    expect(e.s().past).toHaveLength(1);
  });

  it("matches widths to the first selected zone, refitting date boxes, as one step", () => {
    const e = editor(
      withFields(
        newField("text", { id: "a", zones: [{ x: 0, y: 0, w: 40, h: 5 }] }),
        newField("date_boxes", { id: "b", zones: [{ x: 0, y: 10, w: 47, h: 6 }] }),
        newField("text", { id: "l", zones: [{ x: 0, y: 20, w: 10, h: 5 }], patch: { locked: true } }),
      ),
    );
    e.s().selectFields(["a", "b", "l"]);
    e.s().matchWidth();
    expect(field(e.s().template, "b").zones[0]?.w).toBe(40);
    expect(field(e.s().template, "b").boxes?.boxW).toBe(4.125);
    expect(field(e.s().template, "l").zones[0]?.w).toBe(10);
    expect(e.s().past).toHaveLength(1);
    e.s().select(ref("a"));
    e.s().matchWidth();
    expect(e.s().past).toHaveLength(1);
  });

  it("locks the selected fields in one step", () => {
    const e = editor();
    e.s().selectFields(["payee", "date"]);
    e.s().setSelectionLocked(true);
    expect(e.s().template?.fields.map((f) => f.locked)).toEqual([true, false, true]);
    expect(e.s().past).toHaveLength(1);
  });

  it.each([
    { name: "below the last zone", last: { x: 5, y: 10, w: 30, h: 7 }, y: 19 },
    { name: "kept on the cheque", last: { x: 5, y: 70, w: 30, h: 7 }, y: 73 },
  ])("adds a zone $name, leaving the selection", ({ last, y }) => {
    const e = editor(withFields(newField("text", { id: "a", zones: [last] })));
    e.s().select(ref("a"));
    e.s().addZone("a");
    expect(field(e.s().template, "a").zones[1]).toEqual({ ...last, y });
    expect(e.s().selection).toEqual([ref("a")]);
  });
});

describe("view settings", () => {
  it.each([
    [20, 8],
    [0.1, 0.25],
    [1.5, 1.5],
  ])("setUserZoom(%s) stores %s", (value, stored) => {
    const e = editor();
    e.s().setUserZoom(value);
    expect(e.s().userZoom).toBe(stored);
  });

  it("writes dragging only when it changes", () => {
    const e = editor();
    let writes = 0;
    e.store.subscribe(() => {
      writes += 1;
    });
    e.s().setDragging(false);
    e.s().setDragging(true);
    e.s().setDragging(true);
    expect(writes).toBe(1);
  });
});
