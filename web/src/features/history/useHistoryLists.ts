/** The lists of the two history screens, loaded whenever their query, page count or reload counter changes. */
import { useEffect, useRef, useState } from "react";
import type { BatchSummary, HistoryEntry, HistoryQuery, HistoryRepo, HistoryTotals } from "@/app/data/repos/history";
import { HISTORY_BATCH_PAGE, HISTORY_CHEQUE_PAGE, type HistoryTab } from "./filters";
import { appendNew, createLoadGuard, logReadFailure, planLoad } from "./loads";

export interface Loaded<T> {
  /** The load's identity: query, tab and reload counter. */
  key: string;
  pages: number;
  data: T;
}

export interface LoadState<T> {
  loaded: Loaded<T> | null;
  /** The newest load failed; what was loaded before stays. */
  failed: boolean;
}

/**
 * Runs `full` or `more` (when the same list only asks for more pages) whenever `key` or `pages`
 * changes. A load overtaken by a newer one changes nothing, neither with its answer nor with its
 * failure; a failure of the newest is logged and leaves the lists as they were. `initial`, already
 * read for the first `key` and `pages`, is shown from the first render and not read again.
 */
function usePagedLoad<T>(
  key: string,
  pages: number,
  full: () => Promise<T>,
  more: (loaded: Loaded<T>) => Promise<T>,
  initial: Loaded<T> | null = null,
): LoadState<T> {
  const [state, setState] = useState<LoadState<T>>({ loaded: initial, failed: false });
  const guard = useRef(createLoadGuard());
  const loadedRef = useRef<Loaded<T> | null>(initial);
  const initialUnused = useRef(initial !== null);
  const fullRef = useRef(full);
  const moreRef = useRef(more);
  fullRef.current = full;
  moreRef.current = more;

  useEffect(() => {
    const last = loadedRef.current;
    const shownAlready = initialUnused.current && last !== null && last.key === key && last.pages === pages;
    initialUnused.current = false;
    if (shownAlready) return;
    const isNewest = guard.current.begin();
    const plan = planLoad(last, key, pages);
    const read = plan.kind === "more" && last ? moreRef.current(last) : fullRef.current();
    read.then(
      (data) => {
        if (!isNewest()) return;
        const loaded = { key, pages, data };
        loadedRef.current = loaded;
        setState({ loaded, failed: false });
      },
      (error: unknown) => {
        if (!isNewest()) return;
        logReadFailure(error);
        setState((current) => ({ loaded: current.loaded, failed: true }));
      },
    );
  }, [key, pages]);

  return state;
}

export interface HistoryLists {
  batched: HistoryTotals;
  single: HistoryTotals;
  batches: BatchSummary[];
  cheques: HistoryEntry[];
  hasAny: boolean;
}

const single = (query: HistoryQuery): HistoryQuery => ({ ...query, scope: "single" });

/** What names the lists of one address: its query, tab and number of pages. */
export const historyListsKey = (query: HistoryQuery, tab: HistoryTab, pages: number): string => JSON.stringify([query, tab, pages]);

/** The history screen's summaries, the tab's first `pages` pages (newest first) and whether anything is stored. */
export async function readHistoryLists(repo: HistoryRepo, query: HistoryQuery, tab: HistoryTab, pages: number): Promise<HistoryLists> {
  // Asked for together, they run in this order on the page's one statement queue, ahead of any
  // read asked for while they run.
  const [batched, singles, batches, cheques, hasAny] = await Promise.all([
    repo.summary({ ...query, scope: "batched" }),
    repo.summary(single(query)),
    tab === "batches" ? repo.batchPage(query, { limit: pages * HISTORY_BATCH_PAGE }) : [],
    tab === "single" ? repo.page(single(query), { limit: pages * HISTORY_CHEQUE_PAGE }) : [],
    repo.hasAny(),
  ]);
  return { batched, single: singles, batches, cheques, hasAny };
}

/**
 * The lists of the history screen. `first`, when given, is the answer of the screen's first load,
 * already asked for, and `firstNow` that answer when it has already arrived (shown from the first
 * render); later loads read afresh.
 */
export function useHistoryLists(
  repo: HistoryRepo,
  query: HistoryQuery,
  tab: HistoryTab,
  pages: number,
  reloads: number,
  first: Promise<HistoryLists> | null = null,
  firstNow: HistoryLists | null = null,
): LoadState<HistoryLists> {
  const key = JSON.stringify([query, tab, reloads]);
  const [initial] = useState(() => (firstNow ? { key, pages, data: firstNow } : null));
  // An answer shown already is not the answer of any later load.
  const unused = useRef(initial ? null : first);
  return usePagedLoad<HistoryLists>(
    key,
    pages,
    () => {
      const started = unused.current;
      unused.current = null;
      return started ?? readHistoryLists(repo, query, tab, pages);
    },
    async ({ pages: loaded, data }) => {
      const missing = pages - loaded;
      if (tab === "batches") {
        const more = await repo.batchPage(query, { limit: missing * HISTORY_BATCH_PAGE, offset: loaded * HISTORY_BATCH_PAGE });
        return { ...data, batches: appendNew(data.batches, more, (batch) => batch.batchId) };
      }
      const more = await repo.page(single(query), { limit: missing * HISTORY_CHEQUE_PAGE, offset: loaded * HISTORY_CHEQUE_PAGE });
      return { ...data, cheques: appendNew(data.cheques, more, (entry) => entry.id) };
    },
    initial,
  );
}

export interface BatchLists {
  /** The batch as the filters show it: none when no cheque of it matches. */
  shown: BatchSummary | null;
  /** The whole batch, without filters: none when it is no longer stored. */
  whole: BatchSummary | null;
  summary: HistoryTotals;
  rows: HistoryEntry[];
}

/** One batch's filtered and whole summaries, its totals and its cheques (oldest first). */
export function useBatchLists(repo: HistoryRepo, batchId: string, query: HistoryQuery, filtered: boolean, pages: number, reloads: number): LoadState<BatchLists> {
  const scoped: HistoryQuery = { ...query, scope: { batchId } };
  const key = JSON.stringify([scoped, filtered, reloads]);
  return usePagedLoad<BatchLists>(
    key,
    pages,
    async () => {
      const [shown, unfiltered, summary, rows] = await Promise.all([
        repo.batch(batchId, scoped),
        filtered ? repo.batch(batchId) : null,
        repo.summary(scoped),
        repo.page(scoped, { limit: pages * HISTORY_CHEQUE_PAGE, order: "oldest" }),
      ]);
      return { shown, whole: filtered ? unfiltered : shown, summary, rows };
    },
    async ({ pages: loaded, data }) => {
      const more = await repo.page(scoped, { limit: (pages - loaded) * HISTORY_CHEQUE_PAGE, offset: loaded * HISTORY_CHEQUE_PAGE, order: "oldest" });
      return { ...data, rows: appendNew(data.rows, more, (entry) => entry.id) };
    },
  );
}
