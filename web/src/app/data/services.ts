import { isDesktopShell } from "../platform/shell";
import type { AssetStore } from "./assetBytes";
import type { DbClient } from "./dbClient";
import { DATABASE_URL } from "./dbClient";
import { runMigrations } from "./migrate";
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
  createRepos: (db: DbClient) => Repos;
  createAssetStore: (runtime: Runtime) => Promise<AssetStore>;
}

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
  const db = await openDatabase(
    runtime === "desktop" ? () => parts.openDesktopDatabase(DATABASE_URL) : parts.openBrowserDatabase,
    parts.migrate,
  );
  const assets = await parts.createAssetStore(runtime);
  return { db, repos: parts.createRepos(db), assets, runtime };
}

export interface ServicesHolder {
  initServices(): Promise<Services>;
  getServices(): Services;
}

/**
 * Builds the services once; concurrent callers share the one build. A failed build is forgotten
 * before its failure is passed on, so the next call starts again from the beginning.
 */
export function createServicesHolder(parts: () => Promise<ServiceParts>): ServicesHolder {
  let building: Promise<Services> | null = null;
  let current: Services | null = null;
  return {
    initServices() {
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
    },
    getServices() {
      if (!current) throw new Error(SERVICES_NOT_INITIALISED);
      return current;
    },
  };
}

async function defaultParts(): Promise<ServiceParts> {
  const [{ createRepos }, assetStores] = await Promise.all([import("./repos"), import("./assetBytes")]);
  return {
    isDesktopShell,
    openDesktopDatabase: async (url) => (await import("./desktopClient")).createDesktopClient(url),
    openBrowserDatabase: async () => (await import("./browserClient")).openBrowserDatabase(),
    migrate: runMigrations,
    createRepos: (db) => createRepos(db),
    createAssetStore: (runtime) =>
      runtime === "desktop" ? assetStores.createFsAssetStore() : assetStores.createIndexedDbAssetStore(),
  };
}

const holder = createServicesHolder(defaultParts);

export const initServices = (): Promise<Services> => holder.initServices();
export const getServices = (): Services => holder.getServices();
