import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { narrowPseudoResetPlugin } from "./scripts/narrowPseudoReset.ts";

export default defineConfig({
  plugins: [react(), tailwindcss(), narrowPseudoResetPlugin()],
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  // Workers are module scripts, like the page's own.
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The host embeds every file of dist; inline data URLs would hide assets from the script hashes.
    assetsInlineLimit: 0,
    sourcemap: false,
    // The web view fetched every script twice with preload links (once for the link, once for the
    // import); served from memory, a chunk's own imports cost less than that second fetch.
    modulePreload: false,
    rolldownOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        // The extraction worker ships with the program, and so does the module that starts it, as
        // a chunk of its own that keeps its exports: no screen imports it yet.
        extractor: fileURLToPath(new URL("./src/app/scan/extract/index.ts", import.meta.url)),
      },
      preserveEntrySignatures: "exports-only",
    },
  },
});
