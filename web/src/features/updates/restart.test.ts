// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerPendingEdit } from "@/app/data/pendingEdits";
import { installUpdateAndRestart, type InstallDeps } from "./installUpdate";
import { blurActiveElement, flushPendingEdits, PENDING_EDIT_FLUSH_MS } from "./flushPendingEdits";
import { startUpdateListener } from "./startUpdateListener";
import { idleUpdateStatus, type UpdateStatus } from "./status";
import { createUpdateClient, DESKTOP_ONLY, UPDATES_EVENT, type UpdateClient } from "./updateClient";
import { createUpdateStore } from "./updateStore";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const ready: UpdateStatus = { ...idleUpdateStatus, phase: "ready", version: "0.3.0" };
const downloading: UpdateStatus = { ...idleUpdateStatus, phase: "downloading", version: "0.3.0", progress: 0.5 };

describe("updateClient", () => {
  it("asks the host and normalises its answers and events", async () => {
    const invoke = vi.fn(async (command: string) => (command === "update_status" ? { phase: "ready", version: "0.3.0", install: "auto" } : { phase: "checking" }));
    let handler: (payload: unknown) => void = () => {};
    const listen = vi.fn(async (_event: string, h: (payload: unknown) => void) => {
      handler = h;
      return () => {};
    });
    const client = createUpdateClient({ isDesktopShell: () => true, invoke, listen });
    expect(await client.status()).toEqual(ready);
    expect((await client.check()).phase).toBe("checking");
    const seen: UpdateStatus[] = [];
    await client.onChanged((status) => seen.push(status));
    handler({ phase: "downloading", version: "0.3.0", progress: 7, install: "auto" });
    expect(listen.mock.calls[0]?.[0]).toBe(UPDATES_EVENT);
    expect(seen).toEqual([{ ...downloading, progress: 1 }]);
  });

  it("passes the host's refusal of the install on as its text", async () => {
    const client = createUpdateClient({ isDesktopShell: () => true, invoke: () => Promise.reject("no installer downloaded"), listen: vi.fn() });
    await expect(client.install()).rejects.toThrow("no installer downloaded");
  });

  it("asks nothing outside the desktop shell", async () => {
    const invoke = vi.fn();
    const listen = vi.fn();
    const client = createUpdateClient({ isDesktopShell: () => false, invoke, listen });
    expect(await client.status()).toEqual(idleUpdateStatus);
    expect(await client.check()).toEqual(idleUpdateStatus);
    await expect(client.install()).rejects.toThrow(DESKTOP_ONLY);
    (await client.onChanged(() => {}))();
    expect(invoke).not.toHaveBeenCalled();
    expect(listen).not.toHaveBeenCalled();
  });
});

describe("startUpdateListener", () => {
  let stop: (() => void) | null = null;
  afterEach(() => {
    stop?.();
    stop = null;
    vi.restoreAllMocks();
  });

  function fakeClient() {
    const answer = deferred<UpdateStatus>();
    const subscribed = deferred<() => void>();
    let push: (status: UpdateStatus) => void = () => {};
    const client: UpdateClient = {
      status: vi.fn(() => answer.promise),
      check: vi.fn(),
      install: vi.fn(),
      onChanged: vi.fn((listener) => {
        push = listener;
        return subscribed.promise;
      }),
    };
    return { client, answer, subscribed, push: (status: UpdateStatus) => push(status) };
  }

  it("keeps an event that arrived before the status answer", async () => {
    const fake = fakeClient();
    const store = createUpdateStore(fake.client);
    stop = startUpdateListener(fake.client, store);
    fake.push(downloading);
    fake.answer.resolve(idleUpdateStatus);
    await fake.answer.promise;
    await Promise.resolve();
    expect(store.getState().status).toEqual(downloading);
  });

  it("applies the answer when no event came first, and later events over it", async () => {
    const fake = fakeClient();
    const store = createUpdateStore(fake.client);
    stop = startUpdateListener(fake.client, store);
    fake.answer.resolve(ready);
    await fake.answer.promise;
    await Promise.resolve();
    expect(store.getState().status).toEqual(ready);
    fake.push(downloading);
    expect(store.getState().status).toEqual(downloading);
  });

  it("runs once, and its stop ends a subscription that is still being set up", async () => {
    const fake = fakeClient();
    const store = createUpdateStore(fake.client);
    stop = startUpdateListener(fake.client, store);
    expect(startUpdateListener(fake.client, store)).toBe(stop);
    stop();
    const unsubscribe = vi.fn();
    fake.subscribed.resolve(unsubscribe);
    await fake.subscribed.promise;
    await Promise.resolve();
    expect(unsubscribe).toHaveBeenCalledOnce();
    // Stopped: the next start is a new listener.
    const again = startUpdateListener(fake.client, store);
    expect(again).not.toBe(stop);
    stop = again;
  });

  it("warns when it can neither listen nor ask", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const fake = fakeClient();
    stop = startUpdateListener(fake.client, createUpdateStore(fake.client));
    fake.subscribed.reject(new Error("no event plugin"));
    fake.answer.reject(new Error("no host"));
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(2));
    expect(warn.mock.calls.map((call) => call[0]).sort()).toEqual(["updates: could not listen for changes", "updates: could not read the status"]);
  });
});

