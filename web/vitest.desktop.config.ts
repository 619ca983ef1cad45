import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// The real desktop program under Xvfb, driven through WebKitWebDriver (make test-desktop).
// One file at a time: every test starts its own program and driver.
export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    include: ["tests/e2e/desktop/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 60_000,
  },
});
