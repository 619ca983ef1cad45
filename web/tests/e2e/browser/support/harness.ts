// The component harness: Vite serves the web UI's sources and the fixtures under harness/fixtures,
// and headless Chromium opens one fixture at a time. A fixture is a module whose `mount(root, params)`
// renders what a test drives, with the real styles and translations of the program.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, inject } from "vitest";
import { launchChromium as launchOwnChromium, type ChromiumSession } from "./chromium";
import { startHarnessServer } from "./harnessServer";

/** A browser session of its own, in the browser the run shares when there is one (sharedBrowser.ts). */
export function launchChromium(): Promise<ChromiumSession> {
  return launchOwnChromium(inject("browserEndpoint") as string | undefined);
}

export interface HarnessSession extends ChromiumSession {
  origin: string;
  /**
   * Opens a fixture (its file name under harness/fixtures, without the extension) in the page and
   * waits until it has mounted. `lang` sets the interface language ("en" or "ar") and direction;
   * `params` reach the fixture's `mount` as plain data.
   */
  open(fixture: string, options?: FixtureOptions): Promise<void>;
}

export interface FixtureOptions {
  lang?: "en" | "ar";
  width?: number;
  height?: number;
  reduceMotion?: boolean;
  params?: unknown;
}

/** The run's harness server (sharedBrowser.ts), or one of this harness's own. */
async function harnessServer(): Promise<{ origin: string; close(): Promise<void> }> {
  const shared = inject("harnessOrigin") as string | undefined;
  if (shared) return { origin: shared, close: async () => undefined };
  // Outside such a run the run's cache (harnessCache.ts) makes the crawl and bundling happen once;
  // a harness opened without either gets a cache of its own.
  const sharedCacheDir = inject("harnessCacheDir") as string | undefined;
  const cacheDir = sharedCacheDir ?? mkdtempSync(join(tmpdir(), "tq-harness-vite-"));
  const removeOwnCache = () => {
    if (!sharedCacheDir) rmSync(cacheDir, { recursive: true, force: true });
  };
  try {
    const { server, origin } = await startHarnessServer(cacheDir);
    return {
      origin,
      async close() {
        await server.close();
        removeOwnCache();
      },
    };
  } catch (error) {
    removeOwnCache();
    throw error;
  }
}

export async function openHarness(): Promise<HarnessSession> {
  const server = await harnessServer();
  let browser: ChromiumSession;
  try {
    browser = await launchChromium();
  } catch (error) {
    await server.close();
    throw error;
  }
  const origin = server.origin;
  const session: HarnessSession = {
    ...browser,
    origin,
    async open(fixture, options = {}) {
      const { lang = "en", width = 1300, height = 800, reduceMotion = false, params = null } = options;
      await browser.page.setViewportSize({ width, height });
      const query = new URLSearchParams({ fixture, lang, motion: reduceMotion ? "reduce" : "full", params: JSON.stringify(params) });
      await browser.page.goto(`${origin}/tests/e2e/browser/harness/index.html?${query.toString()}`);
      await browser.page.waitForFunction(() => document.documentElement.dataset.harness === "mounted" || document.documentElement.dataset.harness === "failed", undefined, { timeout: 60_000 });
      const state = await browser.page.evaluate(() => document.documentElement.dataset.harnessError ?? "");
      if (state) throw new Error(`fixture ${fixture} failed to mount: ${state}`);
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
  // The first page makes Vite bundle every dependency (once per server); doing it here keeps that
  // one slow load in the suite's set-up instead of in whichever test happens to run first.
  try {
    await session.open("hello");
  } catch (error) {
    await session.close();
    throw error;
  }
  return session;
}

/**
 * One harness for a test file's fixture, opened before the file's tests and closed after them.
 * `fresh` opens the fixture, or only remounts it when the options are those already shown: a
 * remount gives each test a clean component without paying for a page load.
 */
export function fixtureHarness(fixture: string): { page: () => HarnessSession["page"]; fresh: (options: FixtureOptions) => Promise<void> } {
  let harness: HarnessSession | undefined;
  let shown = "";
  beforeAll(async () => {
    harness = await openHarness();
  });
  afterAll(async () => {
    await harness?.close();
  });
  const session = (): HarnessSession => {
    if (!harness) throw new Error("the harness is not open yet");
    return harness;
  };
  return {
    page: () => session().page,
    async fresh(options) {
      const key = JSON.stringify(options);
      if (key === shown) {
        await session().page.evaluate(() => window.uikit.remount());
        return;
      }
      shown = "";
      await session().open(fixture, options);
      shown = key;
    },
  };
}
