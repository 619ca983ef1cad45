// The two ways a benchmark reaches Chromium: the sources served by Vite (engine code, where a
// development build changes nothing measured), or a production build of one bench page (screens,
// where React's development checks would dominate the figures). Node only.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, createServer } from "vite";
import { launchChromium, serveStatic, type ChromiumSession } from "../support";

const WEB = fileURLToPath(new URL("../../../..", import.meta.url));

export interface BenchPage {
  browser: ChromiumSession;
  /** Where the page was loaded from. */
  origin: string;
  close(): Promise<void>;
}

/** Vite serving the sources, with a dependency cache private to this run, and Chromium on its root. */
export async function openSourcePage(options: { optimizeEntries?: string[] } = {}): Promise<BenchPage> {
  const cache = mkdtempSync(join(tmpdir(), "tq-bench-vite-"));
  const server = await createServer({
    root: WEB,
    configFile: join(WEB, "vite.config.ts"),
    cacheDir: cache,
    logLevel: "warn",
    server: { host: "127.0.0.1", port: 0, hmr: false, ws: false },
    ...(options.optimizeEntries ? { optimizeDeps: { entries: options.optimizeEntries } } : {}),
  });
  await server.listen();
  const browser = await launchChromium();
  const origin = server.resolvedUrls?.local[0] ?? "";
  // An empty page, not the program's: the program would start beside the timed code (and on a
  // loaded machine its first load alone can outlast the navigation's wait).
  await browser.page.goto(new URL("tests/e2e/browser/bench/source.html", origin).href);
  return {
    browser,
    origin,
    async close() {
      await browser.close();
      await server.close();
      rmSync(cache, { recursive: true, force: true });
    },
  };
}

/** A production build of one bench page, served as files, open at the given size once it is ready. */
export async function openBuiltPage(page: string, viewport: { width: number; height: number }): Promise<BenchPage> {
  const out = mkdtempSync(join(tmpdir(), "tq-bench-build-"));
  // The test runner sets NODE_ENV to "test", which would make this a development build of React.
  const runnerMode = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build({
      root: WEB,
      configFile: join(WEB, "vite.config.ts"),
      logLevel: "warn",
      mode: "production",
      build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(WEB, page) } },
    });
  } finally {
    process.env.NODE_ENV = runnerMode;
  }
  const server = await serveStatic(out);
  const browser = await launchChromium();
  await browser.page.setViewportSize(viewport);
  await browser.page.goto(`${server.origin}/${page}`);
  await browser.page.waitForFunction(() => document.documentElement.dataset.ready === "true");
  return {
    browser,
    origin: server.origin,
    async close() {
      await browser.close();
      await server.close();
      rmSync(out, { recursive: true, force: true });
    },
  };
}
