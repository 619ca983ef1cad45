// The page-side wrappers send what the host's plugins read: command names, argument shapes, the raw
// body and headers of writeFile, and they turn the answers into the page's types.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { open, save } from "./dialog";
import { BaseDirectory, decodeBase64, readFile, stat, writeFile } from "./fs";
import { appDataDir } from "./path";
import { SqlDatabase } from "./sql";
import { CLOSE_REQUESTED_EVENT, onCloseRequested } from "./window";

interface Sent {
  cmd: string;
  headers: Record<string, string>;
  body: unknown;
}

let sent: Sent[] = [];
let answers: unknown[] = [];

beforeEach(() => {
  sent = [];
  answers = [];
  vi.stubGlobal("window", { __TALLYQUILL_INTERNALS__: { desktop: true, secret: "run-secret" } });
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: { headers: Record<string, string>; body: string | Uint8Array }) => {
      const cmd = decodeURIComponent(url.slice("ipc://localhost/".length));
      sent.push({
        cmd,
        headers: init.headers,
        body: typeof init.body === "string" ? JSON.parse(init.body) : init.body,
      });
      const answer = answers.length > 0 ? answers.shift() : null;
      // The host sends a file's bytes as they are.
      if (answer instanceof Uint8Array) return new Response(answer as Uint8Array<ArrayBuffer>, { status: 200, headers: { "content-type": "application/octet-stream" } });
      return new Response(JSON.stringify(answer), { status: 200 });
    }),
  );
});
afterEach(() => vi.unstubAllGlobals());

describe("sql", () => {
  it("loads once and sends the key with every statement; close sends no db", async () => {
    answers = ["sqlite:tallyquill.db", [3, 7], [[1, 8], [0, 8]], [{ n: 1 }], true];
    const db = await SqlDatabase.load("sqlite:tallyquill.db");
    expect(await db.execute("INSERT INTO t VALUES (?)", ["x"])).toEqual({ rowsAffected: 3, lastInsertId: 7 });
    const many = [
      { query: "INSERT INTO t VALUES (?)", values: ["y"] },
      { query: "CREATE INDEX t_x ON t (x)", values: [] },
    ];
    expect(await db.executeMany(many)).toEqual([
      { rowsAffected: 1, lastInsertId: 8 },
      { rowsAffected: 0, lastInsertId: 8 },
    ]);
    expect(await db.select("SELECT 1 AS n")).toEqual([{ n: 1 }]);
    await db.close();
    expect(sent.map((s) => [s.cmd, s.body])).toEqual([
      ["plugin:sql|load", { db: "sqlite:tallyquill.db" }],
      ["plugin:sql|execute", { db: "sqlite:tallyquill.db", query: "INSERT INTO t VALUES (?)", values: ["x"] }],
      ["plugin:sql|execute_many", { db: "sqlite:tallyquill.db", statements: many }],
      ["plugin:sql|select", { db: "sqlite:tallyquill.db", query: "SELECT 1 AS n", values: [] }],
      ["plugin:sql|close", {}],
    ]);
  });
});

describe("fs", () => {
  it("writes the bytes as the raw body with the path and options in headers", async () => {
    const bytes = new Uint8Array([0, 255, 10]);
    await writeFile("assets/a b%.png", bytes, { baseDir: BaseDirectory.AppData });
    const [request] = sent;
    expect(request?.cmd).toBe("plugin:fs|write_file");
    expect(request?.body).toBe(bytes);
    expect(request?.headers["content-type"]).toBe("application/octet-stream");
    expect(request?.headers.path).toBe("assets%2Fa%20b%25.png");
    expect(JSON.parse(request?.headers.options ?? "")).toEqual({ baseDir: "AppData" });
    expect(request?.headers["x-tallyquill-secret"]).toBe("run-secret");
  });

  it("reads bytes as the host sends them, and decodes stat times", async () => {
    answers = [new Uint8Array([0, 255, 10]), { isFile: true, isDirectory: false, isSymlink: false, size: 3, mtime: 1000, atime: null, birthtime: null, readonly: false }];
    expect(Array.from(await readFile("assets/a.png", { baseDir: BaseDirectory.AppData }))).toEqual([0, 255, 10]);
    const info = await stat("/home/u/payees.xlsx");
    expect(info.mtime).toEqual(new Date(1000));
    expect(info.atime).toBeNull();
    expect(sent.map((s) => [s.cmd, s.body])).toEqual([
      ["plugin:fs|read_file", { path: "assets/a.png", options: { baseDir: "AppData" } }],
      ["plugin:fs|stat", { path: "/home/u/payees.xlsx", options: {} }],
    ]);
  });

  it("decodes Base64 with the engine's own decoder where there is one", async () => {
    expect(Array.from(decodeBase64("AP8K"))).toEqual([0, 255, 10]);
    const native = vi.fn((text: string) => new Uint8Array(Buffer.from(text, "base64")));
    Object.defineProperty(Uint8Array, "fromBase64", { value: native, configurable: true });
    try {
      expect(Array.from(decodeBase64("AP8K"))).toEqual([0, 255, 10]);
      expect(native).toHaveBeenCalledWith("AP8K");
    } finally {
      delete (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64;
    }
  });
});

describe("dialog and path", () => {
  it("sends the options object and passes the answers on", async () => {
    answers = [["/a.jpg", "/b.PNG"], null, "/home/u/.config/com.tallyquill.app"];
    const filters = [{ name: "Images", extensions: ["jpg", "png"] }];
    expect(await open({ multiple: true, filters })).toEqual(["/a.jpg", "/b.PNG"]);
    expect(await save({ defaultPath: "x.pdf" })).toBeNull();
    expect(await appDataDir()).toBe("/home/u/.config/com.tallyquill.app");
    expect(sent.map((s) => [s.cmd, s.body])).toEqual([
      ["plugin:dialog|open", { options: { multiple: true, filters } }],
      ["plugin:dialog|save", { options: { defaultPath: "x.pdf" } }],
      ["plugin:path|resolve_directory", { directory: "AppData" }],
    ]);
  });
});

describe("window close request", () => {
  it("closes unless the handler prevents it", async () => {
    answers = [1];
    let prevent = true;
    await onCloseRequested((event) => {
      if (prevent) event.preventDefault();
    });
    const dispatch = (window as unknown as { __TALLYQUILL_EVENTS__: { dispatch(m: string): void } }).__TALLYQUILL_EVENTS__;
    const message = JSON.stringify({ event: CLOSE_REQUESTED_EVENT, payload: null });

    dispatch.dispatch(message);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    prevent = false;
    dispatch.dispatch(message);
    await vi.waitFor(() => expect(sent.map((s) => s.cmd)).toEqual(["plugin:event|listen", "plugin:window|destroy"]));
  });
});
