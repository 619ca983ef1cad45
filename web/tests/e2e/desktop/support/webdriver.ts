// A small W3C WebDriver client for WebKitWebDriver driving the real desktop program.
// Each `launchDesktop` starts its own driver on a free port, in a fresh temporary XDG_CONFIG_HOME and
// XDG_CACHE_HOME, and starts the program through launch-tallyquill.sh so that its standard error,
// process id and exit code stay readable (WebKitWebDriver keeps them to itself).

import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const launcher = fileURLToPath(new URL("./launch-tallyquill.sh", import.meta.url));
const closer = fileURLToPath(new URL("./close-window.py", import.meta.url));

export interface LaunchOptions {
  /** Extra environment for the program (e.g. a variable start-up must remove). */
  env?: Record<string, string>;
  /** A folder a kept session left behind, to start the program again on the same data. */
  folder?: string;
  /**
   * A folder whose data (XDG config and cache) this copy shares with another copy running at the
   * same time; the session keeps its own files in a folder of its own, and leaves this one alone.
   */
  sharedData?: string;
}

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address !== null ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// How long one WebDriver call may take before the test fails with what the program said. A call on
// a page whose web process died would otherwise wait for ever; WebKit's own script timeout (30 s)
// ends a script that merely never calls back.
const COMMAND_LIMIT_MS = 45_000;

export class DesktopSession {
  private sessionId: string | null = null;

  constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly folder: string,
    private readonly files: { stderr: string; exit: string; pid: string },
  ) {}

  private async command(method: string, path: string, body?: unknown, limitMs = COMMAND_LIMIT_MS): Promise<unknown> {
    const url = this.sessionId === null ? `${this.base}${path}` : `${this.base}/session/${this.sessionId}${path}`;
    let answer: { value: unknown };
    let response: Response;
    try {
      response = await fetch(url, {
        method,
        headers: body === undefined ? {} : { "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(limitMs),
      });
      answer = (await response.json()) as { value: unknown };
    } catch (error) {
      if (!(error instanceof Error) || error.name !== "TimeoutError") throw error;
      throw new Error(`WebDriver ${method} ${path}: no answer within ${limitMs} ms; the program's stderr:\n${this.stderr()}`);
    }
    if (!response.ok) {
      const value = answer.value as { error?: string; message?: string } | null;
      throw new Error(`WebDriver ${method} ${path}: ${value?.error ?? response.status} ${value?.message ?? ""}`);
    }
    return answer.value;
  }

  async start(): Promise<void> {
    const value = (await this.command("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: launcher, args: ["--automation"] },
        },
      },
    })) as { sessionId: string };
    this.sessionId = value.sessionId;
  }

  /** Runs `script` (a function body) in the page and answers its return value. */
  async execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return (await this.command("POST", "/execute/sync", { script, args })) as T;
  }

  /** Runs `script` (a function body whose last argument is the callback) and answers what it passes. */
  async executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return (await this.command("POST", "/execute/async", { script, args })) as T;
  }

  /** Waits until `script` answers a truthy value in the page. */
  async waitFor<T>(script: string, timeoutMs = 20_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const value = await this.execute<T>(script);
        if (value) return value;
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
      await sleep(100);
    }
  }

  /**
   * Waits until the shown screen has ended its entrance: it slides in from the side, so a pointer
   * aimed at where something was measured during the slide lands beside it, and a drag measured in
   * screen pixels is off by what the view moved meanwhile. On a loaded machine the entrance may start
   * only after the screen reports itself ready.
   */
  async waitForStillView(timeoutMs = 20_000): Promise<void> {
    await this.waitFor(
      `const views = document.querySelectorAll("[data-view]");
       if (views.length !== 1) return false;
       const style = getComputedStyle(views[0]);
       return views[0].getAnimations().length === 0 && style.transform === "none" && style.opacity === "1";`,
      timeoutMs,
    );
  }

  /**
   * Clicks the element `finder` finds (a function body run with `args`, answering an element or
   * nothing), waiting until it is there and enabled: a screen's controls are often drawn a moment
   * after its address changes. Finding and clicking happen in one script, so the element clicked is
   * the one found; a failing call is not repeated, so nothing is ever clicked twice.
   */
  async clickWhen(finder: string, args: readonly unknown[] = [], timeoutMs = 20_000): Promise<void> {
    const script = `const found = (function () { ${finder} }).apply(null, arguments);
      if (!(found instanceof HTMLElement) || !found.isConnected || found.matches(":disabled")) return false;
      found.click();
      return true;`;
    const deadline = Date.now() + timeoutMs;
    while (!(await this.execute<boolean>(script, ...args))) {
      if (Date.now() > deadline) throw new Error(`timed out waiting to click: ${finder} ${JSON.stringify(args)}`);
      await sleep(100);
    }
  }

  /** Clicks the first element `selector` matches once it is there and enabled. */
  async click(selector: string, timeoutMs = 20_000): Promise<void> {
    await this.clickWhen("return document.querySelector(arguments[0]);", [selector], timeoutMs);
  }

  /**
   * Presses keys one after another on the window's keyboard (W3C actions): the element with the
   * focus receives them as a user's typing. Special keys by their WebDriver code points.
   */
  async pressKeys(...keys: string[]): Promise<void> {
    const actions = keys.flatMap((value) => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]);
    await this.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await this.command("DELETE", "/actions");
  }

  /**
   * Presses Tab until `script` (run with `args`) answers true in the page, as a keyboard user moves
   * to a control. A Tab press the driver refuses once is tried again (the loop re-reads the focus,
   * so a press that did land costs one more step); a second refusal in a row fails the test.
   */
  async tabUntil(script: string, args: unknown[], what: string, limit = 60): Promise<void> {
    let refusedBefore = false;
    for (let i = 0; i < limit; i += 1) {
      if (await this.execute<boolean>(script, ...args)) return;
      try {
        await this.pressKeys("\uE004");
        refusedBefore = false;
      } catch (error) {
        if (refusedBefore) throw error;
        refusedBefore = true;
        console.warn(`Tab refused once on the way to ${what}: ${String(error)}`);
      }
    }
    throw new Error(`Tab never reached ${what}`);
  }

  /**
   * Runs W3C input sources side by side (keys held while a pointer drags, chords such as
   * Shift+ArrowDown), then releases every key and button they left down.
   */
  async performActions(sources: readonly object[]): Promise<void> {
    await this.command("POST", "/actions", { actions: sources });
    await this.command("DELETE", "/actions");
  }

  async title(): Promise<string> {
    return (await this.command("GET", "/title")) as string;
  }

  async windowRect(): Promise<WindowRect> {
    return (await this.command("GET", "/window/rect")) as WindowRect;
  }

  async setWindowRect(rect: Partial<WindowRect>): Promise<WindowRect> {
    return (await this.command("POST", "/window/rect", rect)) as WindowRect;
  }

  /** The window's viewport as drawn, a PNG (W3C "Take Screenshot"). */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.command("GET", "/screenshot")) as string, "base64");
  }

  async closeWindow(): Promise<void> {
    await this.command("DELETE", "/window");
  }

  /** Clicks the window's close button, as far as the program can tell (WM_DELETE_WINDOW). */
  requestUserClose(title = "Tallyquill"): void {
    execFileSync("python3", [closer, title], { stdio: "pipe" });
  }

  /** Everything the program wrote to standard error so far. */
  stderr(): string {
    return existsSync(this.files.stderr) ? readFileSync(this.files.stderr, "utf8") : "";
  }

  async waitForStderr(pattern: RegExp | string, timeoutMs = 20_000): Promise<string> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const text = this.stderr();
      if (typeof pattern === "string" ? text.includes(pattern) : pattern.test(text)) return text;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${String(pattern)} on stderr:\n${text}`);
      await sleep(100);
    }
  }

  /** The program's process id. */
  pid(): number {
    return Number(readFileSync(this.files.pid, "utf8").trim());
  }

  /** The program's exit code once it has ended. */
  async exitCode(timeoutMs = 20_000): Promise<number> {
    const deadline = Date.now() + timeoutMs;
    while (!existsSync(this.files.exit) || readFileSync(this.files.exit, "utf8").trim() === "") {
      if (Date.now() > deadline) throw new Error(`the program did not end; stderr:\n${this.stderr()}`);
      await sleep(100);
    }
    return Number(readFileSync(this.files.exit, "utf8").trim());
  }

  /** Ends the session and the driver, and removes the temporary folders unless `keepFolder`. */
  async dispose({ keepFolder = false }: { keepFolder?: boolean } = {}): Promise<void> {
    if (this.sessionId !== null) {
      await this.command("DELETE", "", undefined, 10_000).catch(() => undefined);
      this.sessionId = null;
    }
    this.driver.kill("SIGTERM");
    if (existsSync(this.files.pid) && !existsSync(this.files.exit)) {
      try {
        process.kill(this.pid(), "SIGTERM");
      } catch {
        // already gone
      }
      await this.exitCode(10_000).catch(() => undefined);
    }
    if (keepFolder) return;
    await removeDataFolder(this.folder);
  }
}

/** Removes a folder the program used; its web processes may still be writing caches for a moment after it ended. */
export async function removeDataFolder(folder: string): Promise<void> {
  for (let attempt = 0; ; attempt++) {
    try {
      rmSync(folder, { recursive: true, force: true });
      return;
    } catch (error) {
      if (attempt >= 20) throw error;
      await sleep(250);
    }
  }
}

export async function launchDesktop(options: LaunchOptions = {}): Promise<DesktopSession> {
  const binary = process.env.TALLYQUILL_BIN;
  if (!binary) throw new Error("TALLYQUILL_BIN must name the program (make test-desktop sets it)");
  const folder = options.folder ?? mkdtempSync(join(tmpdir(), "tallyquill-desktop-"));
  const data = options.sharedData ?? folder;
  const files = { stderr: join(folder, "stderr.txt"), exit: join(folder, "exit.txt"), pid: join(folder, "pid.txt") };
  // A reused folder still holds the previous run's exit code and process id.
  rmSync(files.exit, { force: true });
  rmSync(files.pid, { force: true });
  writeFileSync(files.stderr, "");
  const port = await freePort();
  // The program starts in the language of the user's locale: a test names its own, and the
  // machine's never leaks in.
  const inherited = { ...process.env };
  for (const name of ["LC_ALL", "LC_MESSAGES", "LANGUAGE"]) delete inherited[name];
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "ignore", "pipe"],
    env: {
      ...inherited,
      LANG: "C.UTF-8",
      XDG_CONFIG_HOME: join(data, "config"),
      XDG_CACHE_HOME: join(data, "cache"),
      TQ_TEST_STDERR: files.stderr,
      TQ_TEST_EXIT: files.exit,
      TQ_TEST_PID: files.pid,
      ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0",
      ...options.env,
    },
  });
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 10_000;
  for (;;) {
    try {
      const response = await fetch(`${base}/status`, { signal: AbortSignal.timeout(2_000) });
      if (response.ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error("WebKitWebDriver did not start");
    await sleep(50);
  }
  const session = new DesktopSession(driver, base, folder, files);
  await session.start();
  return session;
}
