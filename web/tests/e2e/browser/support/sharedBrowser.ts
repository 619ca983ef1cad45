// One Chromium and one harness server for the whole browser run. A Chromium start per test file
// and, worse, a Vite server per harness file (every source transformed again, each time) made up
// much of the suite's time on a small machine. The files still run one at a time, and each gets
// a browser context of its own (storage, cookies, permissions: as fresh as a new profile) and
// its own page; the harness server only serves files and keeps no state between pages.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import type { TestProject } from "vitest/node";
import { ARGS, CHROMIUM } from "./chromium";
import { startHarnessServer } from "./harnessServer";

declare module "vitest" {
  export interface ProvidedContext {
    browserEndpoint: string;
    harnessOrigin: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const cacheDir = mkdtempSync(join(tmpdir(), "tq-harness-vite-"));
  const harness = await startHarnessServer(cacheDir);
  const browser = await chromium.launchServer({ executablePath: CHROMIUM, headless: true, args: ARGS });
  project.provide("browserEndpoint", browser.wsEndpoint());
  project.provide("harnessOrigin", harness.origin);
  return async () => {
    await browser.close();
    await harness.server.close();
    rmSync(cacheDir, { recursive: true, force: true });
  };
}
