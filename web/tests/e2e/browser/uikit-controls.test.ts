// The kit's controls in Chromium from the keyboard, in English and Arabic: arrows that mirror and
// wrap in the segmented control, the tabs and the toolbar; the toolbar's "more" menu; Arabic-Indic
// digits in a number field; the searchable select; what banners announce.
import { describe, expect, it } from "vitest";
import { fixtureHarness } from "./support";

const fixture = fixtureHarness("uikit-controls");
const page = fixture.page;
const fresh = fixture.fresh;
const events = () => page().evaluate(() => window.uikit.events);
const focused = () =>
  page().evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    return element?.dataset.value ?? element?.dataset.toolbarItem ?? (element?.hasAttribute("data-toolbar-more") ? "more" : (element?.id ?? ""));
  });

async function tabUntil(test: () => Promise<boolean>, limit = 30): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    if (await test()) return;
    await page().keyboard.press("Tab");
  }
  throw new Error("Tab never reached the control");
}
const inside = (selector: string) => () => page().evaluate((s) => document.activeElement?.closest(s) !== null, selector);

/** Presses a key and answers what has focus afterwards. */
async function press(key: string): Promise<string> {
  await page().keyboard.press(key);
  return focused();
}

describe.each(["en", "ar"] as const)("controls in %s", (lang) => {
  // The arrow that moves forward, visually, in this language.
  const forward = lang === "ar" ? "ArrowLeft" : "ArrowRight";
  const back = lang === "ar" ? "ArrowRight" : "ArrowLeft";

  it("the segmented control's arrows mirror, wrap, and choose", async () => {
    await fresh({ lang });
    await tabUntil(inside('[role="radiogroup"]'));
    expect(await focused()).toBe("dark");
    expect(await press(forward)).toBe("system");
    expect(await press(back)).toBe("dark");
    expect(await press("ArrowDown")).toBe("system");
    expect(await press("ArrowUp")).toBe("dark");
    expect(await events()).toEqual(["theme:system", "theme:dark", "theme:system", "theme:dark"]);
    // The forward arrow goes to the option drawn next along the reading direction.
    const order = await page().evaluate(() => Array.from(document.querySelectorAll('[role="radio"]'), (radio) => radio.getBoundingClientRect().x));
    expect(lang === "ar" ? order[0]! > order[1]! : order[0]! < order[1]!).toBe(true);
  });

  it("tab arrows mirror, skip the disabled tab, wrap, and Home and End jump", async () => {
    await fresh({ lang });
    await tabUntil(inside('[role="tablist"]'));
    expect(await focused()).toBe("general");
    expect(await press(back)).toBe("fonts");
    expect(await press(forward)).toBe("general");
    expect(await press(forward)).toBe("words");
    expect(await press(forward)).toBe("fonts");
    expect(await press("Home")).toBe("general");
    expect(await press("End")).toBe("fonts");
    expect(await events()).toEqual(["tab:fonts", "tab:general", "tab:words", "tab:fonts", "tab:general", "tab:fonts"]);
    expect(await page().locator('[role="tab"][aria-selected="true"]').getAttribute("data-value")).toBe("fonts");
  });

  it("the toolbar is one tab stop whose arrows mirror and wrap", async () => {
    await fresh({ lang });
    await tabUntil(inside('[role="toolbar"]'));
    expect(await focused()).toBe("undo");
    expect(await press(forward)).toBe("redo");
    const [undo, redo] = await page().evaluate(() => ["undo", "redo"].map((id) => document.querySelector(`[role="toolbar"] [data-toolbar-item="${id}"]`)!.getBoundingClientRect().x));
    expect(lang === "ar" ? redo! < undo! : redo! > undo!).toBe(true);
    expect(await press("End")).toBe("remove");
    expect(await press(forward)).toBe("undo");
    expect(await press(back)).toBe("remove");
    await page().keyboard.press("Enter");
    expect(await events()).toEqual(["tool:remove"]);
    // Tab leaves the toolbar at once, and coming back lands on the item used last.
    await page().keyboard.press("Tab");
    expect(await inside('[role="toolbar"]')()).toBe(false);
    await page().keyboard.press("Shift+Tab");
    expect(await focused()).toBe("remove");
  });

  it("a number field takes Arabic-Indic digits and clamps on leaving", async () => {
    await fresh({ lang });
    await tabUntil(async () => (await focused()) === "offset");
    await page().keyboard.press("Control+A");
    await page().keyboard.insertText("٥٫٢");
    expect(await events()).toEqual(["offset:5.2"]);
    await page().keyboard.press("Control+A");
    await page().keyboard.type("80");
    await page().keyboard.press("Tab");
    expect(await events()).toEqual(["offset:5.2", "offset:8", "offset:80", "offset:50"]);
    expect(await page().inputValue("#offset")).toBe("50.0");
    await page().keyboard.press("Shift+Tab");
    await page().keyboard.press("ArrowDown");
    expect(await page().inputValue("#offset")).toBe("49.9");
    // Figures run left to right, whatever the page's direction.
    expect(await page().evaluate(() => getComputedStyle(document.querySelector("#offset")!).direction)).toBe("ltr");
  });

  it("a select of eight options searches as it is typed into and chooses with Enter", async () => {
    await fresh({ lang });
    await tabUntil(async () => (await focused()) === "bank");
    await page().keyboard.press("ArrowDown");
    await page().waitForSelector("[data-select-menu] input", { state: "visible" });
    await page().keyboard.type("misr");
    expect(await page().locator('[role="option"]').allTextContents()).toEqual(["Banque Misr"]);
    await page().keyboard.press("Enter");
    await page().waitForFunction(() => !document.querySelector("[data-select-menu]"));
    expect(await events()).toEqual(["bank:Banque Misr"]);
    expect(await focused()).toBe("bank");
  });

  it("a danger banner is an alert, and a banner with role none says nothing", async () => {
    await fresh({ lang });
    const banners = await page().evaluate(() =>
      Array.from(document.querySelectorAll("[data-banner]"), (banner) => ({ tone: banner.getAttribute("data-tone"), role: banner.getAttribute("role"), live: banner.querySelector("[aria-live]") !== null })),
    );
    expect(banners).toEqual([
      { tone: "danger", role: "alert", live: false },
      { tone: "info", role: null, live: false },
    ]);
  });

  it("a narrow toolbar moves its lowest items into the more menu, in order", async () => {
    await fresh({ lang, params: { toolbarWidth: 190 } });
    const shown = await page().evaluate(() => Array.from(document.querySelectorAll<HTMLElement>('[role="toolbar"] [data-toolbar-item]'), (button) => button.dataset.toolbarItem));
    // Priority 0 goes first (the later first), then priority 1; undo and redo (2) stay longest.
    expect(shown).toEqual(["undo", "redo", "bold"]);
    await tabUntil(inside('[role="toolbar"]'));
    expect(await press(back)).toBe("more");
    await page().keyboard.press("ArrowDown");
    await page().waitForSelector('[role="menu"]', { state: "visible" });
    const hidden = await page().evaluate(() => Array.from(document.querySelectorAll<HTMLElement>("[data-menu-item]"), (item) => item.dataset.menuItem));
    expect(hidden).toEqual(["cut", "copy", "italic", "underline", "remove"]);
    expect(await page().evaluate(() => document.activeElement?.getAttribute("data-menu-item"))).toBe("cut");
    await page().keyboard.press("End");
    await page().keyboard.press("Enter");
    await page().waitForFunction(() => !document.querySelector('[role="menu"]'));
    expect(await events()).toEqual(["tool:remove"]);
    expect(await focused()).toBe("more");
  });
});
