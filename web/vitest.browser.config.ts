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
    globalSetup: ["tests/e2e/browser/support/harnessCache.ts"],
  },
});
