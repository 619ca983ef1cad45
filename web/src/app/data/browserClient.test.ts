import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openBrowserDatabase } from "./browserClient";
import type { DevStore } from "./devStore";
import { loadTestEngine } from "./testing/sqlJsEngine";

function memoryStore() {
  const entries = new Map<string, unknown>();
  const saves: number[] = [];
  const store: DevStore = {
    get: async (key) => entries.get(key),
    set: async (key, value) => {
      saves.push(Date.now());
      entries.set(key, value);
    },
    del: async (key) => {
      entries.delete(key);
    },
  };
  return { store, entries, saves };
}

describe("browser database", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("saves once, 150 ms after the last of a burst of writes; reads never save", async () => {
    const { store, saves } = memoryStore();
    const db = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    await db.execute("CREATE TABLE t (n INTEGER)");
    await vi.advanceTimersByTimeAsync(100);
    for (let i = 1; i <= 9; i++) {
      await db.execute("INSERT INTO t VALUES (?)", [i]);
      await vi.advanceTimersByTimeAsync(100);
    }
    const lastWriteAt = Date.now() - 100;
    await vi.advanceTimersByTimeAsync(49);
    expect(saves).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves).toEqual([lastWriteAt + 150]);

    await db.select("SELECT * FROM t");
    await vi.advanceTimersByTimeAsync(1000);
    expect(saves).toHaveLength(1);
  });

  it("a save falling due after close is dropped without an error", async () => {
    const { store, saves } = memoryStore();
    const db = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    await db.execute("CREATE TABLE t (n INTEGER)");
    await db.close();
    await vi.advanceTimersByTimeAsync(150);
    expect(saves).toEqual([]);
  });

  it("reopens from the saved image", async () => {
    const { store } = memoryStore();
    const first = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    await first.execute("CREATE TABLE t (name TEXT, flag INTEGER)");
    await first.execute("INSERT INTO t VALUES (?, ?)", ["كاتب", true]);
    await vi.advanceTimersByTimeAsync(150);

    const second = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    expect(await second.select("SELECT * FROM t")).toEqual([{ name: "كاتب", flag: 1 }]);
  });

  it("does not take the image while a transaction is open", async () => {
    const { store, entries, saves } = memoryStore();
    const db = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    await db.execute("CREATE TABLE t (n INTEGER)");
    await db.execute("BEGIN IMMEDIATE");
    await db.execute("INSERT INTO t VALUES (1)");
    await vi.advanceTimersByTimeAsync(1000);
    expect(saves).toEqual([]);
    await db.execute("INSERT INTO t VALUES (2)");
    await db.execute("COMMIT");
    await vi.advanceTimersByTimeAsync(150);
    expect(saves).toHaveLength(1);
    expect(await db.select("SELECT n FROM t")).toEqual([{ n: 1 }, { n: 2 }]);
    expect(entries.get("db")).toBeInstanceOf(Uint8Array);
  });

  it("a failing statement leaves the database usable", async () => {
    const { store } = memoryStore();
    const db = await openBrowserDatabase({ store, loadEngine: loadTestEngine });
    await expect(db.select("SELECT * FROM missing")).rejects.toThrow(/no such table/);
    await db.execute("CREATE TABLE t (n INTEGER)");
    expect((await db.execute("INSERT INTO t VALUES (1), (2)")).rowsAffected).toBe(2);
  });
});
