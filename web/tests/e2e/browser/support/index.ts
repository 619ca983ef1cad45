// The browser end-to-end harness: the built web UI (web/dist, made by `make web`) served on a
// free loopback port, opened in headless Debian Chromium. Suites build nothing themselves.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import type { ChromiumSession } from "./chromium";
import { launchChromium } from "./harness";
import { serveStatic, type StaticServer } from "./staticServer";

export { type ChromiumSession } from "./chromium";
export { typeKeys } from "./keys";
export { serveStatic, type StaticServer } from "./staticServer";
export { fixtureHarness, launchChromium, openHarness, type FixtureOptions, type HarnessSession } from "./harness";

/** web/dist, or another build folder named by TQ_WEB_DIST. */
export const DIST = process.env.TQ_WEB_DIST ?? fileURLToPath(new URL("../../../../dist", import.meta.url));

export interface AppSession extends ChromiumSession {
  /** The served app's origin, for example "http://127.0.0.1:40123". */
  origin: string;
}

/** The onboarding of a user who has been through the welcome, the tour and the guide. */
export const onboardingDone = Object.freeze({ welcomeSeen: true, tourDone: true, guideDismissed: true, guideCollapsed: false, guideDone: true });

/**
 * Stores finished onboarding flags for the page at `origin`, before the app's first start there:
 * suites about other screens start without the welcome, the tour and the guide in the way.
 */
export async function skipOnboarding(page: Page, origin: string): Promise<void> {
  const { storeTemplates } = await import("./storedTemplates");
  await storeTemplates(page, origin, [], { onboarding: onboardingDone });
}

/**
 * The same for the app served from the sources (the harness's Vite server), where every address
 * starts the app: the flags are stored through the page's own preferences once it runs.
 */
export async function skipOnboardingInPage(page: Page): Promise<void> {
  await page.evaluate(
    `(async (flags) => {
      const { uiSettingsStore } = await import("/src/app/prefs/store.ts");
      uiSettingsStore.getState().update({ onboarding: flags });
    })(${JSON.stringify(onboardingDone)})`,
  );
}

export interface OpenAppOptions {
  /** "fresh": a new user's first start, welcome and all. Default: "skip". */
  onboarding?: "skip" | "fresh";
}

/** Serves web/dist and opens its start page in a fresh Chromium. */
export async function openApp(path = "/", { onboarding = "skip" }: OpenAppOptions = {}): Promise<AppSession> {
  if (!existsSync(`${DIST}/index.html`)) throw new Error(`no web build at ${DIST}: run \`make web\` first`);
  const server: StaticServer = await serveStatic(DIST);
  let browser: ChromiumSession;
  try {
    browser = await launchChromium();
  } catch (error) {
    await server.close();
    throw error;
  }
  if (onboarding === "skip") await skipOnboarding(browser.page, server.origin);
  await browser.page.goto(server.origin + path);
  return {
    ...browser,
    origin: server.origin,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
