import { isDesktopShell } from "../platform/shell";
import type { AssetStore } from "./assetBytes";
import type { DbClient } from "./dbClient";
import { DATABASE_URL } from "./dbClient";
import type { Repos } from "./repos";

export type Runtime = "desktop" | "browser";

/** Everything the page reaches its data through; one instance for the page's life. */
export interface Services {
  /** Already migrated to the newest schema. */
  db: DbClient;
  repos: Repos;
  assets: AssetStore;
  runtime: Runtime;
}

export const SERVICES_NOT_INITIALISED = "services not initialised: call initServices() first";

/** The pieces a build is made of; tests put fakes in their place. */
export interface ServiceParts {
  isDesktopShell: () => boolean;
  openDesktopDatabase: (url: string) => Promise<DbClient>;
  openBrowserDatabase: () => Promise<DbClient>;
  migrate: (db: DbClient) => Promise<unknown>;
  createRepos: (db: DbClient) => Repos | Promise<Repos>;
  createAssetStore: (runtime: Runtime) => Promise<AssetStore>;
  /** Work on the stored data before any screen reads it (see `removeAbandonedDrafts`). */
  tidy?: (repos: Repos) => Promise<unknown>;
}

export const TIDY_FAILED = "services: could not remove the drafts left behind";

/**
 * Drafts nobody can come back to go before any screen shows them: a window closed, a program
 * ended or an update restarted while a cheque waited on the fill screen or a batch part was never
 * sent. A batch draft at the printer stays for its batch to ask about. Never stops the start.
 */
export async function removeAbandonedDrafts(repos: Pick<Repos, "cheques">): Promise<void> {
  try {
    await repos.cheques.removeAbandonedDrafts();
  } catch (error) {
    console.warn(TIDY_FAILED, error);
  }
}

/** The migrations, with the model they bring, come with the data layer's chunk. */
const runMigrations: ServiceParts["migrate"] = async (db) => (await import("./migrate")).runMigrations(db);

/** Opens the database and migrates it; a failure of either step fails the whole open. */
export async function openDatabase(open: () => Promise<DbClient>, migrate: ServiceParts["migrate"] = runMigrations): Promise<DbClient> {
  const db = await open();
  try {
    await migrate(db);
  } catch (error) {
    // The host shares one connection per database between loads. When even a migration's ROLLBACK
    // failed, its transaction is still open there and the next build could not begin its own;
    // closing the connection ends it, and the next build loads the database afresh.
    await db.close().catch(() => undefined);
    throw error;
  }
  return db;
}

export async function buildServices(parts: ServiceParts): Promise<Services> {
  const runtime: Runtime = parts.isDesktopShell() ? "desktop" : "browser";
  // The file store does not wait for the database: both are made at once.
  const [db, assets] = await Promise.all([
    openDatabase(runtime === "desktop" ? () => parts.openDesktopDatabase(DATABASE_URL) : parts.openBrowserDatabase, parts.migrate),
    parts.createAssetStore(runtime),
  ]);
  const repos = await parts.createRepos(db);
  await parts.tidy?.(repos);
  return { db, repos, assets, runtime };
}

export interface ServicesHolder {
  initServices(): Promise<Services>;
  getServices(): Services;
  /**
   * Starts the build before anyone asks for it. The next `initServices` gets this build's
   * outcome, a failure included: a failed early start is reported, never retried behind the
   * caller's back.
   */
  startEarly(): void;
}

/**
 * Builds the services once; concurrent callers share the one build. A failed build is forgotten
 * before its failure is passed on, so the next call starts again from the beginning.
 */
export function createServicesHolder(parts: () => Promise<ServiceParts>): ServicesHolder {
  let building: Promise<Services> | null = null;
  let current: Services | null = null;
  let early: Promise<Services> | null = null;
  const build = () => {
    building ??= parts()
      .then(buildServices)
      .then(
        (services) => {
          current = services;
          return services;
        },
        (error: unknown) => {
          building = null;
          throw error;
        },
      );
    return building;
  };
  return {
    initServices() {
      const started = early;
      early = null;
      return started ?? build();
    },
    startEarly() {
      early = build();
      // Its failure is reported to whoever asks next.
      early.catch(() => undefined);
    },
    getServices() {
      if (!current) throw new Error(SERVICES_NOT_INITIALISED);
      return current;
    },
  };
}

/** A chunk asked for now and awaited later; a failure is its awaiter's to see, not an unhandled one. */
function loading<T>(chunk: Promise<T>): Promise<T> {
  chunk.catch(() => undefined);
  return chunk;
}

/**
 * Every chunk of the data layer is asked for at once: the database opens and migrates while the
 * repositories' chunk still loads, instead of each chunk waiting for the one before it.
 */
async function defaultParts(): Promise<ServiceParts> {
  const desktop = isDesktopShell();
  const client = desktop ? loading(import("./desktopClient")) : null;
  // The host's SQL interface, which the desktop client asks for once it has loaded.
  if (desktop) void loading(import("../platform/sql"));
  const migrate = loading(import("./migrate"));
  const repos = loading(import("./repos"));
  const assetStores = loading(import("./assetBytes"));
  return {
    isDesktopShell: () => desktop,
    openDesktopDatabase: async (url) => (await (client ?? import("./desktopClient"))).createDesktopClient(url),
    openBrowserDatabase: async () => (await import("./browserClient")).openBrowserDatabase(),
    migrate: async (db) => (await migrate).runMigrations(db),
    createRepos: async (db) => (await repos).createRepos(db),
    createAssetStore: async (runtime) => {
      const stores = await assetStores;
      return runtime === "desktop" ? stores.createFsAssetStore() : stores.createIndexedDbAssetStore();
    },
    tidy: removeAbandonedDrafts,
  };
}

const holder = createServicesHolder(defaultParts);

export const initServices = (): Promise<Services> => holder.initServices();
export const startServicesEarly = (): void => holder.startEarly();
export const getServices = (): Services => holder.getServices();
