import { useSyncExternalStore } from "react";

/**
 * The search typed over the templates list, held apart from the screen: a keystroke re-renders
 * the search box and the list's outcome (hidden places, "no match"), never the page around them
 * with its header, side column and closed dialogs.
 */
export interface SearchStore {
  get(): string;
  set(query: string): void;
  subscribe(onChange: () => void): () => void;
}

export function createSearchStore(): SearchStore {
  let query = "";
  const listeners = new Set<() => void>();
  return {
    get: () => query,
    set(next) {
      if (next === query) return;
      query = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(onChange) {
      listeners.add(onChange);
      return () => listeners.delete(onChange);
    },
  };
}

export function useSearchQuery(store: SearchStore): string {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
