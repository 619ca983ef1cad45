// A new user's first start of the real program, by keyboard: the welcome, the seven tour stops to
// Done, the first-cheque card, and the flags kept in the database so that a restart neither greets
// nor tours again.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const ENTER = "\uE007";

let session: DesktopSession | null = null;
let folder = "";

afterAll(async () => {
  await session?.dispose();
});

async function start(): Promise<DesktopSession> {
  if (session) {
    folder = session.folder;
    await session.dispose({ keepFolder: true });
  }
  session = await launchDesktop(folder ? { folder } : {});
  await session.waitForStderr(READY);
  await session.waitFor("return !!document.querySelector('[data-rail]')");
  return session;
}

const onboardingRow = () =>
  JSON.parse(
    execFileSync("sqlite3", [join(session!.folder, "config", "com.tallyquill.app", "tallyquill.db"), "SELECT value FROM settings WHERE key = 'onboarding'"], {
      encoding: "utf8",
    }).trim() || "null",
  ) as Record<string, boolean> | null;

/** The bubble of stop `n` is placed and its primary button holds focus. */
const stopShown = (app: DesktopSession, n: number) =>
  app.waitFor<boolean>(
    `const bubble = document.querySelector("[data-coach-bubble]");
     return bubble?.querySelector("[data-coach-counter]")?.textContent?.replace(/\\s+/g, " ") === "${n} / 7" &&
       bubble.style.visibility === "visible" && bubble.querySelector("[data-coach-next]").contains(document.activeElement);`,
  );

describe("a new user's first start", () => {
  it("welcomes, tours the rail to Done, shows the guide, and remembers it all after a restart", async () => {
    const app = await start();
    await app.waitFor("return !!document.querySelector('[data-welcome]')");
    expect(await app.execute<string>("return document.activeElement?.textContent")).toBe("Take the tour");
    await app.pressKeys(ENTER);
    for (let n = 1; n <= 7; n += 1) {
      await stopShown(app, n);
      await app.pressKeys(ENTER);
    }
    await app.waitFor("return !document.querySelector('[data-coach-bubble]')");
    await app.waitFor("return document.querySelector('[data-first-cheque-guide] [data-guide-progress]')?.textContent === '0 of 8 done'");

    const again = await start();
    expect(onboardingRow()).toEqual({ welcomeSeen: true, tourDone: true, guideDismissed: false, guideCollapsed: false, guideDone: false });
    await again.waitFor("return !!document.querySelector('[data-first-cheque-guide]')");
    expect(await again.execute<boolean>("return !document.querySelector('[data-welcome]') && !document.querySelector('[data-coach-bubble]')")).toBe(true);
  });
});
