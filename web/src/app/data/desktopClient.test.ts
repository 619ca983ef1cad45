import { describe, expect, it } from "vitest";
import { DatabaseFileError, databaseFaultStore } from "./databaseFault";
import { createDesktopClient, type SqlConnection } from "./desktopClient";

interface Call {
  command: string;
  args: unknown[];
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

/** A connection whose answers the test hands out one by one, recording what reached the host. */
function fakeHost() {
  const calls: Call[] = [];
  const loads: string[] = [];
  const pending = <T>(command: string, args: unknown[]) =>
    new Promise<T>((resolve, reject) => {
      calls.push({ command, args, resolve: resolve as (value: unknown) => void, reject });
    });
  const connection: SqlConnection = {
    execute: (query, values) => pending("execute", [query, values]),
    executeMany: (statements) => pending("executeMany", [statements]),
    select: (query, values) => pending("select", [query, values]),
    close: () => pending("close", []),
  };
  const open = async (url: string) => {
    loads.push(url);
    return connection;
  };
  return { open, calls, loads };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("desktop client", () => {
  it("loads once, then runs calls strictly one after another in call order", async () => {
    const host = fakeHost();
    const db = await createDesktopClient("sqlite:tallyquill.db", host.open);
    const first = db.execute("UPDATE a SET x = ?, y = ?", [true, undefined]);
    const second = db.select("SELECT 1 AS n");
    const third = db.execute("DELETE FROM a");
    const fourth = db.executeMany([{ query: "INSERT INTO a VALUES (?)", values: [false] }, { query: "DELETE FROM b" }]);
    await flush();
    // Only the first call has reached the host; the others wait behind it.
    expect(host.calls.map((call) => call.command)).toEqual(["execute"]);
    expect(host.calls[0]!.args).toEqual(["UPDATE a SET x = ?, y = ?", [1, null]]);

    host.calls[0]!.resolve({ rowsAffected: 3, lastInsertId: 77 });
    await flush();
    expect(host.calls.map((call) => call.command)).toEqual(["execute", "select"]);
    host.calls[1]!.resolve([{ n: 1 }]);
    await flush();
    host.calls[2]!.resolve({ rowsAffected: 0, lastInsertId: 0 });
    await flush();
    // Many statements are one call to the host, their values normalised like one statement's.
    expect(host.calls[3]).toMatchObject({
      command: "executeMany",
      args: [[{ query: "INSERT INTO a VALUES (?)", values: [0] }, { query: "DELETE FROM b", values: [] }]],
    });
    host.calls[3]!.resolve([{ rowsAffected: 1, lastInsertId: 4 }, { rowsAffected: 2, lastInsertId: 4 }]);

    // Only the count of rows affected comes back, never the last insert id.
    expect(await first).toEqual({ rowsAffected: 3 });
    expect(await second).toEqual([{ n: 1 }]);
    expect(await third).toEqual({ rowsAffected: 0 });
    expect(await fourth).toEqual([{ rowsAffected: 1 }, { rowsAffected: 2 }]);
    expect(host.loads).toEqual(["sqlite:tallyquill.db"]);
  });

  it("a failing statement rejects only its own call and does not block the next", async () => {
    const host = fakeHost();
    const db = await createDesktopClient("sqlite:tallyquill.db", host.open);
    const failing = db.execute("INSERT INTO nowhere VALUES (1)");
    const next = db.select("SELECT 2 AS n");
    await flush();
    host.calls[0]!.reject("SqlRefused");
    await flush();
    expect(host.calls[1]!.command).toBe("select");
    host.calls[1]!.resolve([{ n: 2 }]);
    await expect(failing).rejects.toBe("SqlRefused");
    await expect(next).resolves.toEqual([{ n: 2 }]);
  });

  it("close waits its turn behind earlier statements", async () => {
    const host = fakeHost();
    const db = await createDesktopClient("sqlite:tallyquill.db", host.open);
    const write = db.execute("UPDATE a SET x = 1");
    const closed = db.close();
    await flush();
    expect(host.calls).toHaveLength(1);
    host.calls[0]!.resolve({ rowsAffected: 1, lastInsertId: 0 });
    await flush();
    expect(host.calls[1]).toMatchObject({ command: "close", args: [] });
    host.calls[1]!.resolve(undefined);
    await write;
    await expect(closed).resolves.toBeUndefined();
  });

  it("turns the host's naming of a damaged or gone file into the typed error and records a damaged one", async () => {
    databaseFaultStore.setState({ met: false, damagedPath: null });
    const host = fakeHost();
    const db = await createDesktopClient("sqlite:tallyquill.db", host.open);
    const write = db.execute("INSERT INTO cheques VALUES (1)");
    const read = db.select("SELECT * FROM cheques");
    await flush();
    host.calls[0]!.reject("DatabaseGone: /home/u/.config/com.tallyquill.app/tallyquill.db");
    await expect(write).rejects.toMatchObject({ name: "DatabaseFileError", fault: "gone", path: "/home/u/.config/com.tallyquill.app/tallyquill.db" });
    expect(databaseFaultStore.getState().damagedPath).toBeNull();
    await flush();
    host.calls[1]!.reject("DatabaseDamaged: /data/tallyquill.db");
    await expect(read).rejects.toBeInstanceOf(DatabaseFileError);
    await flush();
    expect(databaseFaultStore.getState().damagedPath).toBe("/data/tallyquill.db");

    // A damaged file met at load is named the same way.
    databaseFaultStore.setState({ met: false, damagedPath: null });
    const refused = createDesktopClient("sqlite:tallyquill.db", () => Promise.reject("DatabaseDamaged: /data/tallyquill.db"));
    await expect(refused).rejects.toMatchObject({ fault: "damaged", path: "/data/tallyquill.db" });
    await flush();
    expect(databaseFaultStore.getState().damagedPath).toBe("/data/tallyquill.db");
  });
});
