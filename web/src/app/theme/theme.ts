import { useSyncExternalStore } from "react";

export type Theme = "dark" | "light";

const DARK_QUERY = "(prefers-color-scheme: dark)";

/**
 * The theme in force: the root's `data-theme` when it names one, else the system's colour
 * scheme. The "system" preference removes the attribute, so it always lands in the second case.
 */
export function resolveTheme(attribute: string | null, systemPrefersDark: boolean): Theme {
  if (attribute === "dark" || attribute === "light") return attribute;
  return systemPrefersDark ? "dark" : "light";
}

export function currentTheme(): Theme {
  if (typeof document === "undefined") return "light";
  const prefersDark = typeof matchMedia === "function" && matchMedia(DARK_QUERY).matches;
  return resolveTheme(document.documentElement.getAttribute("data-theme"), prefersDark);
}

function subscribe(onChange: () => void): () => void {
  if (typeof document === "undefined") return () => {};
  const observer = typeof MutationObserver === "function" ? new MutationObserver(onChange) : null;
  observer?.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  const query = typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : null;
  query?.addEventListener("change", onChange);
  return () => {
    observer?.disconnect();
    query?.removeEventListener("change", onChange);
  };
}

/** "dark" or "light", re-evaluated when the root's `data-theme` or the system preference changes. */
export function useTheme(): Theme {
  return useSyncExternalStore(subscribe, currentTheme, () => "light");
}
