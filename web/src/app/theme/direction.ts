export type Direction = "rtl" | "ltr";

/**
 * The text direction at `element` (the document element when none is given): the `dir` of the
 * nearest element that has one, when it says "rtl" or "ltr", else the computed direction (a
 * nearer "auto" follows the element's own text, not an outer "rtl").
 */
export function directionOf(element?: Element | null): Direction {
  if (typeof document === "undefined") return "ltr";
  const start = element ?? document.documentElement;
  let node: Element | null = start;
  while (node && !node.hasAttribute("dir")) node = node.parentElement;
  const dir = node?.getAttribute("dir")?.toLowerCase();
  if (dir === "rtl" || dir === "ltr") return dir;
  try {
    return getComputedStyle(start).direction === "rtl" ? "rtl" : "ltr";
  } catch {
    return "ltr";
  }
}
