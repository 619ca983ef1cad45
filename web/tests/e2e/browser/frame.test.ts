// The frame in the web UI served from its sources: a throw in the rail shows the frame's own crash
// view with a reload and logs it, and crossing 1200 px keeps what is open ("How to load a cheque",
// an open settings disclosure, the alignment test mid-way).
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openHarness, skipOnboardingInPage, type HarnessSession } from "./support";

let session: HarnessSession;
let page: Page;

beforeAll(async () => {
  session = await openHarness();
  page = session.page;
  await page.setViewportSize({ width: 1300, height: 820 });
  await page.goto(`${session.origin}/`);
  await page.waitForSelector("[data-rail]", { timeout: 60_000 });
  await skipOnboardingInPage(page);
}, 120_000);

afterAll(async () => {
  await session?.close();
});

/** Crosses the 1200 px line and back, waiting for the rail to change each time. */
async function crossRegularWidth() {
  await page.setViewportSize({ width: 1100, height: 820 });
  await page.waitForSelector('[data-rail="icons"]');
  await page.setViewportSize({ width: 1300, height: 820 });
  await page.waitForSelector('[data-rail="full"]');
}

describe("crossing 1200 px", () => {
  it("keeps How to load a cheque open", async () => {
    await page.goto(`${session.origin}/#/`);
    await page.locator('[data-tour="help"] button').click();
    await page.locator('[role="menuitem"]').nth(2).click();
    await page.waitForSelector("[data-loading-help]");
    await crossRegularWidth();
    expect(await page.locator("[data-loading-help]").count()).toBe(1);
    await page.keyboard.press("Escape");
    await page.waitForSelector("[data-loading-help]", { state: "detached" });
  });

  it("keeps an open settings disclosure open and the alignment test where it was", async () => {
    await page.goto(`${session.origin}/#/settings?section=printers`);
    await page.locator("[data-printers-advanced] button").first().click();
    const rotation = page.locator('[data-printers-advanced] [role="radiogroup"]');
    await rotation.waitFor();
    await crossRegularWidth();
    expect(await rotation.isVisible()).toBe(true);

    await page.locator('[data-tour="alignment-test"] button').click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.waitFor();
    const title = await dialog.locator("h2").first().textContent();
    await crossRegularWidth();
    expect(await dialog.count()).toBe(1);
    expect(await dialog.locator("h2").first().textContent()).toBe(title);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });
});

describe("a throw in the frame", () => {
  it("shows the frame's crash view with a reload, and logs the crash", async () => {
    await page.goto(`${session.origin}/#/`);
    await page.waitForSelector('[data-view="templates"]');
    const logged = page.waitForEvent("console", { predicate: (message) => message.type() === "error" && message.text().startsWith("frame crashed: E2E rail fault") });
    // The rail asks each entry whether it is the active one: make the last entry throw.
    await page.evaluate(`(async () => {
      const { navItems } = await import("/src/app/shell/navigation.ts");
      navItems[4].isActive = () => { throw new Error("E2E rail fault"); };
      location.hash = "#/batch";
    })()`);
    await page.waitForSelector("[data-frame-crashed]");
    expect(await page.locator("[data-frame-crashed] h2").textContent()).toBe("Something went wrong");
    expect(await page.locator("[data-frame-crashed]").textContent()).toContain("E2E rail fault");
    expect((await logged).text()).toMatch(/^frame crashed: E2E rail fault\n/);

    // Reload starts the page again, whole.
    await page.locator("[data-frame-crashed] button").click();
    await page.waitForSelector("[data-rail]");
    expect(await page.locator("[data-frame-crashed]").count()).toBe(0);
  });
});
