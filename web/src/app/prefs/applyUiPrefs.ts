import type { UiPrefs } from "./uiSettings";

/** The preferences the root element shows; a change of any other leaves it as it is. */
export const rootPrefKeys = ["uiScale", "reduceMotion", "theme"] as const satisfies readonly (keyof UiPrefs)[];

/**
 * Turns the display preferences into attributes of the root element: the root font size (every
 * interface size is relative to it; cheques are drawn in millimetres and stay as they are), the
 * reduced-motion flag and the theme ("system" leaves it to the system's colour scheme). The
 * language is switched with the translations, not here.
 */
export function applyUiPrefs(prefs: Pick<UiPrefs, (typeof rootPrefKeys)[number]>, root?: HTMLElement): void {
  const element = root ?? (typeof document === "undefined" ? undefined : document.documentElement);
  if (!element) return;
  element.style.fontSize = `${prefs.uiScale}%`;
  element.setAttribute("data-reduce-motion", prefs.reduceMotion ? "true" : "false");
  if (prefs.theme === "light" || prefs.theme === "dark") element.setAttribute("data-theme", prefs.theme);
  else element.removeAttribute("data-theme");
}
