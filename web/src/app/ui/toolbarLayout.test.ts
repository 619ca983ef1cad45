import { describe, expect, it } from "vitest";
import { chooseToolbarLayout, type ToolbarLayoutItem } from "./toolbarLayout";

const tenEqual: ToolbarLayoutItem[] = Array.from({ length: 10 }, (_, i) => ({ id: `i${i}`, iconWidth: 28, labelWidth: 80 }));
const base = { separatorWidth: 9, moreWidth: 28, gap: 4 };

describe("chooseToolbarLayout", () => {
  it.each([
    // 10 × 80 + 9 gaps × 4 = 836
    [836, true, 10],
    [835.6, true, 10],
    // 10 × 28 + 36 = 316
    [835, false, 10],
    [316, false, 10],
    // k icons + more: 28k + 28 + 4k → k = 8 at 284, 7 at 252
    [315, false, 8],
    [252, false, 7],
    [0, false, 0],
  ])("at %d px shows labels %s with %d items visible", (available, withLabels, count) => {
    const layout = chooseToolbarLayout({ ...base, items: tenEqual, available });
    expect(layout.withLabels).toBe(withLabels);
    expect(layout.visible).toHaveLength(count);
  });

  it("hides the later of equal items first and keeps the rest in order", () => {
    const layout = chooseToolbarLayout({ ...base, items: tenEqual, available: 252 });
    expect(layout.visible).toEqual(["i0", "i1", "i2", "i3", "i4", "i5", "i6"]);
    expect(layout.hidden).toEqual(["i7", "i8", "i9"]);
  });

  it("hides the lowest priority first, wherever it stands", () => {
    const items: ToolbarLayoutItem[] = [
      { id: "a", iconWidth: 28, priority: 1 },
      { id: "b", iconWidth: 28, priority: -1 },
      { id: "c", iconWidth: 28, priority: 1 },
      { id: "d", iconWidth: 28 },
    ];
    // Three icons + more do not fit 120 (3×28 + 28 + 3×4 = 124); two do (2×28 + 28 + 2×4 = 92).
    const layout = chooseToolbarLayout({ ...base, items, available: 120 });
    expect(layout).toEqual({ withLabels: false, visible: ["a", "c"], hidden: ["b", "d"] });
  });

  it("counts separators only between items, and labels only where an item has one", () => {
    const items: ToolbarLayoutItem[] = [
      { id: "a", iconWidth: 28, labelWidth: 70, separatorBefore: true },
      { id: "b", iconWidth: 28, separatorBefore: true },
    ];
    // 70 + 9 + 28 with two gaps = 115: the first item's separator does not count.
    expect(chooseToolbarLayout({ ...base, items, available: 115 }).withLabels).toBe(true);
    expect(chooseToolbarLayout({ ...base, items, available: 114 }).withLabels).toBe(false);
  });
});
