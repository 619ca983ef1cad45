// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { watchPage } from "./pageWatch";

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

/** Animation frames run only when the test says so. */
function manualFrames() {
  const queued = new Map<number, FrameRequestCallback>();
  let next = 0;
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => (queued.set(++next, callback), next));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => void queued.delete(id));
  return {
    run() {
      const callbacks = [...queued.values()];
      queued.clear();
      for (const callback of callbacks) callback(0);
    },
    get pending() {
      return queued.size;
    },
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("watchPage", () => {
  it("runs every watcher once per frame however many mutations arrive, through one observer", async () => {
    const frames = manualFrames();
    const observe = vi.spyOn(MutationObserver.prototype, "observe");
    const a = vi.fn();
    const b = vi.fn();
    const stopA = watchPage(a);
    const stopB = watchPage(b);
    expect(observe).toHaveBeenCalledTimes(1);

    for (let i = 0; i < 50; i += 1) document.body.append(document.createElement("div"));
    document.body.firstElementChild!.setAttribute("role", "dialog");
    await settle();
    expect(frames.pending).toBe(1);
    frames.run();
    expect([a.mock.calls.length, b.mock.calls.length]).toEqual([1, 1]);

    // Attributes nobody looks at cost nothing.
    document.body.firstElementChild!.setAttribute("data-other", "x");
    await settle();
    expect(frames.pending).toBe(0);

    stopA();
    document.body.append(document.createElement("p"));
    await settle();
    frames.run();
    expect([a.mock.calls.length, b.mock.calls.length]).toEqual([1, 2]);
    stopB();
    document.body.append(document.createElement("p"));
    await settle();
    expect(frames.pending).toBe(0);
  });
});
