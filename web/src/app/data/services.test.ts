import { describe, expect, it, vi } from "vitest";
import type { AssetStore } from "./assetStore";
import type { DbClient } from "./dbClient";
import type { Repos } from "./repos";
import { createServicesHolder, getServices, type ServiceParts } from "./services";

const fakeDb = (): DbClient => ({
  execute: async () => ({ rowsAffected: 0 }),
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
