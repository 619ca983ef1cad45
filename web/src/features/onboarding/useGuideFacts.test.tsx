// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GUIDE_REFRESH_MS, type GuideFacts } from "./guide";
import { useGuideFacts } from "./useGuideFacts";

type Stored = Omit<GuideFacts, "wizardPicture">;

/** A read whose answers the test hands out one by one, in any order. */
function controlledReads() {
  const pending: { resolve(value: Stored): void; reject(error: Error): void }[] = [];
  const read = vi.fn(() => new Promise<Stored>((resolve, reject) => pending.push({ resolve, reject })));
  return { read, pending };
}

const facts = (printedCheques: number): Stored => ({ templates: [], setups: [], printedCheques });
const wrapper = ({ children }: { children: ReactNode }) => <MemoryRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>{children}</MemoryRouter>;

describe("useGuideFacts", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("drops an answer that a newer read has overtaken, and keeps the last facts when a read fails", async () => {
    const { read, pending } = controlledReads();
    const { result } = renderHook(() => useGuideFacts(true, read), { wrapper });
    expect(result.current).toBeNull();
    act(() => window.dispatchEvent(new Event("focus")));
    expect(read).toHaveBeenCalledTimes(2);

    await act(async () => pending[1]!.resolve(facts(2)));
    expect(result.current?.printedCheques).toBe(2);
    // The first read answers late: it is older than what shows, so it is dropped.
    await act(async () => pending[0]!.resolve(facts(1)));
    expect(result.current?.printedCheques).toBe(2);

    vi.spyOn(console, "warn").mockImplementation(() => {});
    act(() => window.dispatchEvent(new Event("focus")));
    await act(async () => pending[2]!.reject(new Error("database is locked")));
    expect(result.current?.printedCheques).toBe(2);
  });

  it("reads every few seconds only while enabled, and drops an answer that arrives after disabling", async () => {
    const { read, pending } = controlledReads();
    const { result, rerender } = renderHook(({ enabled }) => useGuideFacts(enabled, read), { wrapper, initialProps: { enabled: true } });
    act(() => vi.advanceTimersByTime(GUIDE_REFRESH_MS));
    expect(read).toHaveBeenCalledTimes(2);

    rerender({ enabled: false });
    await act(async () => pending[1]!.resolve(facts(5)));
    expect(result.current).toBeNull();
    act(() => vi.advanceTimersByTime(3 * GUIDE_REFRESH_MS));
    act(() => window.dispatchEvent(new Event("focus")));
    expect(read).toHaveBeenCalledTimes(2);
  });
});
