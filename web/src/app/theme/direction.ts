export type Direction = "rtl" | "ltr";

/**
 * The text direction at `element` (the document element when none is given): the `dir` of the
 * nearest element that says "rtl" or "ltr", else the computed direction.
 */
export function directionOf(element?: Element | null): Direction {
  if (typeof document === "undefined") return "ltr";
  const start = element ?? document.documentElement;
  for (let node: Element | null = start; node; node = node.parentElement) {
    const dir = node.getAttribute("dir")?.toLowerCase();
    if (dir === "rtl" || dir === "ltr") return dir;
  }
  try {
    return getComputedStyle(start).direction === "rtl" ? "rtl" : "ltr";
  } catch {
    return "ltr";
  }
}
