import { describe, expect, it } from "vitest";
import type { HistoryLists } from "./useHistoryLists";
import { createFirstReadSlot, type FirstRead } from "./firstRead";

const read = (key: string): FirstRead => ({ key, templates: Promise.resolve([]), lists: Promise.resolve({} as HistoryLists) });

describe("the history's first read", () => {
  it.each([
    { case: "its own address, soon after", key: "a", after: 300, taken: true },
    { case: "another address", key: "b", after: 300, taken: false },
    { case: "its own address, long after", key: "a", after: 5_001, taken: false },
  ])("is taken by $case: $taken", ({ key, after, taken }) => {
    let now = 1_000;
    const slot = createFirstReadSlot(() => now);
    const held = read("a");
    slot.put(held);
    now += after;
    expect(slot.take(key)).toBe(taken ? held : null);
    // Whatever the answer, nothing is held any more.
    expect(slot.take("a")).toBeNull();
  });

  it("holds only the newest read, and a failed one that nobody takes is no unhandled rejection", async () => {
    const slot = createFirstReadSlot(() => 0);
    slot.put({ key: "a", templates: Promise.reject(new Error("gone")), lists: Promise.reject(new Error("gone")) });
    const newest = read("a");
    slot.put(newest);
    expect(slot.take("a")).toBe(newest);
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});
