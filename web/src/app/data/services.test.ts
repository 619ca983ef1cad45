import type { Database } from "sql.js";
import { describe, expect, it, vi } from "vitest";
import type { AssetStore } from "./assetBytes";
import type { DbClient, SqlRow } from "./dbClient";
import { DATABASE_URL, executeEach, toSqlValues } from "./dbClient";
import { createDesktopClient, type SqlConnection } from "./desktopClient";
import { runMigrations } from "./migrate";
import type { Migration } from "./migrations/schema";
import type { Repos } from "./repos";
import { createServicesHolder, getServices, openDatabase, type ServiceParts } from "./services";
import { loadTestEngine } from "./testing/sqlJsEngine";

const fakeDb = (): DbClient => ({
  execute: async () => ({ rowsAffected: 0 }),
  executeMany: async () => [],
  select: async () => [],
  close: async () => undefined,
});
const fakeAssets: AssetStore = { write: async () => undefined, read: async () => new Uint8Array(), remove: async () => undefined };

function parts(overrides: Partial<ServiceParts> = {}): ServiceParts {
  return {
    isDesktopShell: () => false,
    openDesktopDatabase: vi.fn(async () => fakeDb()),
    openBrowserDatabase: vi.fn(async () => fakeDb()),
    migrate: vi.fn(async () => 10),
    // The repositories are not under test here.
    createRepos: () => ({}) as Repos,
    createAssetStore: vi.fn(async () => fakeAssets),
    ...overrides,
  };
}

describe("services", () => {
  it("two calls before the first build finishes share one build and one Services", async () => {
    const p = parts();
    const holder = createServicesHolder(async () => p);
    const [a, b] = await Promise.all([holder.initServices(), holder.initServices()]);
    expect(a).toBe(b);
    expect(await holder.initServices()).toBe(a);
    expect(holder.getServices()).toBe(a);
    expect(p.openBrowserDatabase).toHaveBeenCalledTimes(1);
    expect(a.runtime).toBe("browser");
  });

  it("after a failed build, getServices still throws and the next call builds again from the start", async () => {
    const p = parts({ migrate: vi.fn().mockRejectedValueOnce(new Error("disk full")).mockResolvedValue(10) });
    const holder = createServicesHolder(async () => p);
    await expect(holder.initServices()).rejects.toThrow("disk full");
    expect(() => holder.getServices()).toThrow("services not initialised: call initServices() first");
    const services = await holder.initServices();
    expect(holder.getServices()).toBe(services);
    expect(p.openBrowserDatabase).toHaveBeenCalledTimes(2);
    expect(p.migrate).toHaveBeenCalledTimes(2);
  });

  it("hands an early start's outcome, a failure included, to the next caller only", async () => {
    const p = parts({ migrate: vi.fn().mockRejectedValueOnce(new Error("disk full")).mockResolvedValue(10) });
    const holder = createServicesHolder(async () => p);
    holder.startEarly();
    // The failure is not retried behind the caller's back: the first caller sees it.
    await expect(holder.initServices()).rejects.toThrow("disk full");
    expect(p.migrate).toHaveBeenCalledTimes(1);
    const services = await holder.initServices();
    expect(p.migrate).toHaveBeenCalledTimes(2);

    const started = createServicesHolder(async () => parts());
    started.startEarly();
    const [a, b] = await Promise.all([started.initServices(), started.initServices()]);
    expect(a).toBe(b);
    expect(services.runtime).toBe("browser");
  });

  it("opens the one database of the desktop shell and its file store there", async () => {
    const p = parts({ isDesktopShell: () => true });
    const services = await createServicesHolder(async () => p).initServices();
    expect(services.runtime).toBe("desktop");
    expect(p.openDesktopDatabase).toHaveBeenCalledWith("sqlite:tallyquill.db");
    expect(p.createAssetStore).toHaveBeenCalledWith("desktop");
    expect(p.openBrowserDatabase).not.toHaveBeenCalled();
  });

  it("the page's services throw the exact message before they are built", () => {
    expect(() => getServices()).toThrow(new Error("services not initialised: call initServices() first"));
  });
});

/**
 * The host's SQL plugin over sql.js as far as the page sees it: a second load of an open database
 * shares its connection, and only close ends it (rolling back an open transaction). `failOnce`
 * makes the next statement with that text fail before it reaches the database.
 */
async function sharedConnectionHost() {
  const engine = await loadTestEngine();
  let file: Uint8Array | undefined;
  let open: Database | null = null;
  const failing = new Set<string>();
  const execute: SqlConnection["execute"] = async (query, values) => {
    if (failing.delete(query)) throw new Error(`${query} failed`);
    open!.run(query, values);
    return { rowsAffected: open!.getRowsModified() };
  };
  const connect = (): SqlConnection => ({
    execute,
    executeMany: (statements) => executeEach((query, values) => execute(query, toSqlValues(values)), statements),
    async select(query, values) {
      const statement = open!.prepare(query);
      const rows: SqlRow[] = [];
      statement.bind(values);
      while (statement.step()) rows.push(statement.getAsObject() as SqlRow);
      statement.free();
      return rows;
    },
    async close() {
      file = open!.export();
      open!.close();
      open = null;
    },
  });
  return {
    load: async () => {
      open ??= new engine.Database(file);
      return connect();
    },
    failOnce: (query: string) => failing.add(query),
  };
}

describe("a failed migration", () => {
  it("whose ROLLBACK fails too leaves no open transaction for the next build", async () => {
    const host = await sharedConnectionHost();
    const list: Migration[] = [{ version: 1, name: "one", statements: ["CREATE TABLE t (x INTEGER)", "CREATE INDEX t_x ON t (x)"] }];
    const build = () =>
      openDatabase(
        () => createDesktopClient(DATABASE_URL, host.load),
        (db) => runMigrations(db, list),
      );
    host.failOnce("CREATE INDEX t_x ON t (x)");
    host.failOnce("ROLLBACK");
    await expect(build()).rejects.toThrow("CREATE INDEX t_x ON t (x) failed");

    const db = await build();
    expect(await db.select("SELECT version FROM schema_migrations")).toEqual([{ version: 1 }]);
  });
});
