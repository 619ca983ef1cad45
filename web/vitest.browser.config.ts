import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Browser end-to-end suites: the built web UI (web/dist) in headless Debian Chromium.
// `make bench` runs the benchmarks in the same harness (TQ_BENCH=1).
const bench = process.env.TQ_BENCH === "1";

export default defineConfig({
  // Suites may run the page's own modules in Node too, to compare both sides.
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    include: bench ? ["tests/e2e/browser/bench/**/*.bench.ts"] : ["tests/e2e/browser/**/*.test.ts"],
    environment: "node",
    testTimeout: bench ? 600_000 : 60_000,
    hookTimeout: 60_000,
    // One browser at a time keeps the suites' timings and resources predictable.
    fileParallelism: false,
    // A poll without a limit of its own waits for what a busy two-core machine may take to show
    // it, not Vitest's one second: a poll that passes is as quick as before.
    expect: { poll: { timeout: 15_000 } },
    // The test run shares one Chromium and one harness server between its files; the benchmarks
    // keep a browser of their own per page, as their figures were taken.
    globalSetup: bench ? ["tests/e2e/browser/support/harnessCache.ts"] : ["tests/e2e/browser/support/harnessCache.ts", "tests/e2e/browser/support/sharedBrowser.ts"],
  },
});
