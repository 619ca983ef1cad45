/**
 * What the page address means for the frame: which rail entry is active, which screen shows (for
 * transitions and crumbs) and how wide the rail is. Pure functions of the path and the window.
 */
import { matchPath } from "react-router-dom";
import type { NavMenu } from "../prefs/uiSettings";

export type NavKey = "templates" | "fill" | "batch" | "history" | "settings";

export interface NavItem {
  path: string;
  key: NavKey;
  /** The entry is active for this path. */
  isActive(path: string): boolean;
  /** The onboarding tour's anchor. */
  tour: string;
}

// The router matches paths without regard to case ("/Fill" shows the fill screen), so the rail does too.
const startsWith = (prefix: string) => (path: string) => path.toLowerCase().startsWith(prefix);

export const navItems: readonly NavItem[] = [
  { path: "/", key: "templates", isActive: (path) => path === "/" || startsWith("/templates")(path), tour: "templates" },
  { path: "/fill", key: "fill", isActive: startsWith("/fill"), tour: "single" },
  { path: "/batch", key: "batch", isActive: startsWith("/batch"), tour: "batch" },
  { path: "/history", key: "history", isActive: startsWith("/history"), tour: "history" },
  { path: "/settings", key: "settings", isActive: startsWith("/settings"), tour: "settings" },
];

/** Window widths (px) from which the window counts as regular and as wide. */
export const breakpoints = { regular: 1200, wide: 1600 } as const;

/**
 * The page's one route table: the router mounts a screen for each of these paths, and the frame
 * names what a path shows from the same table, so no address can show a screen under "not found".
 */
export const routePaths = {
  templates: "/",
  wizard: "/templates/new",
  editor: "/templates/:templateId",
  fill: "/fill",
  fillTemplate: "/fill/:templateId",
  batch: "/batch",
  history: "/history",
  historyBatch: "/history/batch/:batchId",
  settings: "/settings",
} as const;

export type RouteKey = keyof typeof routePaths;

export type ViewKey = NavKey | "wizard" | "editor" | "historyBatch" | "notFound";

/** The router's own test: case-insensitive, a trailing slash allowed. */
const matches = (pattern: string, path: string) => matchPath({ path: pattern, end: true }, path) !== null;

/** True when a route of the router matches the path; everything else is the not-found screen. */
export function isKnownPath(path: string): boolean {
  return Object.values(routePaths).some((pattern) => matches(pattern, path));
}

/** The path shows the template editor (a template's id, not the literal "new"). */
export function isEditorPath(path: string): boolean {
  return !matches(routePaths.wizard, path) && matches(routePaths.editor, path);
}

/**
 * The screen a path shows. An address no route matches is "notFound" even when it starts like a
 * rail entry ("/templates", "/fill/a/b"): the key must name what is on screen.
 */
export function viewKeyFor(path: string): ViewKey {
  if (!isKnownPath(path)) return "notFound";
  if (matches(routePaths.wizard, path)) return "wizard";
  if (isEditorPath(path)) return "editor";
  if (matches(routePaths.historyBatch, path)) return "historyBatch";
  if (matches(routePaths.templates, path)) return "templates";
  return navItems.find((item) => item.path !== "/" && item.isActive(path))?.key ?? "notFound";
}

/** The breadcrumbs of a path, as translation keys of the common table. */
export function crumbsFor(path: string): string[] {
  switch (viewKeyFor(path)) {
    case "wizard":
      return ["nav.templates", "crumbs.newTemplate"];
    case "editor":
      return ["nav.templates", "crumbs.editTemplate"];
    case "historyBatch":
      return ["nav.history", "crumbs.batch"];
    case "notFound":
      return ["errors.notFound"];
    default: {
      const item = navItems.find((entry) => entry.isActive(path));
      return item ? [`nav.${item.key}`] : ["errors.notFound"];
    }
  }
}

export type NavMode = "auto" | "full" | "icons";
export type RailMode = "full" | "icons";

/** The rail mode the preference asks for; the editor takes the narrow rail until the window is wide. */
export function navModeFor(navMenu: NavMenu, editor: boolean, wide: boolean): NavMode {
  if (navMenu === "expanded") return "full";
  if (navMenu === "icons") return "icons";
  return editor && !wide ? "icons" : "auto";
}

export type WidthClass = "compact" | "regular" | "wide";

/** The class of a window width: "wide" from 1600 px, "regular" from 1200 px, else "compact". */
export function widthClassOf(width: number): WidthClass {
  if (width >= breakpoints.wide) return "wide";
  return width >= breakpoints.regular ? "regular" : "compact";
}

/** The rail's own width: "auto" is full from the regular width (from the wide one in the editor). */
export function railModeFor(mode: NavMode, editor: boolean, widthClass: WidthClass): RailMode {
  if (mode !== "auto") return mode;
  if (widthClass === "wide") return "full";
  return widthClass === "regular" && !editor ? "full" : "icons";
}
