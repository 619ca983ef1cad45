// `make bench`: renderCheques in headless Chromium with the canvas measurer and the print fonts,
// for a batch of 500 cheques of a 12-field template and for hostile inputs.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer, type ViteDevServer } from "vite";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchChromium, type ChromiumSession } from "../support";
import type { Figures } from "./renderPage";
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

it("renders cheques and bounds hostile input", async () => {
  const origin = server.resolvedUrls?.local[0] ?? "";
  await browser.page.goto(origin);
  const figures: Figures = await browser.page.evaluate(
    `import("/tests/e2e/browser/bench/renderPage.ts").then((bench) => bench.runRenderBench())`,
  );
  const { batchCold, batchWarm, budget, hostile, hostileBatch } = figures;
  const report = [
    "render: renderCheques in headless Chromium, canvas measurer, print fonts",
    table([
      { run: "500 cheques, 12 fields, cold cache", ...batchCold },
      { run: "500 cheques, 12 fields, warm cache", ...batchWarm },
      { run: "500 hostile cheques (50k words)", ...hostileBatch },
    ]),
    `budget units per cheque (of 2,000,000 work / 250,000 ink): work mean ${budget.workMean}, max ${budget.workMax}; ink mean ${budget.inkMean}, max ${budget.inkMax}`,
    "hostile single cheques (one field):",
    table(hostile.map((row) => ({ ...row }))),
  ].join("\n");
  console.log(`\n${report}\n`);
  expect(batchCold.overflowing).toBe(0);
  expect(hostileBatch.overflowing).toBe(hostileBatch.cheques);
});
