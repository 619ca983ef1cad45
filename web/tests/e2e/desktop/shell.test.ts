// The real program under Xvfb: start-up, the shell commands over the command channel, closing.

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

// Sends one command the way the page's bridge does (same-origin top frame, with the per-run secret)
// and answers {status, body}.
const SEND_COMMAND = `
  const [cmd, args, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

const PAGE_READY = "return document.readyState === 'complete' && !!window.__TALLYQUILL_INTERNALS__";
// The page has finished its own start-up and left the program idle.
const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

describe("desktop start-up", () => {
  it("opens the 1280 x 800 window titled Tallyquill and the page talks to the host", async () => {
    session = await launchDesktop();
    await session.waitFor(PAGE_READY);
    expect(await session.title()).toBe("Tallyquill");
    const rect = await session.windowRect();
    expect([rect.width, rect.height]).toEqual([1280, 800]);
    // Centred on the screen.
    const [screenWidth, screenHeight] = await session.execute<[number, number]>("return [screen.width, screen.height]");
    expect(Math.abs(rect.x - (screenWidth - 1280) / 2)).toBeLessThanOrEqual(1);
    expect(Math.abs(rect.y - (screenHeight - 800) / 2)).toBeLessThanOrEqual(1);
    // No smaller than 1024 x 640.
    const shrunk = await session.setWindowRect({ width: 600, height: 400 });
    expect(shrunk.width).toBeGreaterThanOrEqual(1024);
    expect(shrunk.height).toBeGreaterThanOrEqual(640);
    expect(await session.execute("return typeof window.__TALLYQUILL_INTERNALS__.secret")).toBe("string");
    // The page logs through the bridge once it is up.
    await session.waitForStderr(/^\[frontend:\w+\] /m);
  });

  it("writes frontend_log's exact line and ends with 0 on app_quit", async () => {
    session = await launchDesktop();
    // Ending while the page still migrates its database would test the interruption, not this.
    await session.waitForStderr(READY);
    const log = await session.executeAsync<{ status: number; body: string }>(SEND_COMMAND, "frontend_log", {
      level: "info",
      message: "two\nlines ✓",
    });
    expect(log).toEqual({ status: 200, body: "null" });
    expect(session.stderr()).toContain("[frontend:info] two\nlines ✓\n");

    const missing = await session.executeAsync<{ status: number; body: string }>(SEND_COMMAND, "frontend_log", {
      message: "x",
    });
    expect(missing.status).toBe(400);
    expect(JSON.parse(missing.body)).toBe(
      "invalid args `level` for command `frontend_log`: command frontend_log missing required key level",
    );

    const unknown = await session.executeAsync<{ status: number; body: string }>(SEND_COMMAND, "App_Quit", {});
    expect(JSON.parse(unknown.body)).toBe("Command App_Quit not found");

    await session.executeAsync(SEND_COMMAND, "app_quit", {}).catch(() => undefined);
    expect(await session.exitCode()).toBe(0);
  });

  it("ends with 0 when WebDriver closes the window", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    await session.closeWindow().catch(() => undefined);
    expect(await session.exitCode()).toBe(0);
  });

  it("removes WEBVIEW2_USER_DATA_FOLDER before the webview starts", async () => {
    session = await launchDesktop({ env: { WEBVIEW2_USER_DATA_FOLDER: "/tmp/elsewhere", WEBVIEW2_RELEASE_CHANNELS: "1" } });
    await session.waitFor(PAGE_READY);
    // The web processes are started by the program after start-up; they inherit its environment.
    const children = childProcesses(session.pid());
    expect(children.length).toBeGreaterThan(0);
    for (const pid of children) {
      const environment = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      expect(environment.some((entry) => entry.startsWith("WEBVIEW2_"))).toBe(false);
    }
  });
});

describe("closing the window", () => {
  // Both wait for the page's ready line: a page still starting may be adding listeners of its own.
  it("closes at once when the page does not listen for close requests", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    session.requestUserClose();
    expect(await session.exitCode()).toBe(0);
  });

  it("lets a listening page hold the close and hands it the event", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    // The page's own dispatcher (frozen) parses each host message: counting the texts it parses
    // shows when the close request has reached the page.
    await session.execute(`
      window.__closeRequests = 0;
      const parse = JSON.parse;
      JSON.parse = function (text, ...rest) {
        if (typeof text === "string" && text.includes('"tallyquill://close-requested"')) window.__closeRequests += 1;
        return parse.call(this, text, ...rest);
      };
    `);
    const listened = await session.executeAsync<{ status: number; body: string }>(SEND_COMMAND, "plugin:event|listen", {
      event: "tallyquill://close-requested",
    });
    expect(listened.status).toBe(200);
    session.requestUserClose();
    // Once the page has a dispatcher of its own (the update listener starts one), a message is parsed
    // by the host's delivery and again by the dispatcher: what counts is that it arrived.
    expect(await session.waitFor<number>("return window.__closeRequests")).toBeGreaterThan(0);
    // Held: the window is still there and answers.
    expect(await session.execute("return 1 + 1")).toBe(2);
    await session.executeAsync(SEND_COMMAND, "plugin:window|destroy", {}).catch(() => undefined);
    expect(await session.exitCode()).toBe(0);
  });
});

describe("start-up failures", () => {
  // Runs the program directly (no driver) and answers its standard error and exit code.
  async function runDirectly(change: (env: Record<string, string | undefined>) => void) {
    const binary = process.env.TALLYQUILL_BIN;
    if (!binary) throw new Error("TALLYQUILL_BIN must name the program");
    const folder = mkdtempSync(join(tmpdir(), "tallyquill-fail-"));
    const env: Record<string, string | undefined> = {
      ...process.env,
      XDG_CONFIG_HOME: join(folder, "config"),
      XDG_CACHE_HOME: join(folder, "cache"),
      ASAN_OPTIONS: "detect_leaks=0",
    };
    change(env);
    const child = spawn(binary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const code = await new Promise<number | null>((resolve) => child.once("exit", resolve));
    rmSync(folder, { recursive: true, force: true });
    return { stderr, code };
  }

  it("stops with 101 and one line when the data folder cannot be resolved", async () => {
    const { stderr, code } = await runDirectly((env) => {
      delete env.HOME;
      delete env.XDG_CONFIG_HOME;
    });
    expect(stderr).toContain("Failed to setup app: error encountered during setup hook: unknown path\n");
    expect(code).toBe(101);
  });

  it("stops with 101 and one line when no display can be opened", async () => {
    const { stderr, code } = await runDirectly((env) => {
      delete env.DISPLAY;
      delete env.WAYLAND_DISPLAY;
    });
    expect(stderr).toContain("error while running the application: no display could be opened\n");
    expect(code).toBe(101);
  });
});

describe("who may call", () => {
  it("refuses commands without the top frame's secret and keeps subframes out", async () => {
    session = await launchDesktop();
    await session.waitFor(PAGE_READY);
    const refused = await session.executeAsync<{ status: number; body: string }>(`
      const done = arguments[0];
      const frame = document.createElement("iframe");
      document.body.appendChild(frame);
      // A subframe never gets the secret; a call from it is refused before it runs.
      frame.contentWindow.fetch("ipc://localhost/frontend_log", {
        method: "POST", headers: { "content-type": "application/json" },
        body: JSON.stringify({ level: "info", message: "from a frame" }),
      }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
    `);
    expect(refused.status).toBe(403);
    expect(JSON.parse(refused.body)).toBe("Command frontend_log not allowed by ACL");

    const wrongSecret = await session.executeAsync<{ status: number; body: string }>(`
      const done = arguments[0];
      fetch("ipc://localhost/frontend_log", {
        method: "POST", headers: { "content-type": "application/json", "x-tallyquill-secret": "guess" },
        body: JSON.stringify({ level: "info", message: "guessed" }),
      }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
    `);
    expect(wrongSecret.status).toBe(403);

    // A subframe may not even load the program's own page.
    const framed = await session.executeAsync<string>(`
      const done = arguments[0];
      const frame = document.createElement("iframe");
      frame.src = "tallyquill://localhost/index.html";
      document.body.appendChild(frame);
      setTimeout(() => {
        let state = "blocked";
        try { if (frame.contentWindow.__TALLYQUILL_INTERNALS__ || frame.contentDocument?.getElementById("root")) state = "loaded"; } catch {}
        done(state);
      }, 1500);
    `);
    expect(framed).toBe("blocked");
    expect(session.stderr()).not.toContain("from a frame");
    expect(session.stderr()).not.toContain("guessed");
  });
});

describe("the command channel's own refusals", () => {
  it("answers a body over its cap with a text the page can read", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    // Just over the cap (256 MiB + 64 KiB): refused by the channel, not by save_pdf. WebKit copies
    // such a body on the page's thread inside fetch(), and no WebDriver call is answered meanwhile
    // (tens of seconds on a busy machine). So the upload starts from a timer, after this call has
    // answered, and the page reports the answer through frontend_log, which the test reads from
    // the program's standard error without asking the page.
    await session.execute(`
      const secret = window.__TALLYQUILL_INTERNALS__.secret;
      const send = (cmd, headers, body) =>
        fetch("ipc://localhost/" + cmd, { method: "POST", headers: { ...headers, "x-tallyquill-secret": secret }, body });
      const report = (answer) =>
        send("frontend_log", { "content-type": "application/json" },
             JSON.stringify({ level: "info", message: "e2e body answer " + JSON.stringify(answer) }));
      setTimeout(() => {
        const bytes = new Uint8Array(256 * 1024 * 1024 + 128 * 1024);
        bytes.set([37, 80, 68, 70, 45]);
        send("save_pdf", { "content-type": "application/octet-stream", "x-tallyquill-name": "a", "x-tallyquill-count": "1" }, bytes)
          .then(async (r) => report({ status: r.status, body: await r.text() }), (e) => report({ status: -1, body: String(e) }));
      }, 100);
    `);
    const stderr = await session.waitForStderr(/\[frontend:info\] e2e body answer .*\n/, 150_000);
    const answer = JSON.parse(/\[frontend:info\] e2e body answer (.*)\n/.exec(stderr)?.[1] ?? "null");
    expect(answer).toEqual({ status: 413, body: JSON.stringify("the request body is too large") });
  }, 240_000);
});

describe("navigation lock-down", () => {
  it("stays on the program's page: no foreign or file navigation, no new windows", async () => {
    session = await launchDesktop();
    await session.waitFor(PAGE_READY);
    await session.execute("window.__stillHere = true");
    // A dropped file would ask for exactly this navigation.
    for (const target of ["file:///etc/hostname", "https://example.com/", "data:text/html,x", "about:blank"]) {
      await session.execute("location.href = arguments[0]", target);
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(await session.execute("return window.__stillHere === true && location.origin")).toBe(
        "tallyquill://localhost",
      );
    }
    expect(await session.execute("return window.open('tallyquill://localhost/index.html') === null")).toBe(true);
  });
});

function childProcesses(parent: number): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === parent) found.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}
