// The web UI as the real program serves it from its embedded assets, under the content security
// policy the host sends with the start page.
import { mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDesktop, removeDataFolder, type DesktopSession } from "./support/webdriver";

// The program embeds web/dist as it was when the program was built (make test-desktop builds both).
const DIST = fileURLToPath(new URL("../../../dist", import.meta.url));
const ORIGIN = "tallyquill://localhost";

function builtFiles(folder: string): string[] {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => "/" + relative(DIST, join(entry.parentPath, entry.name)).split("\\").join("/"));
}
const files = builtFiles(DIST);
const scripts = files.filter((path) => path.endsWith(".js") || path.endsWith(".mjs"));
const fonts = files.filter((path) => /\.(ttf|otf|woff2?)$/.test(path));
const wasmModules = files.filter((path) => path.endsWith(".wasm"));

// React has mounted into the root element: the module script was served and ran.
const PAGE_READY = "return document.readyState === 'complete' && document.getElementById('root')?.childElementCount > 0";

describe("the web UI from the program's own assets", () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await launchDesktop();
    await session.waitFor(PAGE_READY);
  });
  afterAll(async () => {
    await session?.dispose();
  });

  it("loads its module script and style sheet from the asset scheme", async () => {
    const page = await session.execute<{ href: string; script: string; sheet: string; rules: number }>(`
      const script = document.querySelector('script[type="module"][src]');
      const sheet = [...document.styleSheets].find((s) => s.href);
      return { href: location.href, script: script.src, sheet: sheet.href, rules: sheet.cssRules.length };
    `);
    expect(page.href).toBe(`${ORIGIN}/index.html`);
    expect(page.script).toMatch(/^tallyquill:\/\/localhost\/assets\/index-[\w-]{8}\.js$/);
    expect(page.sheet).toMatch(/^tallyquill:\/\/localhost\/assets\/index-[\w-]{8}\.css$/);
    // Reading the rules works only for a sheet that loaded from the page's own origin.
    expect(page.rules).toBeGreaterThan(0);
  });

  it("sends the policy with the start page only, naming every embedded script", async () => {
    const answers = await session.executeAsync<{ url: string; type: string | null; csp: string | null }[]>(`
      const [urls, done] = arguments;
      Promise.all(urls.map((url) => fetch(url).then((r) => ({
        url, type: r.headers.get("content-type"), csp: r.headers.get("content-security-policy"),
      })))).then(done, (e) => done([{ url: String(e), type: null, csp: null }]));
    `, [`${ORIGIN}/`, `${ORIGIN}/settings`, `${ORIGIN}${scripts[0]}?q#f`]);
    const [start, unknown, script] = answers;
    for (const page of [start, unknown]) {
      expect(page?.type).toBe("text/html");
      const directives = (page?.csp ?? "").split("; ").map((d) => d.split(" "));
      expect(directives.map(([name]) => name).sort()).toEqual([
        "base-uri", "connect-src", "default-src", "font-src", "form-action",
        "img-src", "object-src", "script-src", "style-src", "worker-src",
      ]);
      const scriptSrc = directives.find(([name]) => name === "script-src")?.slice(1) ?? [];
      expect(scriptSrc.slice(0, 2)).toEqual(["'self'", "'wasm-unsafe-eval'"]);
      // Every embedded script, and the start page's own inline one that sets the stored theme before the first paint.
      expect(scriptSrc.slice(2)).toHaveLength(scripts.length + 1);
      for (const source of scriptSrc.slice(2)) expect(source).toMatch(/^'sha256-[A-Za-z0-9+/]{43}='$/);
    }
    expect(script?.type).toBe("text/javascript");
    expect(script?.csp).toBeNull();
  });

  it.skipIf(fonts.length === 0)("loads fonts from the asset scheme", async () => {
    const statuses = await session.executeAsync<string[]>(`
      const [urls, done] = arguments;
      Promise.all(urls.map((url, i) => new FontFace("tq-asset-probe-" + i, 'url("' + url + '")').load()
        .then((face) => face.status, (e) => url + ": " + e))).then(done);
    `, fonts.map((path) => ORIGIN + path));
    expect(statuses).toEqual(fonts.map(() => "loaded"));
  });

  it("blocks an inline script and eval", async () => {
    const outcome = await session.executeAsync<{ inline: unknown; eval: string; fn: string; violations: string[] }>(`
      const done = arguments[0];
      const violations = [];
      const result = {};
      const finish = () => done({ ...result, violations: violations.sort() });
      document.addEventListener("securitypolicyviolation", (e) => {
        violations.push(e.violatedDirective + " " + e.blockedURI);
        if (violations.length === 3) finish();
      });
      const inline = document.createElement("script");
      inline.textContent = "window.__tqInlineRan = true";
      document.head.appendChild(inline);
      result.inline = window.__tqInlineRan ?? null;
      try { eval("1 + 1"); result.eval = "ran"; } catch (e) { result.eval = e.name; }
      try { new Function("return 1")(); result.fn = "ran"; } catch (e) { result.fn = e.name; }
    `);
    expect(outcome).toEqual({
      inline: null,
      eval: "EvalError",
      fn: "EvalError",
      violations: ["script-src eval", "script-src eval", "script-src-elem inline"],
    });
  });

  it("starts a Web Worker from a script of the asset scheme", async () => {
    // The app's own workers answer only their own messages, so the probe is the main script: as a
    // module worker it is fetched, admitted by worker-src and run until it reaches for the document,
    // which workers lack. That run-time error (an ErrorEvent from the script's own address) is the
    // proof it loaded; a script that fails to load gives a bare error event instead, as the
    // start page served for a path that names no script shows.
    const [loaded, refused] = await session.executeAsync<{ kind: string; message: string; filename: string }[]>(`
      const done = arguments[0];
      const probe = (url) => new Promise((resolve) => {
        const worker = new Worker(url, { type: "module" });
        worker.onerror = (e) => {
          worker.terminate();
          resolve({ kind: e instanceof ErrorEvent ? "ErrorEvent" : "Event", message: e.message ?? "", filename: e.filename ?? "" });
        };
      });
      const main = document.querySelector('script[type="module"][src]').src;
      Promise.all([probe(main), probe("/assets/no-such-worker.js")]).then(done);
    `);
    expect(loaded?.kind).toBe("ErrorEvent");
    expect(loaded?.filename).toMatch(/^tallyquill:\/\/localhost\/assets\/index-[\w-]{8}\.js$/);
    expect(loaded?.message).toMatch(/document/);
    expect(refused?.kind).toBe("Event");
  });

  it("compiles WebAssembly under the policy", async () => {
    const compiled = await session.executeAsync<string>(`
      const done = arguments[0];
      WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])).then((m) => done(String(m)), (e) => done(String(e)));
    `);
    expect(compiled).toBe("[object WebAssembly.Module]");
  });

  it.skipIf(wasmModules.length === 0)("streams the WebAssembly modules from the asset scheme", async () => {
    const results = await session.executeAsync<string[]>(`
      const [urls, done] = arguments;
      Promise.all(urls.map((url) => WebAssembly.compileStreaming(fetch(url))
        .then((m) => String(m), (e) => url + ": " + e))).then(done);
    `, wasmModules.map((path) => ORIGIN + path));
    // pdf.js's decoder modules are optional: where the engine lacks an instruction set they use
    // (WebKitGTK here has no relaxed SIMD), pdf.js takes the JavaScript decoder shipped beside them,
    // which pictureLoading.test.ts draws a JPEG 2000 picture with.
    const optional = (path: string, result: string) => path.startsWith("/pdfjs-wasm/") && /not supported/.test(result);
    results.forEach((result, i) => {
      if (!optional(wasmModules[i]!, result)) expect(result, wasmModules[i]).toBe("[object WebAssembly.Module]");
    });
  });

  it("is a secure context: crypto.randomUUID and crypto.subtle work", async () => {
    const crypto = await session.executeAsync<{ secure: boolean; uuid: string; digest: string }>(`
      const done = arguments[0];
      crypto.subtle.digest("SHA-256", new TextEncoder().encode("abc")).then((d) => done({
        secure: isSecureContext,
        uuid: crypto.randomUUID(),
        digest: btoa(String.fromCharCode(...new Uint8Array(d))),
      }), (e) => done({ secure: isSecureContext, uuid: "", digest: String(e) }));
    `);
    expect(crypto.secure).toBe(true);
    expect(crypto.uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(crypto.digest).toBe("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  });
});

describe("local storage", () => {
  const home = mkdtempSync(join(tmpdir(), "tallyquill-storage-"));
  // Both runs share one data folder: the second run is a restart of the first.
  const env = { XDG_CONFIG_HOME: join(home, "config"), XDG_CACHE_HOME: join(home, "cache") };
  afterAll(() => removeDataFolder(home));

  it("survives a restart of the program", async () => {
    const value = `kept ${Date.now()} ✓`;
    const first = await launchDesktop({ env });
    try {
      await first.waitFor(PAGE_READY);
      await first.execute("localStorage.setItem('tallyquill.e2e.assets', arguments[0])", value);
      await first.closeWindow().catch(() => undefined);
      expect(await first.exitCode()).toBe(0);
    } finally {
      await first.dispose();
    }

    const second = await launchDesktop({ env });
    try {
      await second.waitFor(PAGE_READY);
      expect(await second.execute("return localStorage.getItem('tallyquill.e2e.assets')")).toBe(value);
    } finally {
      await second.dispose();
    }
  });
});
