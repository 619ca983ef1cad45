// The real program's start-up as the user's first run sees it: the page opens the database through
// the host, and the host's standard error carries the page's ready line.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { TEMPLATE_SCHEMA_VERSION } from "@/app/model/template";
import onboardingAr from "@/features/onboarding/i18n/ar.json";
import { until } from "./support/until";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok templates=(\d+) lang=(\w+)\n/;
const SCREEN_SHOWN = "return !!document.querySelector('[data-rail]')";

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

/** The smallest template row the templates repository reads back as a valid template. */
const TEMPLATE_ROW = `
  INSERT INTO templates (id, name, bank_name, width_mm, height_mm, fields_json, schema_version, created_at, updated_at)
  VALUES ('6f1d2c3b-0a1b-4c2d-8e3f-4a5b6c7d8e9f', 'Test cheque', 'Test bank', 175, 80, '[]',
          ${TEMPLATE_SCHEMA_VERSION}, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');
`;

describe("desktop start-up", () => {
  it("logs the ready line on a fresh data folder, in English, with no templates", async () => {
    session = await launchDesktop();
    const stderr = await session.waitForStderr(READY);
    expect(stderr).toContain("[frontend:info] ready runtime=desktop db=ok templates=0 lang=en\n");
    expect(stderr).not.toContain("startup failed");
    await session.waitFor(SCREEN_SHOWN);
    expect(await session.title()).toBe("Tallyquill");
    expect(await session.execute("return [document.documentElement.lang, document.documentElement.dir]")).toEqual(["en", "ltr"]);
  });

  it("counts a stored template on the next start", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    await session.waitFor(SCREEN_SHOWN);
    const database = join(session.folder, "config", "com.tallyquill.app", "tallyquill.db");
    expect(existsSync(database)).toBe(true);
    // Written beside the running program, as another process would; the page reads it when it
    // starts again (a reload runs the whole start-up).
    execFileSync("sqlite3", ["-bail", database, TEMPLATE_ROW]);
    await session.execute("setTimeout(() => location.reload(), 0)");
    await session.waitForStderr(/ready runtime=desktop db=ok templates=1 lang=en\n/);
    expect(session.stderr()).not.toContain("startup failed");
  });

  it("starts right to left in Arabic under an Arabic locale, and a stored language wins afterwards", async () => {
    session = await launchDesktop({ env: { LANG: "ar_EG.UTF-8" } });
    await session.waitForStderr(/ready runtime=desktop db=ok templates=0 lang=ar\n/);
    await session.waitFor(SCREEN_SHOWN);
    expect(await session.execute("return [document.documentElement.lang, document.documentElement.dir]")).toEqual(["ar", "rtl"]);
    // The new user is greeted in Arabic, and the choice is kept as if they had made it.
    const welcome = onboardingAr.welcome.title.replace("{{appName}}", "Tallyquill");
    await session.waitFor(`return document.querySelector("[data-welcome]")?.textContent?.includes(${JSON.stringify(welcome)})`);
    const database = join(session.folder, "config", "com.tallyquill.app", "tallyquill.db");
    const storedLanguage = () => execFileSync("sqlite3", [database, "SELECT value FROM settings WHERE key = 'language'"], { encoding: "utf8" }).trim();
    await until("the stored language", storedLanguage, (value) => value === '"ar"');

    // Once the user has a language of their own (English here), the locale is not asked again.
    execFileSync("sqlite3", ["-bail", database, `UPDATE settings SET value = '"en"' WHERE key = 'language'`]);
    await session.execute(`localStorage.setItem("tallyquill.ui", JSON.stringify({ language: "en" })); setTimeout(() => location.reload(), 0)`);
    await session.waitForStderr(/ready runtime=desktop db=ok templates=0 lang=en\n/);
    expect(await session.execute("return [document.documentElement.lang, document.documentElement.dir]")).toEqual(["en", "ltr"]);
  });
});
