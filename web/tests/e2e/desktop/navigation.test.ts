// The frame in the real program: every rail entry reached with the keyboard, and the banner an
// update leaves when it reset the printer corrections, written into the database between two
// starts, in English and Arabic, until the user dismisses it (which lasts after a restart).
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { skipOnboarding } from "./support/onboarding";
import { launchDesktop, type DesktopSession } from "./support/webdriver";
import alignmentAr from "@/features/alignment/i18n/ar.json";
import alignmentEn from "@/features/alignment/i18n/en.json";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TAB = "\uE004";
const ENTER = "\uE007";
const NOTICE_KEY = "print.correctionsReset";

let session: DesktopSession | null = null;
let folder = "";

afterAll(async () => {
  await session?.dispose();
});

/** Ends the running copy, keeping its data folder for the next start. */
async function stop(): Promise<void> {
  if (!session) return;
  folder = session.folder;
  await session.dispose({ keepFolder: true });
  session = null;
}

/** Starts the program (again on the kept data, if any) and waits for the frame. */
async function start(): Promise<DesktopSession> {
  await stop();
  const fresh = !folder;
  session = await launchDesktop(folder ? { folder } : {});
  await session.waitForStderr(READY);
  await session.waitFor("return !!document.querySelector('[data-rail]')");
  // A new user is greeted first; the welcome would hold the keyboard.
  if (fresh) await skipOnboarding(session);
  return session;
}

const database = () => join(folder, "config", "com.tallyquill.app", "tallyquill.db");
const sql = (statement: string) => execFileSync("sqlite3", ["-bail", database(), statement], { encoding: "utf8" }).trim();
const quote = (value: unknown) => `'${JSON.stringify(value).replaceAll("'", "''")}'`;
const writeSetting = (key: string, value: unknown) =>
  sql(`INSERT INTO settings (key, value) VALUES ('${key}', ${quote(value)}) ON CONFLICT(key) DO UPDATE SET value = excluded.value`);

/** The text of the warning banner, once the page shows one. */
const warningBanner = (app: DesktopSession) => app.waitFor<string>("return document.querySelector('[data-banner-row] [data-tone=warning]')?.textContent");

describe("the frame in the program", () => {
  it("reaches every rail entry's screen with the keyboard", async () => {
    const app = await start();
    const entries: Array<[label: string, view: string]> = [
      ["Templates", "templates"],
      ["Single cheque", "fill"],
      ["Batch", "batch"],
      ["History", "history"],
      ["Settings", "settings"],
    ];
    for (const [label, view] of entries) {
      await app.execute("document.activeElement?.blur()");
      let reached = false;
      for (let i = 0; i < 20 && !reached; i += 1) {
        await app.pressKeys(TAB);
        reached = await app.execute<boolean>(
          "const e = document.activeElement; return !!e && (e.getAttribute('aria-label') ?? e.textContent).trim() === arguments[0]",
          label,
        );
      }
      expect(reached, label).toBe(true);
      await app.pressKeys(ENTER);
      await app.waitFor(`const v = document.querySelectorAll('[data-view]'); return v.length === 1 && v[0].dataset.view === '${view}'`);
      expect(await app.execute("return document.querySelector('[data-rail] [aria-current=page]').textContent")).toBe(label);
    }
  });

  it("shows the corrections notice stored between two starts until it is dismissed", async () => {
    await stop();
    writeSetting(NOTICE_KEY, { at: "2026-12-01T10:00:00.000Z", printers: ["Office laser"], dismissedAt: null });
    let app = await start();
    expect(await warningBanner(app)).toContain(alignmentEn.resetNotice.title);

    // Only the paper changed (no printer had corrections), and the user reads Arabic.
    await stop();
    writeSetting(NOTICE_KEY, { at: "2026-12-01T10:00:00.000Z", printers: [], dismissedAt: null });
    writeSetting("language", "ar");
    app = await start();
    expect(await app.execute("return [document.documentElement.lang, document.documentElement.dir]")).toEqual(["ar", "rtl"]);
    expect(await warningBanner(app)).toContain(alignmentAr.resetNotice.paper.title);
    await app.execute("document.querySelector(`[data-banner-row] button[aria-label='${arguments[0]}']`).focus()", alignmentAr.resetNotice.dismiss);
    await app.pressKeys(ENTER);
    await app.waitFor("return !document.querySelector('[data-banner-row]')");

    app = await start();
    await app.waitFor("return document.querySelector('[data-notice-pending]')?.dataset.noticePending === 'false'");
    expect(await app.execute("return !!document.querySelector('[data-banner-row]')")).toBe(false);
    expect(JSON.parse(sql(`SELECT value FROM settings WHERE key = '${NOTICE_KEY}'`)).dismissedAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    // Three starts of the program: more than one test's worth of time on a busy machine.
  }, 240_000);
});
