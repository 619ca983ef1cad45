import { useSyncExternalStore } from "react";
import { mediaQueryList } from "./mediaQuery";
import { breakpoints, type WidthClass } from "./navigation";

type Lists = { regular: MediaQueryList; wide: MediaQueryList };
const queries = (): Lists | null => {
  const regular = mediaQueryList(`(min-width: ${breakpoints.regular}px)`);
  const wide = mediaQueryList(`(min-width: ${breakpoints.wide}px)`);
  return regular && wide ? { regular, wide } : null;
};

function subscribe(onChange: () => void): () => void {
  const lists = queries();
  if (!lists) return () => {};
  lists.regular.addEventListener("change", onChange);
  lists.wide.addEventListener("change", onChange);
  return () => {
    lists.regular.removeEventListener("change", onChange);
    lists.wide.removeEventListener("change", onChange);
  };
}

function snapshot(): WidthClass {
  const lists = queries();
  if (!lists) return "regular";
  if (lists.wide.matches) return "wide";
  return lists.regular.matches ? "regular" : "compact";
}

/** The window's width class, following resizes: "wide" from 1600 px, "regular" from 1200 px. */
export function useWindowWidthClass(): WidthClass {
  return useSyncExternalStore(subscribe, snapshot, () => "regular");
}
