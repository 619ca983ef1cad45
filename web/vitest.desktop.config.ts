import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// The real desktop program under Xvfb, driven through WebKitWebDriver (make test-desktop).
// One file at a time: every test starts its own program and driver.
// `make bench` runs the desktop benchmarks in the same harness (TQ_BENCH=1).
const bench = process.env.TQ_BENCH === "1";

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    include: bench ? ["tests/e2e/desktop/bench/**/*.bench.ts"] : ["tests/e2e/desktop/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    // A poll without a limit of its own waits for what a busy two-core machine may take to show
    // it, not Vitest's one second: a poll that passes is as quick as before.
    expect: { poll: { timeout: 15_000 } },
    testTimeout: bench ? 900_000 : 90_000,
    hookTimeout: bench ? 300_000 : 60_000,
  },
});
