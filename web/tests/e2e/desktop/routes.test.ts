// Every address of the program opens its screen in the real program, each screen's code loaded
// from the program's own assets the first time its address is visited and not again after.
import { afterAll, beforeAll, expect, it } from "vitest";
import { skipOnboarding } from "./support/onboarding";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

let app: DesktopSession;

beforeAll(async () => {
  // The start-up trace names every asset the program serves.
  app = await launchDesktop({ env: { TALLYQUILL_TRACE_STARTUP: "1" } });
  await app.waitForStderr(READY);
  await skipOnboarding(app);
}, 120_000);

afterAll(async () => {
  await app?.dispose();
});

/** The scripts the program has served so far. */
function servedScripts(): Set<string> {
  const scripts = new Set<string>();
  for (const match of app.stderr().matchAll(/\[startup\] asset tallyquill:\/\/localhost(\/[^\s?#]+\.m?js)\S* \d+/g)) scripts.add(match[1]!);
  return scripts;
}

/** Goes to an address and waits for its screen alone, drawn and not crashed. */
async function visit(address: string, view: string): Promise<void> {
  await app.execute("location.hash = arguments[0]", address);
  await app.waitFor(
    `const v = document.querySelectorAll('[data-view]');
     return v.length === 1 && v[0].dataset.view === arguments[0] && v[0].textContent.trim() !== '' && !v[0].querySelector('[data-screen-crashed]');`.replaceAll("arguments[0]", JSON.stringify(view)),
    30_000,
  );
}

const screens: Array<[address: string, view: string]> = [
  ["#/templates/new", "wizard"],
  ["#/templates/e2e-no-such-template", "editor"],
  ["#/fill", "fill"],
  ["#/batch", "batch"],
  ["#/history", "history"],
  ["#/history/batch/e2e-no-such-batch", "historyBatch"],
  ["#/settings", "settings"],
  ["#/e2e-no-such-page", "notFound"],
  ["#/", "templates"],
];

it("opens every screen from its address, loading its code on the first visit only", async () => {
  for (const [address, view] of screens) {
    const before = servedScripts();
    await visit(address, view);
    const added = [...servedScripts()].filter((script) => !before.has(script));
    // The start page and the page for an unknown address come with the first script.
    if (view !== "templates" && view !== "notFound") expect(added.length, `${view}: its own scripts`).toBeGreaterThan(0);
  }
  // A second round of visits asks for nothing new.
  const loaded = servedScripts();
  for (const [address, view] of screens) await visit(address, view);
  expect([...servedScripts()].filter((script) => !loaded.has(script))).toEqual([]);
}, 240_000);
