// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NoticeBanner } from "./NoticeBanner";
import { ToastProvider, useToast, type ToastApi } from "./Toast";

afterEach(cleanup);

/** Mounts a provider and hands back its toast functions. */
function provider(): ToastApi {
  let api!: ToastApi;
  function Grab() {
    api = useToast();
    return null;
  }
  render(
    <ToastProvider closeLabel="Close">
      <Grab />
    </ToastProvider>,
  );
  return api;
}

/** The toasts on screen; one that is animating out no longer counts. */
const toastIds = () => Array.from(document.querySelectorAll("[data-toast]:not([data-leaving])"), (element) => element.getAttribute("data-toast"));

describe("toasts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  /** Lets timers run and exit animations finish. */
  const pass = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  it("numbers toasts per provider and dismisses by id", () => {
    const first = provider();
    let ids: string[] = [];
    act(() => {
      ids = [first.show({ title: "a", durationMs: 0 }), first.show({ title: "b", durationMs: 0 })];
    });
    expect(ids).toEqual(["toast-1", "toast-2"]);
    cleanup();
    const second = provider();
    act(() => {
      ids = [second.show({ title: "c", durationMs: 0 })];
    });
    expect(ids).toEqual(["toast-1"]);
    act(() => second.dismiss("toast-1"));
    pass(1000);
    expect(toastIds()).toEqual([]);
  });

  it("closes a default toast after 4 s, keeps a 0 ms one, and a danger toast is an alert", () => {
    const api = provider();
    act(() => {
      api.show({ title: "Saved", tone: "success" });
      api.show({ title: "Printer offline", tone: "danger", durationMs: 0 });
    });
    expect(screen.getByRole("alert").textContent).toContain("Printer offline");
    expect(screen.getByRole("status").textContent).toContain("Saved");
    pass(3999);
    expect(toastIds()).toEqual(["toast-1", "toast-2"]);
    pass(1000);
    expect(toastIds()).toEqual(["toast-2"]);
    pass(60_000);
    expect(toastIds()).toEqual(["toast-2"]);
  });

  it("waits while the pointer rests on a toast, and starts the full time again when it leaves", () => {
    const api = provider();
    act(() => {
      api.show({ title: "Exported" });
    });
    const toast = document.querySelector('[data-toast="toast-1"]')!;
    pass(3000);
    fireEvent.pointerEnter(toast);
    expect(document.querySelector("[data-toast-bar]")?.classList.contains("animate-ny-drain")).toBe(false);
    pass(30_000);
    expect(toastIds()).toEqual(["toast-1"]);
    fireEvent.pointerLeave(toast);
    expect(document.querySelector("[data-toast-bar]")?.classList.contains("animate-ny-drain")).toBe(true);
    pass(3999);
    expect(toastIds()).toEqual(["toast-1"]);
    pass(1000);
    expect(toastIds()).toEqual([]);
  });

  it("runs the action, then dismisses", () => {
    const api = provider();
    const undo = vi.fn();
    act(() => {
      api.show({ title: "Deleted", durationMs: 0, action: { label: "Undo", onClick: undo } });
    });
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    pass(1000);
    expect(undo).toHaveBeenCalledOnce();
    expect(toastIds()).toEqual([]);
  });

  it("says where it must be used when there is no provider", () => {
    function Lost() {
      useToast();
      return null;
    }
    // React reports the render error before it rethrows; the report is expected here.
    const quiet = (event: ErrorEvent) => event.preventDefault();
    window.addEventListener("error", quiet);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Lost />)).toThrow("useToast() must be used inside a <ToastProvider>.");
    vi.mocked(console.error).mockRestore();
    window.removeEventListener("error", quiet);
  });
});

describe("NoticeBanner", () => {
  it.each([
    [{ tone: "danger" as const }, "alert"],
    [{ tone: "info" as const }, "status"],
    [{ tone: "neutral" as const }, "status"],
    [{ tone: "danger" as const, role: "none" as const }, null],
    [{ tone: "warning" as const, role: "region" as const }, "region"],
  ])("%j is announced as %s", (props, role) => {
    render(<NoticeBanner {...props} title="Corrections were reset" />);
    expect(document.querySelector("[data-banner]")?.getAttribute("role") ?? null).toBe(role);
  });

  it("clamps what remains and offers a close button only with its label", () => {
    const { rerender } = render(<NoticeBanner placement="inline" remaining={1.7} onDismiss={() => undefined} title="t" />);
    expect(document.querySelector("[data-banner-remaining]")?.getAttribute("data-banner-remaining")).toBe("1");
    expect(screen.queryByRole("button")).toBeNull();
    rerender(<NoticeBanner placement="inline" remaining={-1} onDismiss={() => undefined} dismissLabel="Dismiss" title="t" />);
    expect(document.querySelector("[data-banner-remaining]")?.getAttribute("data-banner-remaining")).toBe("0");
    expect(screen.getByRole("button", { name: "Dismiss" })).toBeTruthy();
  });
});
