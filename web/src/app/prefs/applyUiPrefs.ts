import type { UiPrefs } from "./uiSettings";

/**
 * Turns the display preferences into attributes of the root element: the root font size (every
 * interface size is relative to it; cheques are drawn in millimetres and stay as they are), the
 * reduced-motion flag and the theme ("system" leaves it to the system's colour scheme). The
 * language is switched with the translations, not here.
 */
export function applyUiPrefs(prefs: Pick<UiPrefs, "uiScale" | "reduceMotion" | "theme">, root?: HTMLElement): void {
  const element = root ?? (typeof document === "undefined" ? undefined : document.documentElement);
  if (!element) return;
  element.style.fontSize = `${prefs.uiScale}%`;
  element.setAttribute("data-reduce-motion", prefs.reduceMotion ? "true" : "false");
  if (prefs.theme === "light" || prefs.theme === "dark") element.setAttribute("data-theme", prefs.theme);
  else element.removeAttribute("data-theme");
}
