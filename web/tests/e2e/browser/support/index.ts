// The browser end-to-end harness: the built web UI (web/dist, made by `make web`) served on a
// free loopback port, opened in headless Debian Chromium. Suites build nothing themselves.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { launchChromium, type ChromiumSession } from "./chromium";
import { serveStatic, type StaticServer } from "./staticServer";

export { launchChromium, type ChromiumSession } from "./chromium";
export { serveStatic, type StaticServer } from "./staticServer";
export { fixtureHarness, openHarness, type FixtureOptions, type HarnessSession } from "./harness";

/** web/dist, or another build folder named by TQ_WEB_DIST. */
export const DIST = process.env.TQ_WEB_DIST ?? fileURLToPath(new URL("../../../../dist", import.meta.url));

export interface AppSession extends ChromiumSession {
  /** The served app's origin, for example "http://127.0.0.1:40123". */
  origin: string;
}

/** Serves web/dist and opens its start page in a fresh Chromium. */
export async function openApp(path = "/"): Promise<AppSession> {
  if (!existsSync(`${DIST}/index.html`)) throw new Error(`no web build at ${DIST}: run \`make web\` first`);
  const server: StaticServer = await serveStatic(DIST);
  let browser: ChromiumSession;
  try {
    browser = await launchChromium();
  } catch (error) {
    await server.close();
    throw error;
  }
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
