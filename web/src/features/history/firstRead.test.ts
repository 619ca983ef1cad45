import { describe, expect, it } from "vitest";
import type { HistoryLists } from "./useHistoryLists";
import { createFirstReadSlot, type FirstRead } from "./firstRead";

const read = (key: string): FirstRead => ({ key, templates: Promise.resolve([]), lists: Promise.resolve({} as HistoryLists) });
const tasks = () => new Promise((resolve) => setTimeout(resolve, 0));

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
    const got = slot.take(key);
    if (taken) expect(got).toMatchObject({ key: "a", templates: held.templates, lists: held.lists });
    else expect(got).toBeNull();
    // Whatever the answer, nothing is held any more.
    expect(slot.take("a")).toBeNull();
  });

  it("holds only the newest read, and a failed one that nobody takes is no unhandled rejection", async () => {
    const slot = createFirstReadSlot(() => 0);
    slot.put({ key: "a", templates: Promise.reject(new Error("gone")), lists: Promise.reject(new Error("gone")) });
    const newest = read("a");
    slot.put(newest);
    expect(slot.take("a")?.lists).toBe(newest.lists);
    await tasks();
  });

  it("hands over the answers that have arrived, and none of a read still running or failed", async () => {
    const slot = createFirstReadSlot(() => 0);
    const lists = { hasAny: true } as HistoryLists;
    const templates = [{ id: "t1" }] as never;
    slot.put({ key: "a", templates: Promise.resolve(templates), lists: Promise.resolve(lists) });
    expect(slot.take("a")).toMatchObject({ templatesNow: null, listsNow: null });

    slot.put({ key: "a", templates: Promise.resolve(templates), lists: Promise.resolve(lists) });
    await tasks();
    expect(slot.take("a")).toMatchObject({ templatesNow: templates, listsNow: lists });

    slot.put({ key: "a", templates: new Promise(() => {}), lists: Promise.reject(new Error("disk I/O error")) });
    await tasks();
    expect(slot.take("a")).toMatchObject({ templatesNow: null, listsNow: null });
  });
});
