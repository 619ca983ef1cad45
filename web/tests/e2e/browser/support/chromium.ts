// Debian's Chromium driven by playwright-core: headless, a fresh profile per session, no network
// services of its own. Never downloads a browser.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";

export const CHROMIUM = "/usr/bin/chromium";

export const ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--no-first-run",
  "--disable-quic",
  "--disable-sync",
];

export interface ChromiumSession {
  context: BrowserContext;
  page: Page;
  /** Everything the pages wrote to the console, and their uncaught errors. */
  console: string[];
  close(): Promise<void>;
}

function watched(context: BrowserContext, page: Page, close: () => Promise<void>): ChromiumSession {
  const console: string[] = [];
  const watch = (page: Page) => {
    page.on("console", (message) => console.push(`[${message.type()}] ${message.text()}`));
    page.on("pageerror", (error) => console.push(`[pageerror] ${error.message}`));
  };
  context.on("page", watch);
  watch(page);
  return { context, page, console, close };
}

/**
 * A session of its own. With `endpoint` (a browser the run shares, see sharedBrowser.ts) it is a
 * new browser context there: storage, cookies and permissions of its own, as fresh as a new
 * profile, without paying for a browser start. Without one, or when the shared browser cannot be
 * reached, Chromium starts on a new profile.
 */
export async function launchChromium(endpoint?: string): Promise<ChromiumSession> {
  if (endpoint) {
    const shared = await chromium.connect(endpoint, { timeout: 30_000 }).catch(() => null);
    if (shared) {
      const context = await shared.newContext();
      const page = await context.newPage();
      return watched(context, page, async () => {
        await context.close();
        await shared.close();
      });
    }
  }
  const profile = mkdtempSync(join(tmpdir(), "tq-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return watched(context, page, async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  });
}
