import { useSyncExternalStore } from "react";
import { mediaQueryList } from "@/app/shell/mediaQuery";

// Below this width the search box waits behind a button.
const QUERY = "(max-width: 1099.98px)";

const list = () => mediaQueryList(QUERY);

function subscribe(onChange: () => void): () => void {
  const media = list();
  media?.addEventListener("change", onChange);
  return () => media?.removeEventListener("change", onChange);
}

/** Whether the window is narrower than 1100 px, following resizes. */
export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, () => list()?.matches ?? false, () => false);
}
