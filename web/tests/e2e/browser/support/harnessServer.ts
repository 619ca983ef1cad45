// The Vite server of the component harness: the web UI's sources and the fixtures under
// harness/fixtures. Every source and fixture is crawled up front, so Vite never finds a new
// dependency halfway through a test and reloads the page under it.
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { createServer, type ViteDevServer } from "vite";

const WEB = fileURLToPath(new URL("../../../..", import.meta.url));

export async function startHarnessServer(cacheDir: string): Promise<{ server: ViteDevServer; origin: string }> {
  const server = await createServer({
    root: WEB,
    configFile: join(WEB, "vite.config.ts"),
    cacheDir,
    logLevel: "warn",
    server: { host: "127.0.0.1", port: 0, hmr: false, ws: false },
    optimizeDeps: {
      entries: ["src/**/*.{ts,tsx}", "tests/e2e/browser/harness/**/*.{ts,tsx,html}", "!src/**/*.test.{ts,tsx}"],
    },
  });
  try {
    await server.listen();
  } catch (error) {
    await server.close();
    throw error;
  }
  return { server, origin: (server.resolvedUrls?.local[0] ?? "").replace(/\/$/, "") };
}
