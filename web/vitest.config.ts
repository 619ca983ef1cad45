import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Unit and component tests; the end-to-end suites have their own configurations.
export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  test: {
    include: ["src/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
