import { useSyncExternalStore } from "react";

// Below this width the search box waits behind a button.
const QUERY = "(max-width: 1099.98px)";

// Made once (again only if `matchMedia` is replaced): the list follows the window by itself.
let made: { from: typeof matchMedia; list: MediaQueryList } | null = null;
const list = (): MediaQueryList | null => {
  if (typeof matchMedia !== "function") return null;
  if (made?.from !== matchMedia) made = { from: matchMedia, list: matchMedia(QUERY) };
  return made.list;
};

function subscribe(onChange: () => void): () => void {
  const media = list();
  media?.addEventListener("change", onChange);
  return () => media?.removeEventListener("change", onChange);
}

/** Whether the window is narrower than 1100 px, following resizes. */
export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, () => list()?.matches ?? false, () => false);
}
