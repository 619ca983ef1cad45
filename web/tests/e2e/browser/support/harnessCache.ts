// One Vite dependency cache for the whole browser run. Each suite file starts its own dev server, and
// with a cache of its own every one of them crawled every source and bundled every dependency again,
// which made each file's set-up slow and, on a busy machine, late. The files run one at a time, so
// they never write the cache at once; the run still keeps it private from other runs.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    harnessCacheDir: string;
  }
}

export default function setup(project: TestProject): () => void {
  const cacheDir = mkdtempSync(join(tmpdir(), "tq-harness-vite-"));
  project.provide("harnessCacheDir", cacheDir);
  return () => rmSync(cacheDir, { recursive: true, force: true });
}
