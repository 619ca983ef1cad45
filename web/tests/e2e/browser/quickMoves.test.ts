// Quick moves between screens on a slow machine: Chromium's processor slowed six times, bursts of
// rail clicks, address changes and history steps a few milliseconds apart. After each burst the
// screen shown must be the one the address names, never the one before the last move.
import type { CDPSession, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { mulberry32 } from "@/app/scan/detect/random";
import { DIST, launchChromium, onboardingDone, serveStatic, type ChromiumSession, type StaticServer } from "./support";
import { storeTemplates } from "./support/storedTemplates";

const BURSTS = 10;
const SEED = Number(process.env.TQ_BURST_SEED ?? Date.now() % 100_000);

/** Where a burst goes: rail entries by click, other addresses by the address itself. */
const rail = ["templates", "single", "batch", "history", "settings"] as const;
const addresses = ["/", "/fill", "/fill/tpl-1", "/batch", "/history", "/settings", "/templates/tpl-1", "/templates/new", "/nowhere"] as const;

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;
let cdp: CDPSession;
/** The heading each address shows, read at full speed. */
const headings = new Map<string, string>();

/** The shown screen's first heading, once a single screen stands fully shown. */
const SHOWN = `(() => {
  const views = [...document.querySelectorAll("[data-view]")];
  if (views.length !== 1 || getComputedStyle(views[0]).opacity !== "1") return null;
  const heading = views[0].querySelector("h1, h2");
  return heading ? heading.textContent : null;
})()`;

const currentPath = () => page.evaluate(() => location.hash.replace(/^#/, "").split("?")[0] || "/");

async function shownHeading(): Promise<string | null> {
  return (await page.evaluate(SHOWN)) as string | null;
}

beforeAll(async () => {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  page = browser.page;
  await page.setViewportSize({ width: 1300, height: 800 });
  await storeTemplates(page, server.origin, [sampleTemplate({ id: "tpl-1", name: "E2E burst account" })], { onboarding: onboardingDone });
  // A tab of its own, so that history steps never leave the app.
  const storing = page;
  page = await browser.context.newPage();
  await storing.close();
  await page.setViewportSize({ width: 1300, height: 800 });
  await page.goto(`${server.origin}/#/`);
  await page.waitForSelector("[data-rail]");
  for (const address of addresses) {
    await page.evaluate((path) => (location.hash = path), address);
    await page.waitForFunction(
      ([path, shown]) => (location.hash.replace(/^#/, "").split("?")[0] || "/") === path && (0, eval)(shown) !== null,
      [address, SHOWN] as const,
      { timeout: 20_000 },
    );
    // A screen that loads shows its heading once its data is in: wait for it to stop changing.
    let last = await shownHeading();
    for (let same = 0; same < 3; ) {
      await page.waitForTimeout(150);
      const now = await shownHeading();
      same = now !== null && now === last ? same + 1 : 0;
      last = now;
    }
    headings.set(address, last!);
  }
  expect(new Set(headings.values()).size).toBeGreaterThan(5);
  cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 6 });
}, 180_000);

afterAll(async () => {
  await cdp?.send("Emulation.setCPUThrottlingRate", { rate: 1 }).catch(() => {});
  await browser?.close();
  await server?.close();
});

it(`shows the address's screen after each of ${BURSTS} bursts of quick moves (seed ${SEED})`, async () => {
  const random = mulberry32(SEED);
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
  for (let burst = 0; burst < BURSTS; burst += 1) {
    const moves: string[] = [];
    const count = 3 + Math.floor(random() * 4);
    for (let move = 0; move < count; move += 1) {
      const kind = random();
      if (kind < 0.5) {
        const entry = pick(rail);
        moves.push(`rail ${entry}`);
        // A pointer click as the user's, or a click fired at once without waiting for the slowed
        // page to look ready for it.
        if (random() < 0.5) {
          const button = page.locator(`[data-tour="${entry}"] button`);
          const click = () => button.click({ force: true, noWaitAfter: true, timeout: 5_000 });
          // A forced click is tried once: a button that has no box for a moment (the slowed rail
          // folding or unfolding) is clicked again once it shows, as a user would.
          await click().catch(async () => {
            await button.waitFor({ state: "visible", timeout: 5_000 });
            await click();
          });
        } else await page.evaluate((tour) => document.querySelector<HTMLElement>(`[data-tour="${tour}"] button`)?.click(), entry);
      } else if (kind < 0.85) {
        const address = pick(addresses);
        moves.push(address);
        await page.evaluate((path) => (location.hash = path), address);
      } else {
        moves.push("back");
        await page.evaluate(() => history.back());
      }
      // Back to back, a few frames apart, or about as long as a screen takes to leave when slowed.
      const gap = random();
      await page.waitForTimeout(gap < 0.3 ? 0 : gap < 0.7 ? Math.floor(random() * 60) : 100 + Math.floor(random() * 800));
    }
    // A history step lands a moment later: the burst is over once the address stays put.
    let path = await currentPath();
    for (let same = 0; same < 3; ) {
      await page.waitForTimeout(200);
      const now = await currentPath();
      same = now === path ? same + 1 : 0;
      path = now;
    }
    const expected = headings.get(path);
    // Every move lands on one of the addresses above (a history step, on one visited before).
    expect(expected, `burst ${burst} ended at ${path}`).toBeDefined();
    await expect
      .poll(shownHeading, { timeout: 15_000, interval: 200, message: `burst ${burst} (${moves.join(", ")}) at ${path}` })
      .toBe(expected);
    // And it stays there: no late swap to another screen.
    await page.waitForTimeout(600);
    expect(await shownHeading(), `burst ${burst} (${moves.join(", ")}) after settling`).toBe(expected);
    expect(await currentPath()).toBe(path);
  }
}, 600_000);
