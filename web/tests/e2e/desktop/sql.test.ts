// The page's database in the real desktop program: the SQL plugin behind its guard, reached over the
// command channel exactly as the page's bridge reaches it; and the access policy and file scope that
// stand in front of every plugin.
//
// The page shares the one connection and the data folder: every test waits for the page's ready
// line (its migrations are done) and uses table and file names the program never uses.

import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const DATABASE_URL = "sqlite:tallyquill.db";
const LIST_REFUSED = "SqlRefused: execute_many takes at most 1000 statements in at most 1 MiB";
const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

// Runs a list of commands in order inside the page and answers each one's {ok, value}.
const RUN_COMMANDS = `
  const [commands, done] = arguments;
  (async () => {
    const out = [];
    for (const [cmd, args, headers] of commands) {
      // A third element sends the args text as a raw body with those headers (fs|write_file).
      const raw = headers !== undefined;
      const r = await fetch("ipc://localhost/" + encodeURIComponent(cmd), {
        method: "POST",
        headers: {
          ...(headers ?? {}),
          "content-type": raw ? "application/octet-stream" : "application/json",
          "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret,
        },
        body: raw ? new TextEncoder().encode(args) : JSON.stringify(args),
      });
      if (r.headers.get("content-type") === "application/octet-stream") {
        out.push({ ok: r.ok, bytes: new TextDecoder().decode(await r.arrayBuffer()) });
        continue;
      }
      const text = await r.text();
      out.push({ ok: r.ok, value: text === "" ? null : JSON.parse(text) });
    }
    return out;
  })().then(done, (e) => done([{ ok: false, value: "page error: " + String(e) }]));
`;

// A file read comes back as its bytes (read here as text), every other answer as JSON.
type Answer = { ok: boolean; value?: unknown; bytes?: string };

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

