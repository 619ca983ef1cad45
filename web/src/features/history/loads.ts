/** Loading the history's lists: only the newest load may change the screen, and pages grow without repeats. */
import { frontendLog } from "@/app/data/frontendLog";
import { errorText } from "@/app/model/errorText";

/** `begin` starts a load and answers whether it is still the newest one, asked before each state change. */
export interface LoadGuard {
  begin(): () => boolean;
}

export function createLoadGuard(): LoadGuard {
  let newest = 0;
  return {
    begin() {
      const mine = ++newest;
      return () => mine === newest;
    },
  };
}

/** `shown` followed by the items of `more` whose id is not shown yet. */
export function appendNew<T>(shown: readonly T[], more: readonly T[], idOf: (item: T) => string): T[] {
  const seen = new Set(shown.map(idOf));
  const added = more.filter((item) => {
    const id = idOf(item);
    if (seen.has(id)) return false;
    seen.add(id);
    return true;
  });
  return added.length === 0 ? [...shown] : [...shown, ...added];
}

export type LoadPlan = { kind: "full" } | { kind: "more"; loaded: number };

/**
 * A load only appends pages when the list is the same one (query, tab and reload counter) and more
 * pages are asked for than are loaded; anything else reads everything again.
 */
export function planLoad(last: { key: string; pages: number } | null, key: string, pages: number): LoadPlan {
  return last !== null && last.key === key && pages > last.pages ? { kind: "more", loaded: last.pages } : { kind: "full" };
}

export const HISTORY_READ_FAILED = "history: could not read the history";

/** The log line of a failed read: the fixed text and what the error said. */
export function logReadFailure(error: unknown): void {
  const detail = errorText(error);
  void frontendLog("error", `${HISTORY_READ_FAILED}: ${detail}`);
}
