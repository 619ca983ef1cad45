import { useSyncExternalStore } from "react";
import { breakpoints, type WidthClass } from "./navigation";

type Lists = { regular: MediaQueryList; wide: MediaQueryList };
// A list follows the window by itself: made once (again only if `matchMedia` is replaced), not at
// each of the many renders that read it.
let made: { from: typeof matchMedia; lists: Lists } | null = null;
const queries = (): Lists | null => {
  if (typeof matchMedia !== "function") return null;
  if (made?.from !== matchMedia) made = { from: matchMedia, lists: { regular: matchMedia(`(min-width: ${breakpoints.regular}px)`), wide: matchMedia(`(min-width: ${breakpoints.wide}px)`) } };
  return made.lists;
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
