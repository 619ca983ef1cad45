// The real program when things go wrong around it: its web process dies, a statement never ends, the
// print server never answers, a second copy starts on the same data. And the data it keeps stays
// the user's alone.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, statSync } from "node:fs";
import { createServer, type Server, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { migrations } from "../../../src/app/data/migrations/schema";
import { launchDesktop, removeDataFolder, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

// Sends one command as the page's bridge does, without waiting for its answer.
const SEND_AND_FORGET = `
  const [cmd, args] = arguments;
  window.__unanswered = fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then((r) => r.status, (e) => String(e));
`;

// Times one frontend_log round trip in the page, in milliseconds.
const TIME_FRONTEND_LOG = `
  const done = arguments[0];
  const start = performance.now();
  fetch("ipc://localhost/frontend_log", {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify({ level: "info", message: "still answering" }),
  }).then((r) => done({ status: r.status, ms: performance.now() - start }), (e) => done({ status: -1, ms: String(e) }));
`;

const readyLines = (session: DesktopSession) => session.stderr().match(new RegExp(READY.source, "g"))?.length ?? 0;

async function until<T>(what: string, probe: () => T | undefined | false, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Child processes of `parent` whose command line contains `name`. */
function children(parent: number, name: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === parent && readFileSync(`/proc/${entry}/cmdline`, "utf8").includes(name)) found.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

/** CPU time (clock ticks) the program's database thread has used so far, or 0 before it exists. */
function databaseThreadTicks(pid: number): number {
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      if (readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim() !== "tq-sql") continue;
      const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      return Number(fields[11]) + Number(fields[12]);
    } catch {
      // the thread ended meanwhile
    }
  }
  return 0;
}

describe("one running program", () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
  });
  afterAll(async () => {
    await session?.dispose();
  });

  it("keeps its data folder and its webview storage to the user alone", () => {
    for (const base of ["config", "cache"]) {
      const mode = statSync(join(session.folder, base, "com.tallyquill.app")).mode & 0o777;
      expect(mode.toString(8), base).toBe("700");
    }
  });

  // Last in this group: WebKitWebDriver ends its session with the page's web process.
  it("reloads the page when its web process ends, and logs it", async () => {
    const [web] = children(session.pid(), "WebKitWebProcess");
    expect(web).toBeDefined();
    process.kill(web!, "SIGKILL");
    await session.waitForStderr(/\[window\] web process ended: crashed; reloading\n/);
    await until("the page's second ready line", () => readyLines(session) >= 2);
    expect(session.stderr()).not.toContain("startup failed");
  });
});

describe("a statement that runs for ever", () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
  });
  afterAll(async () => {
    await session?.dispose();
  });

  it("does not hold the program when the window closes: it ends at once with 0", async () => {
    await session.execute(SEND_AND_FORGET, "plugin:sql|select", {
      db: "sqlite:tallyquill.db",
      query: "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) AS n FROM r",
      values: [],
    });
    // The statement runs once the database thread keeps burning time.
    const pid = session.pid();
    const started = await until("the database thread", () => databaseThreadTicks(pid) || undefined);
    await until("the runaway statement to run", () => databaseThreadTicks(pid) >= started + 20);
    // Timed from the close request's delivery (starting the helper that sends it takes a while).
    session.requestUserClose();
    const closed = Date.now();
    expect(await session.exitCode(10_000)).toBe(0);
    expect(Date.now() - closed).toBeLessThan(2_000);
  });
});

describe("a print server that accepts and never answers", () => {
  let silent: Server;
  const held: Socket[] = [];
  let session: DesktopSession;
  let connected: () => boolean;

  beforeAll(async () => {
    silent = createServer((socket) => held.push(socket));
    await new Promise<void>((resolve) => silent.listen(0, "127.0.0.1", resolve));
    const address = silent.address();
    const port = typeof address === "object" && address !== null ? address.port : 0;
    connected = () => held.length > 0;
    session = await launchDesktop({ env: { CUPS_SERVER: `127.0.0.1:${port}` } });
    await session.waitForStderr(READY);
  });
  afterAll(async () => {
    await session?.dispose();
    for (const socket of held) socket.destroy();
    silent?.close();
  });

  it("keeps the window answering while the printer list waits", async () => {
    await session.execute(SEND_AND_FORGET, "list_printers", {});
    await until("the program to reach the print server", connected);
    const timed = await session.executeAsync<{ status: number; ms: number }>(TIME_FRONTEND_LOG);
    expect(timed.status).toBe(200);
    // A window held by the list would answer only when the print server's 30 s limit let it go; a
    // busy two-core machine can take over a second for an answer that was never held.
    expect(timed.ms).toBeLessThan(10_000);
    expect(session.stderr()).toContain("[frontend:info] still answering\n");
  });
});

describe("two copies started at once on one data folder", () => {
  const shared = mkdtempSync(join(tmpdir(), "tallyquill-shared-"));
  const sessions: DesktopSession[] = [];
  afterAll(async () => {
    await Promise.all(sessions.map((session) => session.dispose()));
    await removeDataFolder(shared);
  });

  it("both reach ready on a database migrated once", async () => {
    const launched = await Promise.allSettled([launchDesktop({ sharedData: shared }), launchDesktop({ sharedData: shared })]);
    for (const result of launched) if (result.status === "fulfilled") sessions.push(result.value);
    expect(sessions).toHaveLength(2);
    const [first, second] = await Promise.all(sessions.map((session) => session.waitForStderr(READY, 40_000)));
    for (const stderr of [first, second]) expect(stderr).not.toContain("startup failed");
    const database = join(shared, "config", "com.tallyquill.app", "tallyquill.db");
    const versions = execFileSync("sqlite3", [database, "SELECT group_concat(version) FROM schema_migrations"], {
      encoding: "utf8",
    });
    expect(versions.trim()).toBe(migrations.map((migration) => migration.version).join(","));
  });
});