describe("the page's database in the desktop program", () => {
  it("loads, creates, inserts, selects, and is refused an ATTACH", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    const db = DATABASE_URL;
    const answers = await session.executeAsync<Answer[]>(RUN_COMMANDS, [
      ["plugin:sql|load", { db }],
      ["plugin:sql|execute", { db, query: "CREATE TABLE e2e_probe (id TEXT PRIMARY KEY, name TEXT, amount REAL)", values: [] }],
      ["plugin:sql|execute", { db, query: "INSERT INTO e2e_probe VALUES (?, ?, ?), (?, ?, ?)", values: ["a", "شركة النور", 1250.5, "b", "Office Supplies", null] }],
      ["plugin:sql|select", { db, query: "SELECT id, name, amount FROM e2e_probe ORDER BY id", values: [] }],
      ["plugin:sql|execute", { db, query: "ATTACH DATABASE '/tmp/other.db' AS other", values: [] }],
      ["plugin:sql|load", { db: "sqlite:other.db" }],
      ["plugin:sql|execute", { db, query: "CREATE TABLE e2e_other (x); DROP TABLE e2e_probe", values: [] }],
      ["plugin:sql|select", { db, query: "SELECT count(*) AS n FROM e2e_probe", values: [] }],
      // Many statements in one call, each held to the same rules: one forbidden word refuses them all.
      ["plugin:sql|execute_many", { db, statements: [{ query: "DELETE FROM e2e_probe WHERE id = ?", values: ["b"] }, { query: "VACUUM", values: [] }] }],
      [
        "plugin:sql|execute_many",
        {
          db,
          statements: [
            { query: "UPDATE e2e_probe SET amount = ? WHERE id = ?", values: [99, "a"] },
            { query: "DELETE FROM e2e_probe WHERE id = ?", values: ["b"] },
          ],
        },
      ],
      ["plugin:sql|select", { db, query: "SELECT id, amount FROM e2e_probe", values: [] }],
      // The journal mode stays the program's: had this run, every write after it would be refused
      // as if the database file had been deleted.
      ["plugin:sql|execute", { db, query: "PRAGMA journal_mode=DELETE", values: [] }],
      ["plugin:sql|execute", { db, query: "UPDATE e2e_probe SET amount = ? WHERE id = ?", values: [100, "a"] }],
      // A list past its caps is refused whole, before any of it runs.
      [
        "plugin:sql|execute_many",
        { db, statements: Array.from({ length: 1001 }, (_, i) => ({ query: "UPDATE e2e_probe SET amount = ?", values: [i] })) },
      ],
      ["plugin:sql|select", { db, query: "SELECT id, amount FROM e2e_probe", values: [] }],
      ["plugin:sql|execute", { db, query: "DROP TABLE e2e_probe", values: [] }],
      // Last: it closes the page's connection too.
      ["plugin:sql|close", {}],
    ]);
    // An execute answers [rows affected, last insert id]; the connection is the page's too, and the
    // page stores its own settings while it starts, so only the test's insert has a known id.
    expect(answers).toEqual([
      { ok: true, value: DATABASE_URL },
      { ok: true, value: [0, expect.any(Number)] },
      { ok: true, value: [2, 2] },
      {
        ok: true,
        value: [
          { id: "a", name: "شركة النور", amount: 1250.5 },
          { id: "b", name: "Office Supplies", amount: null },
        ],
      },
      { ok: false, value: "SqlRefused" },
      { ok: false, value: "SqlRefused" },
      { ok: false, value: "only one statement per call is allowed" },
      { ok: true, value: [{ n: 2 }] },
      { ok: false, value: "SqlRefused" },
      { ok: true, value: [[1, expect.any(Number)], [1, expect.any(Number)]] },
      { ok: true, value: [{ id: "a", amount: 99 }] },
      { ok: false, value: "SqlRefused" },
      { ok: true, value: [1, expect.any(Number)] },
      { ok: false, value: LIST_REFUSED },
      { ok: true, value: [{ id: "a", amount: 100 }] },
      { ok: true, value: [0, expect.any(Number)] },
      { ok: true, value: true },
    ]);
    // The database lies in the data folder ($XDG_CONFIG_HOME/com.tallyquill.app), in WAL mode.
    const folder = join(session.folder, "config", "com.tallyquill.app");
    expect(existsSync(join(folder, "tallyquill.db"))).toBe(true);
    expect(existsSync(join(folder, "other.db"))).toBe(false);

    // A list body past its cap is cut off where it is read (413), before it is held whole or
    // parsed, and the next command is answered as usual.
    const oversized = await session.executeAsync<{ status: number; value: unknown }>(
      `const [db, bytes, done] = arguments;
       const statements = [{ query: "SELECT '" + "x".repeat(bytes) + "'", values: [] }];
       fetch("ipc://localhost/" + encodeURIComponent("plugin:sql|execute_many"), {
         method: "POST",
         headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
         body: JSON.stringify({ db, statements }),
       }).then(async (r) => done({ status: r.status, value: JSON.parse(await r.text()) }), (e) => done({ status: 0, value: String(e) }));`,
      DATABASE_URL,
      2 * 1024 * 1024,
    );
    expect(oversized).toEqual({ status: 413, value: LIST_REFUSED });
    expect(
      await session.executeAsync<Answer[]>(RUN_COMMANDS, [
        ["plugin:sql|load", { db }],
        ["plugin:sql|select", { db, query: "SELECT 1 AS n", values: [] }],
      ]),
    ).toEqual([
      { ok: true, value: DATABASE_URL },
      { ok: true, value: [{ n: 1 }] },
    ]);
  });

  it("admits the policy's commands only and keeps files inside the scope", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    const appData = { baseDir: "AppData" };
    const answers = await session.executeAsync<Answer[]>(RUN_COMMANDS, [
      ["plugin:dialog|ask", { message: "?" }],
      ["plugin:updater|check", {}],
      ["plugin:path|resolve_directory", { directory: "AppData" }],
      ["plugin:fs|mkdir", { path: "e2e-probe", options: { ...appData, recursive: true } }],
      ["plugin:fs|write_file", "cheque scan", { path: encodeURIComponent("e2e-probe/scan.jpg"), options: JSON.stringify(appData) }],
      ["plugin:fs|read_file", { path: "e2e-probe/scan.jpg", options: appData }],
      ["plugin:fs|read_file", { path: "../../stderr.txt", options: appData }],
    ]);
    const folder = join(session.folder, "config", "com.tallyquill.app");
    expect(answers).toEqual([
      { ok: false, value: "Command plugin:dialog|ask not allowed by ACL" },
      { ok: false, value: "Command plugin:updater|check not allowed by ACL" },
      { ok: true, value: folder },
      { ok: true, value: null },
      { ok: true, value: null },
      { ok: true, bytes: "cheque scan" },
      { ok: false, value: `forbidden path: ${folder}/../../stderr.txt` },
    ]);
  });

  it("reads a file picked in an open dialog, and only that file", async () => {
    const documents = mkdtempSync(join(tmpdir(), "tallyquill-documents-"));
    try {
      const picked = join(documents, "payees.xlsx");
      const neighbour = join(documents, "salaries.xlsx");
      writeFileSync(picked, "PK sheet");
      writeFileSync(neighbour, "PK other");
      const answers = join(documents, "open-dialog.txt");
      writeFileSync(answers, `${picked}\n`);
      session = await launchDesktop({ env: { TALLYQUILL_TEST_OPEN_DIALOG: answers } });
      await session.waitForStderr(READY);
      const replies = await session.executeAsync<Answer[]>(RUN_COMMANDS, [
        ["plugin:fs|read_file", { path: picked }],
        ["plugin:dialog|open", { options: { filters: [{ name: "Spreadsheets", extensions: ["xlsx"] }] } }],
        ["plugin:fs|stat", { path: picked }],
        ["plugin:fs|read_file", { path: picked }],
        ["plugin:fs|read_file", { path: neighbour }],
      ]);
      expect(replies[0]).toEqual({ ok: false, value: `forbidden path: ${picked}` });
      expect(replies[1]).toEqual({ ok: true, value: picked });
      expect((replies[2]?.value as { size: number }).size).toBe(8);
      expect(replies[3]).toEqual({ ok: true, bytes: "PK sheet" });
      expect(replies[4]).toEqual({ ok: false, value: `forbidden path: ${neighbour}` });
    } finally {
      rmSync(documents, { recursive: true, force: true });
    }
  });
});
