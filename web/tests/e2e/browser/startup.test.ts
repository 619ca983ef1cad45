// Start-up of the built web UI in Chromium (browser mode: sql.js with its image in IndexedDB):
// English and Arabic first frames, the theme and type the style sheet applies, and a start-up
// failure that "Try again" recovers from without reloading the page.
import { afterEach, describe, expect, it } from "vitest";
import { DIST, launchChromium, serveStatic, type ChromiumSession, type StaticServer } from "./support";

let browser: ChromiumSession | null = null;
let server: StaticServer | null = null;

afterEach(async () => {
  await browser?.close();
  await server?.close();
  browser = null;
  server = null;
});

/** A fresh browser on the served build; `beforeLoad` runs in the page before any page script. */
async function start(beforeLoad?: string): Promise<ChromiumSession> {
  server = await serveStatic(DIST);
  browser = await launchChromium();
  if (beforeLoad) await browser.context.addInitScript({ content: beforeLoad });
  await browser.page.goto(server.origin + "/");
  return browser;
}

/**
 * The page drawn and its ready line written: the stored preferences are applied by then, so a test
 * that changes the root's attributes is not undone by them arriving later.
 */
async function ready(session: ChromiumSession): Promise<void> {
  await session.page.waitForSelector("[data-rail]");
  await expect.poll(() => session.console.some((line) => line.startsWith("[info] ready runtime=browser "))).toBe(true);
}

async function documentState(session: ChromiumSession) {
  return session.page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    title: document.title,
  }));
}

/** Font size and line height (px) of a probe with the given classes. */
async function probe(session: ChromiumSession, classes: string) {
  return session.page.evaluate((className) => {
    const element = document.createElement("div");
    element.className = className;
    element.textContent = "kicker";
    document.body.append(element);
    const style = getComputedStyle(element);
    const result = { size: style.fontSize, lineHeight: style.lineHeight, transform: style.textTransform, spacing: style.letterSpacing };
    element.remove();
    return result;
  }, classes);
}

const bodyBackground = (session: ChromiumSession) => session.page.evaluate(() => getComputedStyle(document.body).backgroundColor);

describe("start-up in the browser", () => {
  it("starts in English, left to right, and logs the ready line", async () => {
    const session = await start();
    await ready(session);
    expect(await documentState(session)).toEqual({ lang: "en", dir: "ltr", title: "Tallyquill" });
    expect(session.console).toContain("[info] ready runtime=browser db=ok templates=0 lang=en");
    expect(await probe(session, "text-sm ny-kicker")).toMatchObject({ size: "13px", lineHeight: "20px", transform: "uppercase" });
    expect(session.console.filter((line) => line.startsWith("[pageerror]") || line.startsWith("[error]"))).toEqual([]);
  });

  it("starts in Arabic, right to left, with the Arabic type, from the local preferences", async () => {
    const session = await start(`
      if (location.protocol === "http:" && !localStorage.getItem("tallyquill.ui"))
        localStorage.setItem("tallyquill.ui", JSON.stringify({ language: "ar" }));
    `);
    await ready(session);
    expect(await documentState(session)).toEqual({ lang: "ar", dir: "rtl", title: "Tallyquill" });
    expect(session.console).toContain("[info] ready runtime=browser db=ok templates=0 lang=ar");
    expect(await probe(session, "text-sm ny-kicker")).toEqual({ size: "14px", lineHeight: "22px", transform: "none", spacing: "normal" });
    const body = await session.page.evaluate(() => ({
      font: getComputedStyle(document.body).fontFamily,
      lineHeight: getComputedStyle(document.body).lineHeight,
      fontSize: parseFloat(getComputedStyle(document.body).fontSize),
    }));
    expect(body.font.startsWith('"IBM Plex Sans Arabic"')).toBe(true);
    expect(Number.parseFloat(body.lineHeight) / body.fontSize).toBeCloseTo(1.6, 2);
  });

  it("follows the theme preference and the system scheme, and zeroes motion on request", async () => {
    const session = await start();
    await ready(session);
    const root = (script: string) => session.page.evaluate(script);
    expect(await bodyBackground(session)).toBe("rgb(238, 241, 234)");
    await session.page.emulateMedia({ colorScheme: "dark" });
    expect(await bodyBackground(session)).toBe("rgb(12, 16, 24)");
    await root(`document.documentElement.setAttribute("data-theme", "light")`);
    expect(await bodyBackground(session)).toBe("rgb(238, 241, 234)");
    await session.page.emulateMedia({ colorScheme: "light" });
    await root(`document.documentElement.setAttribute("data-theme", "dark")`);
    expect(await bodyBackground(session)).toBe("rgb(12, 16, 24)");

    const motion = () =>
      session.page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        return ["--motion-fast", "--motion-base", "--ease-emphasized"].map((name) => style.getPropertyValue(name).trim());
      });
    expect(await motion()).toEqual([".12s", ".19s", "cubic-bezier(.05, .7, .1, 1)"]);
    await root(`document.documentElement.setAttribute("data-reduce-motion", "true")`);
    expect((await motion()).slice(0, 2)).toEqual(["0s", "0s"]);
  });

  it("shows the start-up failure, and Try again starts the page without reloading it", async () => {
    // The browser refuses the first IndexedDB open of this page, as a broken or blocked profile would.
    const session = await start(`
      if (location.protocol === "http:") {
        const open = IDBFactory.prototype.open;
        let refused = false;
        IDBFactory.prototype.open = function (...args) {
          if (!refused) {
            refused = true;
            throw new DOMException("IndexedDB refused to open", "UnknownError");
          }
          return open.apply(this, args);
        };
      }
    `);
    const alert = session.page.getByRole("alert");
    await alert.waitFor();
    expect(await alert.getByRole("heading").textContent()).toBe("Tallyquill could not start");
    expect(await alert.textContent()).toContain("The local database could not be opened. Details: IndexedDB refused to open");
    expect(session.console).toContain("[error] startup failed: IndexedDB refused to open");

    await session.page.evaluate(() => Object.assign(window, { samePage: true }));
    await session.page.getByRole("button", { name: "Try again" }).click();
    await ready(session);
    expect(await session.page.evaluate(() => (window as unknown as { samePage?: boolean }).samePage)).toBe(true);
    expect(session.console).toContain("[info] ready runtime=browser db=ok templates=0 lang=en");
  });
});
