// @vitest-environment jsdom
import { act, render, renderHook, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router-dom";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BatchSummary, HistoryEntry, HistoryQuery, HistoryRepo, HistoryTotals } from "@/app/data/repos/history";
import { defaultFilters } from "./filters";
import { HISTORY_READ_FAILED } from "./loads";
import { useDebouncedCommit } from "./useDebouncedCommit";
import { useHistoryFilters } from "./useHistoryFilters";
import { readHistoryLists, useHistoryLists } from "./useHistoryLists";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("useDebouncedCommit", () => {
  it("shows every keystroke, reports it as a draft and commits once the typing rests", () => {
    vi.useFakeTimers();
    const commit = vi.fn();
    const draft = vi.fn();
    const { result } = renderHook(() => useDebouncedCommit("", commit, 300, draft));
    act(() => result.current.change("S"));
    act(() => vi.advanceTimersByTime(200));
    act(() => result.current.change("Sa"));
    act(() => vi.advanceTimersByTime(299));
    expect([result.current.text, commit.mock.calls, draft.mock.calls]).toEqual(["Sa", [], [["S"], ["Sa"]]]);
    act(() => vi.advanceTimersByTime(1));
    expect(commit.mock.calls).toEqual([["Sa"]]);
  });

  it("follows a new outside value and drops the pending commit", () => {
    vi.useFakeTimers();
    const commit = vi.fn();
    const { result, rerender } = renderHook(({ value }) => useDebouncedCommit(value, commit, 400), { initialProps: { value: "12" } });
    act(() => result.current.change("125"));
    rerender({ value: "" });
    act(() => vi.advanceTimersByTime(1000));
    expect([result.current.text, commit.mock.calls]).toEqual(["", []]);
  });

  it("keeps what was typed after a commit when the committed value comes back", () => {
    vi.useFakeTimers();
    const commit = vi.fn();
    const { result, rerender } = renderHook(({ value }) => useDebouncedCommit(value, commit, 300), { initialProps: { value: "" } });
    act(() => result.current.change("ab"));
    act(() => vi.advanceTimersByTime(300));
    act(() => result.current.change("abc"));
    rerender({ value: "ab" });
    expect(result.current.text).toBe("abc");
    act(() => vi.advanceTimersByTime(300));
    expect(commit.mock.calls).toEqual([["ab"], ["abc"]]);
  });
});

describe("useHistoryFilters", () => {
  it("replaces the entry on a change, drops n, and leaves with the typed drafts", async () => {
    const router = createMemoryRouter(
      [{ path: "*", element: <Probe /> }],
      { initialEntries: ["/", "/history?n=3&tab=single&q=Sa"], initialIndex: 1 },
    );
    let api: ReturnType<typeof useHistoryFilters> | null = null;
    function Probe() {
      api = useHistoryFilters();
      useLocation();
      return null;
    }
    render(<RouterProvider router={router} />);
    expect(api!.filters.search).toBe("Sa");

    act(() => api!.draft({ search: "Sara" }));
    expect(api!.withDrafts(api!.params).toString()).toBe("tab=single&q=Sara");

    act(() => api!.set({ status: "void" }));
    await waitFor(() => expect(router.state.location.search).toBe("?tab=single&q=Sa&st=void"));
    // Replaced: one step back leaves the history.
    expect(router.state.historyAction).toBe("REPLACE");
    // The typed search is still waiting; a committed change forgets its own draft only.
    expect(api!.withDrafts(api!.params).get("q")).toBe("Sara");
    act(() => api!.set({ search: "Sam" }));
    await waitFor(() => expect(api!.filters.search).toBe("Sam"));
    expect(api!.withDrafts(api!.params).get("q")).toBe("Sam");

    act(() => api!.clear());
    await waitFor(() => expect(router.state.location.search).toBe("?tab=single"));
    expect(api!.filters).toEqual(defaultFilters);
  });
  it("keeps its own address while the next screen's is current, so a leaving screen loads nothing and changes no address", async () => {
    const router = createMemoryRouter([{ path: "*", element: <Probe /> }], { initialEntries: ["/history?tab=single&q=Sa"] });
    let api: ReturnType<typeof useHistoryFilters> | null = null;
    function Probe() {
      api = useHistoryFilters();
      return null;
    }
    render(<RouterProvider router={router} />);
    await act(() => router.navigate("/settings?section=printers"));
    expect(api!.params.toString()).toBe("tab=single&q=Sa");
    // Nor does a search it commits late (typed just before the user moved on) touch the next address.
    act(() => api!.set({ search: "Sara" }));
    await act(() => Promise.resolve());
    expect(router.state.location.pathname + router.state.location.search).toBe("/settings?section=printers");
    await act(() => router.navigate("/history?st=void"));
    expect(api!.filters.status).toBe("void");
    act(() => api!.set({ search: "Sam" }));
    await waitFor(() => expect(router.state.location.search).toBe("?st=void&q=Sam"));
  });
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const totals = (count: number): HistoryTotals => ({
  count,
  batches: 0,
  statusCounts: { draft: 0, printed: count, reprinted: 0, exported_pdf: 0, void: 0 },
  printedTotal: "0.00",
  exportedTotal: "0.00",
});
const entry = (id: string) => ({ id }) as HistoryEntry;

/** A repository whose page reads wait until the test answers them; the other reads answer at once. */
function deferredRepo() {
  const pages: { query: HistoryQuery; options: unknown; answer: Deferred<HistoryEntry[]> }[] = [];
  const repo = {
    summary: vi.fn(async (query: HistoryQuery) => totals(query.scope === "single" ? 250 : 0)),
    batchPage: vi.fn(async (): Promise<BatchSummary[]> => []),
    hasAny: vi.fn(async () => true),
    page: vi.fn((query: HistoryQuery, options: unknown) => {
      const answer = deferred<HistoryEntry[]>();
      pages.push({ query, options, answer });
      return answer.promise;
    }),
  } as unknown as HistoryRepo;
  return { repo, pages };
}

/** Lets the reads before the page read run. */
const settle = () => act(async () => {});

describe("useHistoryLists", () => {
  it("never shows a slow answer that arrives after a newer one", async () => {
    const { repo, pages } = deferredRepo();
    const { result, rerender } = renderHook(({ query }) => useHistoryLists(repo, query, "single", 1, 0), { initialProps: { query: { search: "a" } as HistoryQuery } });
    await settle();
    rerender({ query: { search: "ab" } });
    await settle();
    expect(pages).toHaveLength(2);
    await act(async () => pages[1]!.answer.resolve([entry("new")]));
    await act(async () => pages[0]!.answer.resolve([entry("old")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["new"]);
  });

  it("loads only the missing pages and leaves out cheques already shown", async () => {
    const { repo, pages } = deferredRepo();
    const { result, rerender } = renderHook(({ n }) => useHistoryLists(repo, {}, "single", n, 0), { initialProps: { n: 1 } });
    await settle();
    await act(async () => pages[0]!.answer.resolve([entry("c1"), entry("c2")]));
    rerender({ n: 3 });
    await settle();
    expect(pages[1]!.options).toEqual({ limit: 200, offset: 100 });
    // A cheque written meanwhile moved the pages by one: c2 comes again.
    await act(async () => pages[1]!.answer.resolve([entry("c2"), entry("c3")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["c1", "c2", "c3"]);
    expect(result.current.loaded?.pages).toBe(3);
  });

  it("keeps the lists and logs when the newest load fails, and drops a stale failure", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const { repo, pages } = deferredRepo();
    const { result, rerender } = renderHook(({ reloads }) => useHistoryLists(repo, {}, "single", 1, reloads), { initialProps: { reloads: 0 } });
    await settle();
    await act(async () => pages[0]!.answer.resolve([entry("c1")]));

    rerender({ reloads: 1 });
    await settle();
    rerender({ reloads: 2 });
    await settle();
    await act(async () => pages[1]!.answer.reject(new Error("stale")));
    expect(result.current.failed).toBe(false);
    await act(async () => pages[2]!.answer.reject(new Error("disk I/O error")));
    expect(result.current.failed).toBe(true);
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["c1"]);
    expect(logged.mock.calls).toEqual([[`${HISTORY_READ_FAILED}: disk I/O error`]]);

    rerender({ reloads: 3 });
    await settle();
    await act(async () => pages[3]!.answer.resolve([entry("c9")]));
    expect(result.current).toMatchObject({ failed: false, loaded: { data: { cheques: [{ id: "c9" }] } } });
  });

  it("shows the read started ahead as its first lists, and reads afresh on a reload", async () => {
    const { repo, pages } = deferredRepo();
    const ahead = readHistoryLists(repo, {}, "single", 1);
    await settle();
    const { result, rerender } = renderHook(({ reloads }) => useHistoryLists(repo, {}, "single", 1, reloads, ahead), { initialProps: { reloads: 0 } });
    await settle();
    expect(pages).toHaveLength(1);
    await act(async () => pages[0]!.answer.resolve([entry("ahead")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["ahead"]);

    rerender({ reloads: 1 });
    await settle();
    expect(pages).toHaveLength(2);
    await act(async () => pages[1]!.answer.resolve([entry("fresh")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["fresh"]);
  });

  it("draws an answer that arrived before it mounted in its first render, reading nothing, and reads afresh on a reload or a new page", async () => {
    const { repo, pages } = deferredRepo();
    const ahead = readHistoryLists(repo, {}, "single", 1);
    await settle();
    await act(async () => pages[0]!.answer.resolve([entry("ahead")]));
    const arrived = await ahead;
    const firstRenders: (string[] | undefined)[] = [];
    const { result, rerender } = renderHook(
      ({ reloads, n }) => {
        const state = useHistoryLists(repo, {}, "single", n, reloads, ahead, arrived);
        firstRenders.push(state.loaded?.data.cheques.map((cheque) => cheque.id));
        return state;
      },
      { initialProps: { reloads: 0, n: 1 } },
    );
    await settle();
    expect(firstRenders[0]).toEqual(["ahead"]);
    expect(pages).toHaveLength(1);

    rerender({ reloads: 0, n: 2 });
    await settle();
    expect(pages[1]!.options).toEqual({ limit: 100, offset: 100 });
    await act(async () => pages[1]!.answer.resolve([entry("more")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["ahead", "more"]);

    rerender({ reloads: 1, n: 2 });
    await settle();
    expect(pages).toHaveLength(3);
    await act(async () => pages[2]!.answer.resolve([entry("fresh")]));
    expect(result.current.loaded?.data.cheques.map((cheque) => cheque.id)).toEqual(["fresh"]);
  });
});