describe("retry", () => {
  it("replaces the status with the check's answer, and keeps it when the check fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const check = vi.fn().mockResolvedValueOnce(ready).mockRejectedValueOnce(new Error("busy"));
    const store = createUpdateStore({ check });
    await store.getState().retry();
    expect(store.getState().status).toEqual(ready);
    await store.getState().retry();
    expect(store.getState().status).toEqual(ready);
    expect(warn).toHaveBeenCalledWith("updates: the check could not start", expect.any(Error));
    warn.mockRestore();
  });
});

describe("flushPendingEdits", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("runs what the editing screens registered, and only while they are registered", async () => {
    const flush = vi.fn(async () => {});
    const remove = registerPendingEdit(flush);
    await flushPendingEdits();
    expect(flush).toHaveBeenCalledOnce();
    remove();
    await flushPendingEdits();
    expect(flush).toHaveBeenCalledOnce();
  });

  it("gives up on a flush that never settles after the limit", async () => {
    let done = false;
    const quick = vi.fn(async () => {});
    void flushPendingEdits(PENDING_EDIT_FLUSH_MS, [() => new Promise(() => {}), quick]).then(() => (done = true));
    expect(quick).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(5999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("ends as soon as every flush has settled, a throwing or failing one logged as done", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let done = false;
    void flushPendingEdits(PENDING_EDIT_FLUSH_MS, [
      () => {
        throw new Error("thrown");
      },
      () => Promise.reject(new Error("rejected")),
      () => "not a promise",
    ]).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
    expect(warn).toHaveBeenCalledTimes(2);
  });
});

describe("blurActiveElement", () => {
  it("takes the focus from a field, and leaves the body alone", () => {
    const input = document.createElement("input");
    const committed = vi.fn();
    input.addEventListener("blur", committed);
    document.body.append(input);
    input.focus();
    blurActiveElement();
    expect(committed).toHaveBeenCalledOnce();
    expect(document.activeElement).toBe(document.body);
    expect(() => blurActiveElement()).not.toThrow();
    input.remove();
  });
});

describe("installUpdateAndRestart", () => {
  afterEach(() => vi.restoreAllMocks());

  function deps(over: Partial<InstallDeps> = {}) {
    const order: string[] = [];
    const store = createUpdateStore({ check: vi.fn() });
    const all: InstallDeps = {
      printing: () => false,
      store,
      blur: vi.fn(() => void order.push("blur")),
      flush: vi.fn(async () => void order.push("flush")),
      closeDatabase: vi.fn(async () => void order.push("close")),
      install: vi.fn(async () => void order.push("install")),
      reload: vi.fn(() => void order.push("reload")),
      ...over,
    };
    return { all, order, store };
  }

  it("does nothing while a print document is shown", async () => {
    const { all, order, store } = deps({ printing: () => true });
    expect(await installUpdateAndRestart(all)).toBe("printing");
    expect(order).toEqual([]);
    expect(store.getState().restarting).toBe(false);
  });

  it("commits the field, saves pending edits, closes the database, then installs; a second press starts nothing", async () => {
    const { all, order, store } = deps();
    const first = installUpdateAndRestart(all);
    expect(store.getState().restarting).toBe(true);
    const second = installUpdateAndRestart(all);
    expect(await Promise.all([first, second])).toEqual(["started", "started"]);
    expect(order).toEqual(["blur", "flush", "close", "install"]);
  });

  it.each([
    ["the database closed", undefined, ["blur", "flush", "close", "reload"]],
    // The host closes it before its backup all the same: the page must not run on without it.
    ["the page's own close failed", () => Promise.reject(new Error("busy")), ["blur", "flush", "reload"]],
  ])("reloads after a failed install, %s, and clears restarting", async (_label, closeDatabase, expected) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { all, order, store } = deps({ install: () => Promise.reject(new Error("installer missing")), ...(closeDatabase ? { closeDatabase } : {}) });
    expect(await installUpdateAndRestart(all)).toBe("failed");
    expect(order).toEqual(expected);
    expect(store.getState().restarting).toBe(false);
    expect(warn).toHaveBeenCalledWith("updates: the installer could not start", expect.any(Error));
  });
});
