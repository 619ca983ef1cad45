// The update banner in Chromium over a stand-in host, driven from the keyboard in English and
// Arabic: what the rail and the header say in each phase, Later until the phase changes, the
// release notes beside the card, the restart, the retry, the download link and the greeting after
// an update. Then the built page in a plain browser, which has no host and so no banner.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ar from "../../../src/features/updates/i18n/ar.json";
import en from "../../../src/features/updates/i18n/en.json";
import { DIST, launchChromium, openHarness, serveStatic, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

const page = () => harness.page;
const tables = { en, ar } as const;
type Lang = keyof typeof tables;

/** A text of the table filled in as the page fills it (the version bare, without its isolates). */
function text(lang: Lang, key: string, values: Record<string, string> = {}): string {
  const found = key.split(".").reduce<unknown>((table, part) => (table as Record<string, unknown>)[part], tables[lang]);
  return Object.entries({ appName: "Tallyquill", ...values }).reduce((out, [name, value]) => out.replaceAll(`{{${name}}}`, value), found as string);
}

const V = "0.3.0";
const status = (over: Record<string, unknown>) => ({
  phase: "idle",
  version: V,
  progress: null,
  notesEn: null,
  notesAr: null,
  required: false,
  error: null,
  install: "auto",
  updatedFrom: null,
  ...over,
});

async function open(lang: Lang, first: Record<string, unknown> | null, options: { reduceMotion?: boolean; width?: number } = {}) {
  await harness.open("update-banner", { lang, width: options.width ?? 1300, params: { status: first }, reduceMotion: options.reduceMotion ?? false });
}
const push = (next: Record<string, unknown>) => page().evaluate((s) => window.fakeHost.push(s), next);
const commands = () => page().evaluate(() => window.fakeHost.commands.filter((c) => !c.startsWith("plugin:")));

/** What each place shows: its title (isolates removed) and its buttons' names, or null. */
async function shown() {
  return page().evaluate(() => {
    const read = (variant: string) => {
      const card = document.querySelector(`[data-update-banner="${variant}"]`);
      if (!card) return null;
      const name = (s: string) => {
        const el = card.querySelector(s);
        return el ? (el.getAttribute("aria-label") ?? el.textContent ?? "").trim() : null;
      };
      return {
        state: card.getAttribute("data-update-state"),
        title: (card.querySelector("[data-update-title]")?.textContent ?? "").replace(/[\u2066-\u2069]/g, ""),
        primary: name("[data-update-primary]"),
        secondary: name("[data-update-secondary]"),
        percent: card.querySelector("[data-update-percent]")?.textContent ?? null,
      };
    };
    return { rail: read("rail"), header: read("header") };
  });
}
async function waitForState(state: string | null) {
  await page().waitForFunction(
    (want) => {
      const cards = [...document.querySelectorAll("[data-update-banner]")];
      return want === null ? cards.length === 0 : cards.length === 2 && cards.every((c) => c.getAttribute("data-update-state") === want);
    },
    state,
  );
}

/** Moves focus with Tab until an element matching `selector` has it, as a keyboard user would. */
async function tabTo(selector: string, limit = 25): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    if (await page().evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
    await page().keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${selector}`);
}

describe.each(["en", "ar"] as const)("the update banner in %s", (lang) => {
  const t = (key: string, values?: Record<string, string>) => text(lang, key, values);

  it("says in the rail and the header what each phase means", async () => {
    await open(lang, null);
    const cases: [Record<string, unknown>, string | null, Record<string, unknown>?][] = [
      [{ phase: "ready" }, "ready", { rail: t("ready", { version: V }), header: t("ready", { version: V }), primary: t("restart") }],
      [{ phase: "available", install: "manual" }, "ready", { rail: t("rail.availableManual", { version: V }), header: t("availableManual", { version: V }), primary: t("download") }],
      [{ phase: "error", error: "verify" }, "error", { rail: t("rail.error.verify"), header: t("error.verify"), primary: t("tryAgain") }],
      [{ phase: "error", error: "backup" }, "error", { rail: t("rail.error.backup"), header: t("error.backup"), primary: t("tryAgain") }],
      [{ phase: "downloading", progress: 0.5 }, "downloading", { rail: t("downloading"), header: t("downloading"), primary: null, percent: "50%" }],
      [{ phase: "available", install: "auto" }, "available", { rail: t("downloading"), header: t("downloading"), primary: null, percent: null }],
      [{ phase: "installing" }, "installing", { rail: t("rail.installing"), header: t("installing", { version: V }), primary: null, secondary: null }],
      [{ phase: "error" }, null],
      [{ phase: "checking" }, null],
      [{ phase: "idle" }, null],
    ];
    for (const [over, state, expected] of cases) {
      await push(status(over));
      await waitForState(state);
      if (!expected) continue;
      const { rail, header } = await shown();
      const label = JSON.stringify(over);
      expect(rail?.title, label).toBe(expected.rail);
      expect(header?.title, label).toBe(expected.header);
      expect([rail?.primary, header?.primary], label).toEqual([expected.primary, expected.primary]);
      if ("secondary" in expected) expect([rail?.secondary, header?.secondary], label).toEqual([null, null]);
      else expect([rail?.secondary, header?.secondary], label).toEqual([t("later"), t("later")]);
      if ("percent" in expected) expect(rail?.percent, label).toBe(expected.percent);
    }
  });

  it("puts the banner away with Later until the phase changes", async () => {
    await open(lang, status({ phase: "downloading", progress: 0.25 }));
    await waitForState("downloading");
    expect((await shown()).rail?.percent).toBe("25%");
    await tabTo('[data-update-banner="rail"] [data-update-secondary]');
    await page().keyboard.press("Enter");
    await waitForState(null);
    await push(status({ phase: "downloading", progress: 0.8 }));
    await push(status({ phase: "ready" }));
    await waitForState("ready");
    // The header's close button is the same Later.
    await tabTo('[data-update-banner="header"] [data-update-secondary]');
    await page().keyboard.press("Enter");
    await waitForState(null);
  });

  it("opens the release notes beside each card and closes them by Escape or a press outside", async () => {
    await open(lang, status({ phase: "ready", notesEn: "- Faster batches\n\n• Arabic words fixed\nThanks.", notesAr: "- دفعات أسرع\n\n• تصحيح الكلمات العربية\nشكرًا." }));
    await waitForState("ready");
    const rtl = lang === "ar";

    const geometry = (variant: string) =>
      page().evaluate((v) => {
        const rect = (s: string) => document.querySelector(s)!.getBoundingClientRect().toJSON() as DOMRect;
        return {
          card: rect(`[data-update-banner="${v}"]`),
          pop: rect(`[data-update-notes="${v}"]`),
          bullets: document.querySelectorAll(`[data-update-notes="${v}"] [data-notes-bullet]`).length,
          paragraphs: document.querySelectorAll(`[data-update-notes="${v}"] [data-notes-paragraph]`).length,
          label: document.querySelector(`[data-update-notes="${v}"]`)!.getAttribute("aria-labelledby"),
          focusInside: document.querySelector(`[data-update-notes="${v}"]`)!.contains(document.activeElement),
        };
      }, variant);

    await tabTo('[data-update-banner="header"] [data-update-notes-link]');
    await page().keyboard.press("Enter");
    await page().waitForSelector('[data-update-notes="header"]', { state: "visible" });
    const header = await geometry("header");
    expect([header.bullets, header.paragraphs]).toEqual([2, 1]);
    expect(header.focusInside).toBe(true);
    expect(header.pop.top - header.card.bottom).toBeCloseTo(8, 0);
    if (rtl) expect(header.pop.left).toBeCloseTo(header.card.left, 0);
    else expect(header.pop.right).toBeCloseTo(header.card.right, 0);
    expect(await page().textContent(`[data-update-notes="header"] h2`)).toBe(t("whatsNew"));
    await page().keyboard.press("Escape");
    await page().waitForSelector('[data-update-notes="header"]', { state: "detached" });
    expect(await page().evaluate(() => document.activeElement?.hasAttribute("data-update-notes-link"))).toBe(true);

    await tabTo('[data-update-banner="rail"] [data-update-notes-link]');
    await page().keyboard.press("Enter");
    await page().waitForSelector('[data-update-notes="rail"]', { state: "visible" });
    const rail = await geometry("rail");
    expect(rail.card.top - rail.pop.bottom).toBeCloseTo(8, 0);
    if (rtl) expect(rail.pop.right).toBeCloseTo(rail.card.right, 0);
    else expect(rail.pop.left).toBeCloseTo(rail.card.left, 0);
    expect(rail.pop.width).toBeLessThanOrEqual(18 * 16 + 0.5);
    // A press inside the pop-over keeps it; one outside closes it.
    await page().mouse.click(rail.pop.left + 20, rail.pop.bottom - 10);
    expect(await page().isVisible('[data-update-notes="rail"]')).toBe(true);
    await page().click("[data-main-button]");
    await page().waitForSelector('[data-update-notes="rail"]', { state: "detached" });
  });

  it("restarts once however often it is pressed, and is back with Try again when the installer fails", async () => {
    await open(lang, status({ phase: "ready" }));
    await waitForState("ready");
    await page().evaluate(() => (window.fakeHost.installFails = false));
    await tabTo('[data-update-banner="rail"] [data-update-primary]');
    await page().keyboard.press("Enter");
    await page().keyboard.press("Enter");
    await waitForState("installing");
    // The install is asked for once the pending edits and the database are dealt with.
    await page().waitForFunction(() => window.fakeHost.commands.includes("update_install"));
    expect((await commands()).filter((c) => c === "update_install")).toEqual(["update_install"]);

    await open(lang, status({ phase: "ready" }));
    await waitForState("ready");
    await page().evaluate(() => (window.fakeHost.installFails = true));
    await tabTo('[data-update-banner="header"] [data-update-primary]');
    // The host closed the database before it tried: the page starts again rather than run without one.
    const reloaded = page().waitForEvent("load");
    await page().keyboard.press("Enter");
    await reloaded;
    await page().waitForFunction(() => document.documentElement.dataset.harness === "mounted");
    // The host reports the failed step itself.
    await push(status({ phase: "error", error: "install" }));
    await waitForState("error");
    expect((await shown()).header?.title).toBe(t("error.install"));
    await page().evaluate(() => (window.fakeHost.status = { phase: "checking", version: null }));
    await tabTo('[data-update-banner="header"] [data-update-primary]');
    await page().keyboard.press("Enter");
    await waitForState(null);
    expect((await commands()).at(-1)).toBe("update_check");
  });

  it("copies the download link, and says where to go when the clipboard refuses", async () => {
    await open(lang, status({ phase: "available", install: "manual" }));
    await waitForState("ready");
    await tabTo('[data-update-banner="rail"] [data-update-primary]');
    await page().keyboard.press("Enter");
    const toast = await page().waitForSelector('[data-toast][data-tone="success"]');
    const clean = (s: string | null) => (s ?? "").replace(/[\u2066-\u2069]/g, "");
    expect(clean(await toast.textContent())).toContain(t("linkCopied"));
    expect(clean(await toast.textContent())).toContain(t("linkCopiedBody", { url: "tallyquill.app/download" }));
    expect(await page().evaluate(() => window.fakeHost.copied)).toEqual(["https://tallyquill.app/download"]);

    await page().evaluate(() => (window.fakeHost.clipboardFails = true));
    await page().keyboard.press("Enter");
    const info = await page().waitForSelector('[data-toast][data-tone="info"]');
    expect(clean(await info.textContent())).toContain(t("linkNotCopied", { url: "tallyquill.app/download" }));
  });

  it("greets once after an update arrived", async () => {
    await open(lang, status({ version: null, updatedFrom: "0.2.1" }));
    const toast = await page().waitForSelector('[data-toast][data-tone="success"]');
    expect((await toast.textContent())?.replace(/[\u2066-\u2069]/g, "")).toContain(t("updated", { version: "0.2.2" }));
    await push(status({ version: null, updatedFrom: "0.2.1", phase: "checking" }));
    expect(await page().locator('[data-toast][data-tone="success"]').count()).toBe(1);
  });
});

it.each([
  [false, "ny-update-drop"],
  [true, "none"],
])("the download icon bobs unless motion is reduced (%s)", async (reduceMotion, animation) => {
  await open("en", status({ phase: "downloading" }), { reduceMotion });
  await waitForState("downloading");
  expect(await page().evaluate(() => getComputedStyle(document.querySelector('[data-update-icon="download"]')!).animationName)).toBe(animation);
});

it("shows no banner in the built page outside the desktop program", async () => {
  const server = await serveStatic(DIST);
  const browser = await launchChromium();
  try {
    await browser.page.goto(server.origin + "/");
    await browser.page.waitForSelector("[data-rail]");
    await browser.page.waitForSelector("[data-printer-label]");
    expect(await browser.page.locator("[data-update-banner]").count()).toBe(0);
  } finally {
    await browser.close();
    await server.close();
  }
});
