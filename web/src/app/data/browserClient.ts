import type { SqlJsStatic } from "sql.js";
import type { DbClient } from "./dbClient";
import type { DevStore } from "./devStore";
import type { SqlJsClient } from "./sqlJsClient";

/** The database image is saved this long after the last write of a burst. */
export const SAVE_DELAY_MS = 150;
const IMAGE_KEY = "db";

/**
 * A save that runs `delayMs` after the last call. `isBusy` defers it while a transaction is open:
 * taking the image closes and reopens the engine's database, which would roll the transaction back.
 */
export function createDebouncedSave(save: () => void, isBusy: () => boolean = () => false, delayMs = SAVE_DELAY_MS): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = (): void => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      if (isBusy()) arm();
      else save();
    }, delayMs);
  };
  return arm;
}

export interface BrowserDatabaseDeps {
  store: DevStore;
  loadEngine: () => Promise<SqlJsStatic>;
}

async function defaultDeps(): Promise<BrowserDatabaseDeps> {
  const { devStore } = await import("./devStore");
  return { store: devStore, loadEngine: loadSqlJsEngine };
}

async function loadSqlJsEngine(): Promise<SqlJsStatic> {
  const [{ default: initSqlJs }, { default: wasmUrl }] = await Promise.all([
    import("sql.js"),
    import("sql.js/dist/sql-wasm.wasm?url"),
  ]);
  return initSqlJs({ locateFile: () => wasmUrl });
}

/** The development database: sql.js in the page, its image kept in IndexedDB. */
export async function openBrowserDatabase(deps?: BrowserDatabaseDeps): Promise<DbClient> {
  const { store, loadEngine } = deps ?? (await defaultDeps());
  const [engine, { createSqlJsClient }, stored] = await Promise.all([
    loadEngine(),
    import("./sqlJsClient"),
    store.get(IMAGE_KEY),
  ]);
  let client: SqlJsClient | undefined;
  // Closing does not save; a save already pending then has no database to take the image of.
  let closed = false;
  const scheduleSave = createDebouncedSave(
    () => {
      if (!client || closed) return;
      // Not awaited; a failed save is not reported (the next write tries again).
      store.set(IMAGE_KEY, client.exportBytes()).catch(() => undefined);
    },
    () => client?.inTransaction() ?? false,
  );
  const opened = createSqlJsClient(engine, { data: stored instanceof Uint8Array ? stored : null, onWrite: scheduleSave });
  client = opened;
  return {
    ...opened,
    close: async () => {
      closed = true;
      await opened.close();
    },
  };
}
