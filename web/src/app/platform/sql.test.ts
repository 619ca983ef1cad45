import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("./bridge", () => ({ invoke }));

import { SqlDatabase, STATEMENT_LIST_REFUSED } from "./sql";

describe("executeMany", () => {
  beforeEach(() => {
    invoke.mockReset();
    invoke.mockImplementation(async (command: string, args: { statements?: unknown[] }) =>
      command === "plugin:sql|load" ? "sqlite:tallyquill.db" : (args.statements ?? []).map(() => [1, 0]),
    );
  });

  it("refuses a list past the host's cap without sending it, and sends one within it", async () => {
    const db = await SqlDatabase.load("sqlite:tallyquill.db");
    const statement = (query: string) => ({ query, values: [] });
    const tooMany = Array.from({ length: 1001 }, () => statement("DELETE FROM t"));
    const tooLarge = [statement(`SELECT '${"x".repeat(1024 * 1024)}'`)];
    for (const list of [tooMany, tooLarge]) await expect(db.executeMany(list)).rejects.toBe(STATEMENT_LIST_REFUSED);
    expect(invoke).toHaveBeenCalledTimes(1);

    const within = Array.from({ length: 1000 }, () => statement("DELETE FROM t"));
    await expect(db.executeMany(within)).resolves.toHaveLength(1000);
    expect(invoke).toHaveBeenLastCalledWith("plugin:sql|execute_many", { db: "sqlite:tallyquill.db", statements: within });
  });
});
