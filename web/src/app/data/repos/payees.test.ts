import { describe, expect, it } from "vitest";
import type { DbClient } from "../dbClient";
import { createPayeesRepo } from "./payees";
import { migratedDb, recordingDb, steppingClock } from "./testing/fixtures";

async function withPayees(rows: [name: string, lastUsedAt: string | null, shortName?: string][]): Promise<DbClient> {
  const db = await migratedDb();
  for (const [i, [name, lastUsedAt, shortName]] of rows.entries()) {
    await db.execute("INSERT INTO payees (id, name, short_name, last_used_at) VALUES (?, ?, ?, ?)", [
      `p${i}`,
      name,
      shortName ?? null,
      lastUsedAt,
    ]);
  }
  return db;
}

const names = (found: { name: string }[]) => found.map((p) => p.name);

describe("payee search", () => {
  it("puts the exact name first, then the most recently used, the never used last", async () => {
    const db = await withPayees([
      ["Alim", null],
      ["Khalil", "2026-03-02T10:00:00.000Z"],
      ["Alia", "2026-03-01T10:00:00.000Z"],
      ["Ali", null],
      ["Bob", "2026-03-03T10:00:00.000Z"],
    ]);
    const repo = createPayeesRepo(db);
    expect(names(await repo.search("ali"))).toEqual(["Ali", "Khalil", "Alia", "Alim"]);
    expect(names(await repo.search("  ALI  "))).toEqual(["Ali", "Khalil", "Alia", "Alim"]);
    expect(names(await repo.search("ali", 2))).toEqual(["Ali", "Khalil"]);
    // An empty text matches every payee.
    expect(names(await repo.search(""))).toEqual(["Bob", "Khalil", "Alia", "Ali", "Alim"]);
  });

  it.each([
    ["50%", ["Fund 50% share"]],
    ["a_b", ["a_b traders"]],
    ["c\\d", ["c\\d co"]],
    ["BB", ["Short name match"]],
  ])("takes %s literally (and finds it in the short name too)", async (text, expected) => {
    const db = await withPayees([
      ["Fund 50% share", null],
      ["Fund 500 share", null],
      ["a_b traders", null],
      ["axb traders", null],
      ["c\\d co", null],
      ["cd co", null],
      ["Short name match", null, "bb"],
    ]);
    expect(names(await createPayeesRepo(db).search(text))).toEqual(expected);
  });

  it("touches a trimmed name once, keeping the later time; an empty name does nothing", async () => {
    const db = await migratedDb();
    const clock = steppingClock("2026-03-01T09:00:00.000Z");
    const repo = createPayeesRepo(db, clock);
    await repo.touch("Sara");
    await repo.touch("  Sara  ");
    await repo.touch("   ");
    const all = await repo.list();
    expect(all).toEqual([{ id: "id-1", name: "Sara", shortName: null, defaultMemo: null, lastUsedAt: "2026-03-01T09:00:01.000Z" }]);

    await repo.update({ id: "id-1", name: "Sara A.", shortName: "SA", defaultMemo: "rent" });
    expect(await repo.list()).toMatchObject([{ name: "Sara A.", shortName: "SA", defaultMemo: "rent" }]);
    await repo.remove("id-1");
    expect(await repo.list()).toEqual([]);
  });

  it("touches many names in a few statements, each once, all at one time, keeping what a payee already holds", async () => {
    const db = recordingDb(await migratedDb());
    const repo = createPayeesRepo(db, steppingClock("2026-03-01T09:00:00.000Z"));
    await repo.touch("Sara");
    await repo.update({ id: "id-1", name: "Sara", shortName: "S", defaultMemo: "rent" });
    db.calls.length = 0;
    const many = Array.from({ length: 700 }, (_, i) => `Payee ${i}`);
    await repo.touchMany([" Sara ", ...many, "", "Payee 3", "   "]);
    expect(db.calls).toHaveLength(2);
    const all = await repo.list();
    expect(all).toHaveLength(701);
    expect(new Set(all.map((payee) => payee.lastUsedAt)).size).toBe(1);
    expect(all.find((payee) => payee.name === "Sara")).toMatchObject({ id: "id-1", shortName: "S", defaultMemo: "rent" });
    await repo.touchMany([]);
  });
});
