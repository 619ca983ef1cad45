// `make bench`: writeChequesPdf in headless Chromium against a bare pdf-lib script drawing the same glyph runs,
// for 500 cheques of the render bench's 12-field template (Arabic and English).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer, type ViteDevServer } from "vite";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchChromium, type ChromiumSession } from "../support";
import type { PdfFigures } from "./pdfPage";
import { table } from "./benchFigures";

const WEB = fileURLToPath(new URL("../../../..", import.meta.url));

let server: ViteDevServer;
let browser: ChromiumSession;
let cache: string;

beforeAll(async () => {
  // Vite serves the engine from source; its dependency cache stays private to this run.
  cache = mkdtempSync(join(tmpdir(), "tq-bench-vite-"));
  server = await createServer({
    root: WEB,
    configFile: join(WEB, "vite.config.ts"),
    cacheDir: cache,
    logLevel: "warn",
    server: { host: "127.0.0.1", port: 0, hmr: false, ws: false },
  });
  await server.listen();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(cache, { recursive: true, force: true });
});

it("writes 500 cheques as a PDF", async () => {
  const origin = server.resolvedUrls?.local[0] ?? "";
  await browser.page.goto(origin);
  const figures: PdfFigures = await browser.page.evaluate(
    `import("/tests/e2e/browser/bench/pdfPage.ts").then((bench) => bench.runPdfBench())`,
  );
  console.log(`\npdf: writeChequesPdf against a bare pdf-lib script, headless Chromium, median of 3\n${table([{ ...figures }])}\n`);
  expect(figures.writerBytes).toBeGreaterThan(0);
}, 600_000);
