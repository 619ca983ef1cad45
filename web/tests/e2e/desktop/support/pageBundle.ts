// Runs a module of the web UI's sources inside the real program's page, where no screen uses it yet:
// the module is bundled into one classic script that a test passes to `session.execute`, which
// WebDriver runs in the page's own origin (the asset scheme) with the page's WebKit.
import { fileURLToPath } from "node:url";
import { build, type Rolldown } from "vite";

const WEB = fileURLToPath(new URL("../../../..", import.meta.url));

/**
 * The script text of `entry` (a path under web/) bundled with everything it imports. Run in the
 * page, it stores the module's exports on `window[globalName]`; pick a name the program never uses.
 */
export async function bundleForPage(entry: string, globalName: string): Promise<string> {
  const result = await build({
    configFile: false,
    root: WEB,
    logLevel: "silent",
    resolve: { alias: { "@": `${WEB}src` } },
    build: { write: false, minify: true, lib: { entry, formats: ["iife"], name: "pageModule" } },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const chunk = outputs[0]?.output[0];
  if (!chunk || chunk.type !== "chunk") throw new Error(`bundling ${entry} gave no script`);
  return `${chunk.code}\nwindow[${JSON.stringify(globalName)}] = pageModule;`;
}
