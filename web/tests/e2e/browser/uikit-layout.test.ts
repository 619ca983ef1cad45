// Layout pieces of the kit in Chromium, in English and Arabic: a template card's menu from the
// keyboard and from a right-click, its quick actions that never open the card, and the cheque
// pager whose arrows follow the reading direction.
import { describe, expect, it } from "vitest";
import { fixtureHarness } from "./support";

const fixture = fixtureHarness("uikit-layout");
const page = fixture.page;
const fresh = (lang: "en" | "ar") => fixture.fresh({ lang, width: 1300, height: 900 });
const events = () => page().evaluate(() => window.uikit.events);
const focusedLabel = () => page().evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

async function tabTo(test: () => Promise<boolean>, limit = 60): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    if (await test()) return;
    await page().keyboard.press("Tab");
  }
  throw new Error("Tab never got there");
}

describe.each(["en", "ar"] as const)("in %s", (lang) => {
  const text =
    lang === "ar"
      ? { menu: "إجراءات القالب", open: "فتح", duplicate: "نسخ", first: "الشيك 1 من 5", second: "الشيك 2 من 5", print: "طباعة" }
      : { menu: "Template actions", open: "Open", duplicate: "Duplicate", first: "Cheque 1 of 5", second: "Cheque 2 of 5", print: "Print" };
  const forward = lang === "ar" ? "ArrowLeft" : "ArrowRight";
  const back = lang === "ar" ? "ArrowRight" : "ArrowLeft";

  it("opens a template card's menu from the keyboard and hands focus back", async () => {
    await fresh(lang);
    await tabTo(async () => (await focusedLabel()) === text.menu);
    await page().keyboard.press("Enter");
    const menu = page().getByRole("menu");
    await menu.waitFor();
    expect(await focusedLabel()).toBe(text.open);
    await page().keyboard.press("ArrowDown");
    await page().keyboard.press("Enter");
    await menu.waitFor({ state: "detached" });
    expect(await events()).toEqual(["menu:t1:click", "action:t1:duplicate"]);
    expect(await focusedLabel()).toBe(text.menu);
  });

  it("opens the same menu where a card is right-clicked", async () => {
    await fresh(lang);
    const card = page().locator('[data-template-card="grid"]').nth(1);
    await card.scrollIntoViewIfNeeded();
    const box = (await card.boundingBox())!;
    const point = { x: box.x + box.width / 2, y: box.y + box.height - 20 };
    await page().mouse.click(point.x, point.y, { button: "right" });
    const menu = page().getByRole("menu");
    await menu.waitFor();
    const placed = (await menu.boundingBox())!;
    // Below the point, or above it when the window has no room below.
    expect(Math.min(Math.abs(placed.y - point.y), Math.abs(placed.y + placed.height - point.y))).toBeLessThan(12);
    await page().keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await events()).toEqual(["menu:t2:contextmenu"]);
  });

  it("quick actions act from the keyboard and the mouse without opening the card", async () => {
    await fresh(lang);
    await tabTo(async () => (await focusedLabel()) === text.print);
    await page().keyboard.press("Enter");
    await page().keyboard.press("Space");
    const card = page().locator('[data-template-card="grid"]').first();
    await card.hover();
    await card.locator('[data-card-action="duplicate"]').click();
    await card.locator("[data-card-open]").click({ position: { x: 30, y: 30 } });
    expect(await events()).toEqual(["quick:t1:print", "quick:t1:print", "quick:t1:duplicate", "open:t1"]);
  });

  it("the pager's arrows follow the reading direction, and Home, End and the warning jump work", async () => {
    await fresh(lang);
    const pager = page().locator("[data-cheque-pager]");
    await tabTo(async () => (await focusedLabel()) === text.first);
    await page().keyboard.press(back);
    await page().keyboard.press(forward);
    expect(await focusedLabel()).toBe(text.second);
    await page().keyboard.press("End");
    await page().keyboard.press(forward);
    await page().keyboard.press("Home");
    expect(await events()).toEqual(["page:1", "page:4", "page:0"]);
    await page().locator('[data-testid="cheque-0"]').waitFor();

    // Next sits on the reading side, and its chevron points the way the cheques move.
    const [prev, next] = await Promise.all([pager.locator('[data-pager="prev"]').boundingBox(), pager.locator('[data-pager="next"]').boundingBox()]);
    expect(lang === "ar" ? next!.x < prev!.x : next!.x > prev!.x).toBe(true);
    const mirrored = await pager.locator('[data-pager="next"] svg').evaluate((svg) => getComputedStyle(svg).scale);
    expect(mirrored).toBe(lang === "ar" ? "-1 1" : "none");

    await pager.locator('[data-pager="next-warning"]').click();
    await pager.locator('[data-pager="next-warning"]').click();
    await pager.locator('[data-pager="next-warning"]').click();
    expect((await events()).slice(3)).toEqual(["page:1", "page:3", "page:1"]);
    expect(await pager.locator("[data-pager-warning]").count()).toBe(1);
  });
});
