import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Unit and component tests; the end-to-end suites have their own configurations.
export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "scripts/**/*.test.ts"],
    environment: "node",
    // make test runs the suites side by side with the host's sanitizer build; a test that takes a
    // second alone may take several then, which is no fault of the code under test.
    testTimeout: 30_000,
  },
});
