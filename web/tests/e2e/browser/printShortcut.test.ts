// The print shortcut and the context menu in the built web UI, in English and in Arabic: Ctrl+P
// asks the page to print cheques (never the browser's own print of the screen), and the page's
// context menu shows only where the user edits text.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DIST, launchChromium, serveStatic, skipOnboarding, type ChromiumSession, type StaticServer } from "./support";

const READY = "[data-rail]";

// Counts the page's print requests, the browser's print and the context menus the page let through;
// installed after start-up, so it sees what the page's own listeners decided.
const PROBE = `
  window.__probe = { requests: 0, prints: 0, keysSeen: 0, defaultStopped: 0, menus: [] };
  window.addEventListener("tallyquill:print-request", () => { window.__probe.requests += 1; });
  window.addEventListener("beforeprint", () => { window.__probe.prints += 1; });
  const print = window.print.bind(window);
  window.print = () => { window.__probe.prints += 1; return print(); };
  document.addEventListener("keydown", (event) => { if (event.code === "KeyP") window.__probe.keysSeen += 1; });
  // The page's own listener on the window comes first, so this one sees whether it stopped the print.
  window.addEventListener("keydown", (event) => { if (event.code === "KeyP" && event.defaultPrevented) window.__probe.defaultStopped += 1; }, true);
  window.addEventListener("contextmenu", (event) => { window.__probe.menus.push(event.defaultPrevented ? "suppressed" : "shown"); });
  const fields = document.createElement("div");
  fields.innerHTML = '<input id="name" type="text"><input id="locked" type="text" readonly value="locked">' +
    '<textarea id="notes"></textarea><p id="plain">Plain text</p>';
  document.body.prepend(fields);
`;

interface Probe {
  requests: number;
  prints: number;
  keysSeen: number;
  defaultStopped: number;
  menus: string[];
}

const RESET = `Object.assign(window.__probe, { requests: 0, prints: 0, keysSeen: 0, defaultStopped: 0, menus: [] });
  document.activeElement?.blur();`;

describe.each(["en", "ar"])("in %s", (language) => {
  let server: StaticServer;
  let browser: ChromiumSession;

  beforeAll(async () => {
    server = await serveStatic(DIST);
    browser = await launchChromium();
    await browser.context.addInitScript({
      content: `if (!localStorage.getItem("tallyquill.ui")) localStorage.setItem("tallyquill.ui", JSON.stringify({ language: "${language}" }));`,
    });
    await skipOnboarding(browser.page, server.origin);
    await browser.page.goto(server.origin + "/");
    await browser.page.waitForSelector(READY);
    expect(await browser.page.evaluate(() => document.documentElement.lang)).toBe(language);
    await browser.page.evaluate(PROBE);
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  const fresh = () => browser.page.evaluate(RESET);

  const probe = () => browser.page.evaluate(() => (window as unknown as { __probe: Probe }).__probe);

  it("Ctrl+P in a text field asks the page to print and never opens the browser's print", async () => {
    await fresh();
    await browser.page.focus("#name");
    await browser.page.keyboard.press("Control+KeyP");
    await browser.page.keyboard.press("Control+Shift+KeyP");
    expect(await probe()).toMatchObject({ requests: 2, prints: 0, keysSeen: 0, defaultStopped: 2 });
  });

  it("Ctrl+Alt+P does nothing", async () => {
    await fresh();
    await browser.page.focus("#name");
    await browser.page.keyboard.press("Control+Alt+KeyP");
    expect(await probe()).toMatchObject({ requests: 0, prints: 0, keysSeen: 1, defaultStopped: 0 });
  });

  it("holding Ctrl+P asks once", async () => {
    await fresh();
    const { keyboard } = browser.page;
    await keyboard.down("Control");
    for (let i = 0; i < 5; i += 1) await keyboard.down("KeyP");
    await keyboard.up("KeyP");
    await keyboard.up("Control");
    expect(await probe()).toMatchObject({ requests: 1, prints: 0, keysSeen: 0, defaultStopped: 5 });
  });

  it("shows the context menu in an editable text area only", async () => {
    await fresh();
    for (const selector of ["#locked", "#notes", "#plain", "#name"]) await browser.page.click(selector, { button: "right" });
    expect((await probe()).menus).toEqual(["suppressed", "shown", "suppressed", "shown"]);
  });
});
