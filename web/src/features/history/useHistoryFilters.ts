import { useCallback, useMemo, useRef } from "react";
import { useLocation, useSearchParams, type SetURLSearchParams } from "react-router-dom";
import {
  activeFilterCount,
  anyFilter,
  defaultFilters,
  paramsWithDrafts,
  paramsWithFilters,
  readFilters,
  type FilterChanges,
  type FilterName,
  type HistoryFilters,
} from "./filters";

export interface HistoryFiltersApi {
  params: URLSearchParams;
  setParams: SetURLSearchParams;
  filters: HistoryFilters;
  /** Commits changes: the address is replaced and the list starts again at its first page. */
  set(changes: FilterChanges): void;
  /** Remembers typed values a debounced input has not committed yet. */
  draft(changes: FilterChanges): void;
  /** `params` with those typed values applied, so leaving the screen loses nothing typed. */
  withDrafts(params: URLSearchParams): URLSearchParams;
  clear(): void;
  active: number;
  any: boolean;
}

/** The history's filters, kept only in the page address. */
export function useHistoryFilters(): HistoryFiltersApi {
  const [address, setParams] = useSearchParams();
  // A screen that is leaving still renders while the next one's address is current: it keeps the
  // parameters of its own address, so it does not load lists for an address that is not its own.
  const { pathname } = useLocation();
  const ownPath = useRef(pathname);
  const ownParams = useRef(address);
  const leaving = useRef(false);
  leaving.current = pathname !== ownPath.current;
  if (!leaving.current) ownParams.current = address;
  const params = ownParams.current;
  const drafts = useRef<FilterChanges>({});
  const filters = useMemo(() => readFilters(params), [params]);

  const set = useCallback(
    (changes: FilterChanges) => {
      // Nor does it commit: a search typed just before a batch was opened went along as a draft,
      // and its late commit would replace the batch's address with this screen's.
      if (leaving.current) return;
      const left = { ...drafts.current };
      for (const name of Object.keys(changes) as FilterName[]) delete left[name];
      drafts.current = left;
      setParams((current) => paramsWithFilters(current, changes), { replace: true });
    },
    [setParams],
  );
  const draft = useCallback((changes: FilterChanges) => {
    drafts.current = { ...drafts.current, ...changes };
  }, []);
  const withDrafts = useCallback((from: URLSearchParams) => paramsWithDrafts(from, drafts.current), []);
  const clear = useCallback(() => set({ ...defaultFilters }), [set]);

  return useMemo(
    () => ({ params, setParams, filters, set, draft, withDrafts, clear, active: activeFilterCount(filters), any: anyFilter(filters) }),
    [params, filters, setParams, set, draft, withDrafts, clear],
  );
}
