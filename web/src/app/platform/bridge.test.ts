// The page-side bridge: what `invoke` sends and how it reads answers; how host events reach `listen`.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./bridge";
import { dispatchHostMessage, listen } from "./events";
import { isDesktopShell } from "./shell";

interface Sent {
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

let sent: Sent[];
let answer: { status: number; body: string };
let posted: unknown[];

beforeEach(() => {
  sent = [];
  posted = [];
  answer = { status: 200, body: "null" };
  vi.stubGlobal("window", {
    __TALLYQUILL_INTERNALS__: { desktop: true, secret: "run-secret" },
    webkit: { messageHandlers: { tallyquill: { postMessage: (m: unknown) => posted.push(m) } } },
  });
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: { headers: Record<string, string>; body: string | Uint8Array }) => {
      sent.push({ url, headers: init.headers, body: init.body });
      return new Response(answer.body, { status: answer.status });
    }),
  );
});
afterEach(() => vi.unstubAllGlobals());

describe("invoke", () => {
  it("posts JSON arguments with the run's secret to the command's address", async () => {
    answer = { status: 200, body: '{"printers":[],"default":null}' };
    await expect(invoke("list_printers")).resolves.toEqual({ printers: [], default: null });
    await invoke("plugin:sql|execute", { db: "sqlite:tallyquill.db", values: [1, "a"] });
    expect(sent[1]).toEqual({
      url: "ipc://localhost/plugin%3Asql%7Cexecute",
      headers: { "content-type": "application/json", "x-tallyquill-secret": "run-secret" },
      body: '{"db":"sqlite:tallyquill.db","values":[1,"a"]}',
    });
  });

  it("sends bytes as they are, with the caller's headers", async () => {
    const bytes = new Uint8Array([37, 80, 68, 70, 0, 255]);
    await invoke("save_pdf", bytes, { headers: { "x-file-name": "a.pdf" } });
    expect(sent[0]?.body).toBe(bytes);
    expect(sent[0]?.headers).toEqual({
      "x-file-name": "a.pdf",
      "content-type": "application/octet-stream",
      "x-tallyquill-secret": "run-secret",
    });
  });

  it("rejects with the host's exact value", async () => {
    answer = { status: 400, body: '"SqlRefused"' };
    await expect(invoke("plugin:sql|execute", {})).rejects.toBe("SqlRefused");
    answer = { status: 400, body: '"PrintFailed: paper jam"' };
    await expect(invoke("print_native", {})).rejects.toBe("PrintFailed: paper jam");
  });

  it("refuses outside the desktop shell without calling anything", async () => {
    vi.stubGlobal("window", {});
    expect(isDesktopShell()).toBe(false);
    await expect(invoke("app_quit")).rejects.toThrow("the desktop host is not available");
    expect(sent).toEqual([]);
  });
});

describe("listen", () => {
  it("routes host messages by event, says ready after the first handler, and stops on unlisten", async () => {
    answer = { status: 200, body: "7" };
    const got: unknown[] = [];
    const unlisten = await listen<{ phase: string }>("updates://changed", (e) => got.push(e.payload));
    expect(posted).toEqual(["ready"]);
    expect(sent[0]?.body).toBe('{"event":"updates://changed"}');

    dispatchHostMessage('{"event":"updates://changed","payload":{"phase":"checking"}}');
    dispatchHostMessage('{"event":"other","payload":1}');
    dispatchHostMessage("not json");
    dispatchHostMessage('{"payload":2}');
    expect(got).toEqual([{ phase: "checking" }]);

    unlisten();
    dispatchHostMessage('{"event":"updates://changed","payload":{"phase":"idle"}}');
    expect(got).toHaveLength(1);
    expect(sent[1]?.body).toBe('{"event":"updates://changed","eventId":7}');
  });
});
