import { describe, expect, it } from "vitest";
import { splitBrandName } from "./BrandMark";
import { crumbsFor, navItems, navModeFor, railModeFor, viewKeyFor, widthClassOf } from "./navigation";
import type { NavMenu } from "../prefs/uiSettings";

describe("what a path shows", () => {
  it.each([
    ["/", "templates", ["nav.templates"], "templates"],
    ["/templates/new", "wizard", ["nav.templates", "crumbs.newTemplate"], "templates"],
    ["/templates/abc", "editor", ["nav.templates", "crumbs.editTemplate"], "templates"],
    ["/fill", "fill", ["nav.fill"], "fill"],
    ["/fill/abc", "fill", ["nav.fill"], "fill"],
    ["/batch", "batch", ["nav.batch"], "batch"],
    ["/history", "history", ["nav.history"], "history"],
    ["/history/batch/b1", "historyBatch", ["nav.history", "crumbs.batch"], "history"],
    ["/settings", "settings", ["nav.settings"], "settings"],
    // Addresses no route matches are not found, however much they look like a rail entry.
    ["/templates", "notFound", ["errors.notFound"], "templates"],
    ["/fill/a/b", "notFound", ["errors.notFound"], "fill"],
    ["/history/batch", "notFound", ["errors.notFound"], "history"],
    ["/nowhere", "notFound", ["errors.notFound"], undefined],
    // The router ignores case and a trailing slash; so do the crumbs and the rail.
    ["/templates/new/", "wizard", ["nav.templates", "crumbs.newTemplate"], "templates"],
    ["/Templates/New", "wizard", ["nav.templates", "crumbs.newTemplate"], "templates"],
    ["/FILL", "fill", ["nav.fill"], "fill"],
    ["/history/", "history", ["nav.history"], "history"],
    ["/History/Batch/b1/", "historyBatch", ["nav.history", "crumbs.batch"], "history"],
    ["/Settings", "settings", ["nav.settings"], "settings"],
  ])("%s: view %s, crumbs %j, rail entry %s", (path, view, crumbs, active) => {
    expect(viewKeyFor(path)).toBe(view);
    expect(crumbsFor(path)).toEqual(crumbs);
    expect(navItems.filter((item) => item.isActive(path)).map((item) => item.key)).toEqual(active ? [active] : []);
  });
});

describe("the rail's width", () => {
  const menus: NavMenu[] = ["auto", "expanded", "icons"];
  // window width -> navMenu -> [list path, editor path]
  const expected: Record<number, Record<NavMenu, [string, string]>> = {
    1100: { auto: ["icons", "icons"], expanded: ["full", "full"], icons: ["icons", "icons"] },
    1300: { auto: ["full", "icons"], expanded: ["full", "full"], icons: ["icons", "icons"] },
    1700: { auto: ["full", "full"], expanded: ["full", "full"], icons: ["icons", "icons"] },
  };
  const rows = Object.entries(expected).flatMap(([width, byMenu]) => menus.map((menu) => [Number(width), menu, byMenu[menu]] as const));

  it.each(rows)("at %i px with %s: list and editor rails are %j", (width, menu, [list, editor]) => {
    const widthClass = widthClassOf(width);
    const rail = (isEditor: boolean) => railModeFor(navModeFor(menu, isEditor, widthClass === "wide"), isEditor, widthClass);
    expect([rail(false), rail(true)]).toEqual([list, editor]);
  });

  it("asks for the icon rail in the editor below the wide width, and leaves the rest to the frame", () => {
    expect(navModeFor("auto", true, false)).toBe("icons");
    expect(navModeFor("auto", true, true)).toBe("auto");
    expect(navModeFor("auto", false, false)).toBe("auto");
    expect([widthClassOf(1199), widthClassOf(1200), widthClassOf(1599), widthClassOf(1600)]).toEqual(["compact", "regular", "regular", "wide"]);
  });
});

describe("a brand name set as text", () => {
  it.each([
    ["TallyQuill", ["Tally", "Quill"]],
    ["MyChequeBook", ["MyCheque", "Book"]],
    ["Pay2Go", ["Pay2", "Go"]],
    ["Tallyquill", ["Tallyquill", ""]],
    ["ACME", ["ACME", ""]],
    ["", ["", ""]],
  ])("%j splits into %j", (name, parts) => {
    expect(splitBrandName(name)).toEqual(parts);
  });
});
