// The start page in the Vite-served web UI (browser mode: sql.js in the page), by keyboard, in
// English and Arabic: the empty state, cards, search, the card menu, duplicate and delete, recent
// activity, the printer card, and the layout at the window widths users have.
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { updatedDate } from "@/features/templates/templatesModel";
import { openHarness, skipOnboardingInPage, type HarnessSession } from "./support";

const SHOTS = join(tmpdir(), "tq-templates-shots");
mkdirSync(SHOTS, { recursive: true });

const texts = {
  en: { empty: "No templates yet", copy: "Shared scan (copy)", duplicated: "Template duplicated", deleted: "Template deleted", noFields: "no fields yet", printed: "Printed" },
  ar: { empty: "لا توجد قوالب بعد", copy: "Shared scan (نسخة)", duplicated: "أُنشئت نسخة من القالب", deleted: "حُذف القالب", noFields: "لا توجد حقول بعد", printed: "مطبوع" },
};

let session: HarnessSession;
let page: Page;

beforeAll(async () => {
  session = await openHarness();
  page = session.page;
  await page.setViewportSize({ width: 1300, height: 900 });
  await page.goto(`${session.origin}/`);
  await page.waitForSelector("[data-templates-screen]", { timeout: 60_000 });
  await skipOnboardingInPage(page);
});

afterAll(async () => {
  await session?.close();
});

function inPage(body: string, arg: unknown = null): Promise<unknown> {
  return page.evaluate(`(async (arg) => { ${body} })(${JSON.stringify(arg)})`);
}

/** Shows the start page afresh (it reads the templates when it mounts), in `language`. */
async function showIn(language: "en" | "ar") {
  await page.goto(`${session.origin}/#/history`);
  await page.waitForFunction(() => !document.querySelector("[data-templates-screen]"));
  await page.goto(`${session.origin}/#/`);
  await page.waitForSelector("[data-templates-screen]");
  if ((await page.evaluate(() => document.documentElement.lang)) !== language) {
    await page.focus(`[role=radio]:has([lang=${language}])`);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
}

async function clearTemplates() {
  await inPage(`const { getServices } = await import("/src/app/data/services.ts");
    const repo = getServices().repos.templates;
    for (const t of await repo.list()) await repo.remove(t.id);`);
}

/** Stores `count` sample templates named `${name} 0`, `${name} 1`, … */
async function storeTemplates(count: number, name: string) {
  await inPage(`const { getServices } = await import("/src/app/data/services.ts");
    const { sampleTemplate } = await import("/src/app/model/testdata/sampleTemplate.ts");
    for (let i = 0; i < arg.count; i += 1) await getServices().repos.templates.save(sampleTemplate({ id: "tq-list-" + arg.name + "-" + i, name: arg.name + " " + i }));`, { count, name });
}

const names = () => page.locator("[data-template-card] h3, [data-template-card] [data-card-name]").allInnerTexts();

/** Boxes of the screen's parts: none may overlap another or leave the window. */
async function layoutProblems(): Promise<string[]> {
  return page.evaluate(() => {
    const problems: string[] = [];
    const root = document.scrollingElement!;
    if (root.scrollWidth > root.clientWidth) problems.push(`horizontal scroll ${root.scrollWidth} > ${root.clientWidth}`);
    const parts = [
      ...document.querySelectorAll("[data-templates-screen] header button, [data-templates-screen] header input, [data-templates-screen] header [role=radiogroup]"),
      ...document.querySelectorAll("[data-template-card]"),
      ...document.querySelectorAll("[data-side-column] > *"),
    ];
    const boxes = parts.map((el) => el.getBoundingClientRect());
    boxes.forEach((box, i) => {
      if (box.left < -0.5 || box.right > window.innerWidth + 0.5) problems.push(`part ${i} leaves the window`);
      boxes.forEach((other, j) => {
        if (j <= i) return;
        const overlap = Math.min(box.right, other.right) - Math.max(box.left, other.left) > 1 && Math.min(box.bottom, other.bottom) - Math.max(box.top, other.top) > 1;
        const [a, b] = [parts[i]!, parts[j]!];
        if (overlap && !a.contains(b) && !b.contains(a)) problems.push(`parts ${i} and ${j} overlap`);
      });
    });
    return problems;
  });
}

describe.each(["en", "ar"] as const)("in %s", (language) => {
  const text = texts[language];

  it("starts empty, then lists a template without fields with its size", async () => {
    await clearTemplates();
    await showIn(language);
    await page.getByText(text.empty).waitFor();
    expect(await page.locator("[data-guide-keep-clear]").count()).toBeGreaterThan(0);
    expect(await page.locator("[data-tour=new]").count()).toBe(1);
    await page.screenshot({ path: join(SHOTS, `empty-${language}-1300.png`) });

    await inPage(`const { getServices } = await import("/src/app/data/services.ts");
      await getServices().repos.templates.save(arg);`, sampleTemplate({ id: "tq-list-bare", name: "Bare", fields: [] }));
    await showIn(language);
    await page.locator("[data-template-card]").first().waitFor();
    const card = await page.locator("[data-template-card]").first().innerText();
    expect(card).toContain(text.noFields);
    expect(card).toMatch(/175 × 80/);
  });

  it("duplicates by the card's menu and deletes the copy, all by keyboard", async () => {
    await clearTemplates();
    await inPage(`const { getServices } = await import("/src/app/data/services.ts");
      await getServices().repos.templates.save(arg);`, sampleTemplate({ id: "tq-list-shared", name: "Shared scan" }));
    await showIn(language);
    await page.locator("[data-template-card]").first().waitFor();

    await page.focus("[data-card-menu]");
    await page.keyboard.press("Enter");
    const items = await page.locator("[role=menuitem]").allInnerTexts();
    expect(items).toHaveLength(8);
    // Opened from the keyboard, the menu hangs at its button.
    const button = (await page.locator("[data-card-menu]").boundingBox())!;
    const menu = (await page.locator("[role=menu]").boundingBox())!;
    expect(Math.min(Math.abs(menu.y - (button.y + button.height)), Math.abs(menu.y + menu.height - button.y))).toBeLessThan(12);
    expect(Math.min(Math.abs(menu.x - button.x), Math.abs(menu.x + menu.width - (button.x + button.width)))).toBeLessThan(12);
    await page.locator("[role=menuitem]").nth(5).focus();
    await page.keyboard.press("Enter");
    await page.getByText(text.duplicated).waitFor();
    await expect.poll(() => page.locator("[data-template-card]").count()).toBe(2);
    await expect.poll(() => page.locator("[data-template-card]").allInnerTexts()).toEqual(expect.arrayContaining([expect.stringContaining(text.copy)]));

    // The first menu has gone (and handed its focus back) before the next one opens.
    await page.locator("[role=menu]").waitFor({ state: "detached" });
    const copyCard = page.locator("[data-template-card]", { hasText: text.copy });
    await copyCard.locator("[data-card-menu]").focus();
    await page.keyboard.press("Enter");
    await page.locator("[role=menu]").waitFor();
    await page.locator("[role=menuitem]").last().focus();
    await page.keyboard.press("Enter");
    await page.locator("[role=dialog] button").last().focus();
    await page.keyboard.press("Enter");
    await page.getByText(text.deleted).waitFor();
    await expect.poll(() => page.locator("[data-template-card]").count()).toBe(1);
  });

  it("searches by the directory's Arabic bank name, and Escape empties the search", async () => {
    await clearTemplates();
    await inPage(`const { getServices } = await import("/src/app/data/services.ts");
      for (const t of arg) await getServices().repos.templates.save(t);`, [
      sampleTemplate({ id: "tq-list-cib", name: "Payroll", bankName: "Commercial International Bank" }),
      sampleTemplate({ id: "tq-list-other", name: "Rent", bankName: "Banque Misr" }),
    ]);
    await showIn(language);
    await page.locator("[data-template-card]").nth(1).waitFor();
    await page.focus("input[type=search]");
    await page.keyboard.type("التجاري");
    // A card the search leaves out is hidden: out of sight, of the Tab order and of screen readers.
    await expect.poll(() => page.locator("[data-template-card]:visible").count()).toBe(1);
    expect(await page.getByRole("button", { name: "Rent", exact: true }).count()).toBe(0);
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator("[data-template-card]:visible").count()).toBe(2);
    expect(await page.inputValue("input[type=search]")).toBe("");
  });

  it("draws a far card's cheque, quick actions and menu once it nears the view; its open button keeps the focus that brought it near", async () => {
    await clearTemplates();
    await storeTemplates(60, "E2E far");
    await showIn(language);
    const last = page.locator("[data-template-card]").nth(59);
    await last.waitFor({ state: "attached" });
    const parts = () =>
      last.evaluate((card) => ({
        undrawn: card.querySelectorAll("[data-undrawn]").length,
        actions: card.querySelectorAll("[data-card-action]").length,
        icons: card.querySelectorAll("[data-card-action] svg, [data-card-menu] svg").length,
        menu: card.querySelectorAll("[data-card-menu]").length,
        // The card's first button opens it, in either layout.
        opens: card.querySelector("button")?.matches("[data-card-open], :not([data-card-action], [data-card-menu])") ?? false,
      }));
    expect(await parts()).toEqual({ undrawn: 1, actions: 0, icons: 0, menu: 0, opens: true });
    // Focused, the far card's open button is scrolled into sight: the card is drawn around it.
    await last.evaluate((card) => {
      const open = card.querySelector("button")!;
      (window as unknown as { focusedOpen: Element }).focusedOpen = open;
      open.focus();
    });
    await expect.poll(parts).toEqual({ undrawn: 0, actions: 4, icons: 5, menu: 1, opens: true });
    expect(await page.evaluate(() => document.activeElement === (window as unknown as { focusedOpen: Element }).focusedOpen)).toBe(true);
    await page.keyboard.press("Tab");
    expect(await last.evaluate((card) => card.querySelector("[data-card-action]") === document.activeElement)).toBe(true);
    await page.evaluate(() => document.scrollingElement!.scrollTo(0, 0));
  });

  it("searches the whole of a long list: the far cards it shows are drawn before the page is painted, and an empty search shows every card again", async () => {
    await clearTemplates();
    await storeTemplates(60, "E2E long");
    await showIn(language);
    const cards = page.locator("[data-template-card]");
    await cards.nth(59).waitFor({ state: "attached" });
    // The first text of a card is its name, in either layout.
    const names = await cards.evaluateAll((all) => all.map((card) => card.querySelector("[data-truncated-text]")!.textContent!));
    const query = names[55]!;
    const matching = names.filter((name) => name.includes(query)).length;
    const shown = () => page.evaluate(() => [...document.querySelectorAll("[data-template-card]")].filter((card) => card.checkVisibility()).length);
    expect(await cards.nth(55).evaluate((card) => card.querySelector("[data-undrawn]") !== null)).toBe(true);
    await page.fill("input[type=search]", query);
    // Read at once: the search's own render draws them.
    const found = await page.evaluate(() =>
      [...document.querySelectorAll("[data-template-card]")]
        .filter((card) => card.checkVisibility())
        .map((card) => ({ name: card.querySelector("[data-truncated-text]")!.textContent, undrawn: card.querySelector("[data-undrawn]") !== null })),
    );
    expect(found.map((card) => card.name)).toContain(query);
    expect(found).toHaveLength(matching);
    expect(found.filter((card) => card.undrawn)).toEqual([]);
    await page.fill("input[type=search]", "");
    await expect.poll(shown).toBe(60);
  });

  it("on its first display the cards in sight rise one after another and the others come in at rest; a copy made later rises at once", async () => {
    await clearTemplates();
    await storeTemplates(50, "E2E rise");
    // Shown again once in its language: the window shows what it showed when the cards mounted.
    await showIn(language);
    await showIn(language);
    await page.locator("[data-template-card]").nth(49).waitFor({ state: "attached" });
    // Each card's way in, in the list's order: its animation and delay, and whether the window
    // shows it, read once every card is there.
    const entrances = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("[data-template-card]")].map((card) => {
          const style = getComputedStyle(card.parentElement!);
          const box = card.getBoundingClientRect();
          return { way: style.animationName === "none" ? "at rest" : style.animationDelay, inSight: box.top < innerHeight && box.bottom > 0 };
        }),
      );
    const first = await entrances();
    // The cards that rose are the list's first, each after its place's delay; every card in sight
    // is among them (the window shows three rows and more), and all the others are at rest.
    const rose = first.findIndex((card) => card.way === "at rest");
    expect(rose).toBeGreaterThanOrEqual(9);
    expect(first.slice(0, rose).map((card) => card.way)).toEqual(first.slice(0, rose).map((_, index) => `${Math.round(Math.min(index, 11) * 18) / 1000}s`));
    expect(first.slice(rose).every((card) => card.way === "at rest" && !card.inSight)).toBe(true);
    expect(first.slice(0, rose).filter((card) => !card.inSight).length).toBeLessThanOrEqual(4);

    await page.focus("[data-card-menu]");
    await page.keyboard.press("Enter");
    await page.locator("[role=menuitem]").nth(5).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator("[data-template-card]").count()).toBe(51);
    const copy = await page.locator("[data-template-card]", { hasText: `E2E rise 0 ${language === "en" ? "(copy)" : "(نسخة)"}` }).evaluate((card) => {
      const style = getComputedStyle(card.parentElement!);
      return `${style.animationName} ${style.animationDelay}`;
    });
    expect(copy).toBe("tq-card-rise 0s");
    // The cards already there keep the way they came in.
    const after = await entrances();
    expect(after.filter((card) => card.way === "at rest")).toHaveLength(50 - rose);
    await page.evaluate(() => document.scrollingElement!.scrollTo(0, 0));
  });

  it("makes a template from its size alone, and back from the editor its card shows it", async () => {
    await clearTemplates();
    await showIn(language);
    await page.focus("[data-guide-keep-clear] button");
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-new-template-wizard]");
    const press = async (selector: string) => {
      await page.focus(selector);
      await page.keyboard.press("Enter");
    };
    await press('[data-bank="nbe"]');
    await press("[data-wizard-next]");
    await press("[data-start-without-scan]");
    await press('[data-size-preset="203x89"]');
    await press("[data-wizard-create]");
    await page.waitForSelector('[data-editor-state="ready"]');
    await press("[data-tour=templates] button");
    const card = page.locator("[data-template-card]");
    await card.first().waitFor();
    // A card of the list's first display may show a frame before its texts are drawn in it.
    await expect.poll(() => card.first().innerText()).toMatch(/203 × 89/);
    const cardText = await card.first().innerText();
    expect(cardText).toContain(text.noFields);
    expect(cardText).toMatch(/203 × 89/);
    expect(cardText).toContain(updatedDate(new Date().toISOString(), language));
  });

  it("keeps the layout over a reload; below 1100 px Escape empties and closes the search", async () => {
    await page.locator("[data-templates-screen] header [role=radio]").nth(1).focus();
    await page.keyboard.press("Space");
    await page.locator('[data-template-card="list"]').first().waitFor();
    // The page's database is saved a moment after its last write; a reload sooner finds the image
    // from before the choice, so wait until the saved image holds it. (Polled from here: a wait in
    // the page would take the promise of an async check as a truthy answer and end at once.)
    await expect
      .poll(() =>
        inPage(`const { devStore } = await import("/src/app/data/devStore.ts");
          const image = await devStore.get("db");
          return image instanceof Uint8Array && new TextDecoder("latin1").decode(image).includes('templatesLayout"list"');`),
      )
      .toBe(true);
    await page.reload();
    await page.locator('[data-template-card="list"]').first().waitFor();
    await page.locator("[data-templates-screen] header [role=radio]").nth(0).focus();
    await page.keyboard.press("Space");
    await page.locator('[data-template-card="grid"]').first().waitFor();

    await page.setViewportSize({ width: 1099, height: 900 });
    await page.focus("[data-search-button]");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement?.matches("input[type=search]"));
    await page.keyboard.type("nothing like it");
    await page.getByText(language === "en" ? "Clear search" : "امسح البحث").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("[data-search-button]").waitFor();
    expect(await page.locator("input[type=search]").count()).toBe(0);
    expect(await page.locator("[data-template-card]:visible").count()).toBe(1);
    await page.setViewportSize({ width: 1300, height: 900 });
  });

  it("shows a printed cheque in the recent activity", async () => {
    await inPage(`const { getServices } = await import("/src/app/data/services.ts");
      const { snapshotOf } = await import("/src/app/model/cheque.ts");
      const { cheques, templates } = getServices().repos;
      const [template] = await templates.list();
      const created = await cheques.create({ templateId: template.id, snapshot: snapshotOf(template), status: "draft",
        values: { payee: arg, amount: "1250.5", date: "2026-03-01", fields: {}, overrides: {}, instalment: null } });
      await cheques.setStatus(created.id, "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Office" });`, `Recent payee ${language}`);
    await showIn(language);
    const recent = page.locator("[data-recent] li", { hasText: `Recent payee ${language}` });
    await recent.waitFor();
    const recentText = await recent.innerText();
    expect(recentText).toContain("1,250.50");
    expect(recentText).toContain(text.printed);
  });

  it("keeps every part inside the window at each width", async () => {
    await clearTemplates();
    for (const width of [1100, 1300, 1700]) {
      await page.setViewportSize({ width, height: 900 });
      await showIn(language);
      await page.getByText(text.empty).waitFor();
      expect(await layoutProblems(), `empty, ${width} px`).toEqual([]);
      await page.screenshot({ path: join(SHOTS, `empty-${language}-${width}.png`) });
    }
    await inPage(`const { getServices } = await import("/src/app/data/services.ts");
      await getServices().repos.templates.save(arg);`, sampleTemplate({ id: "tq-list-long", name: "N".repeat(200), bankName: "البنك الأهلي المصري" }));
    for (const width of [1099, 1100, 1300, 1700]) {
      await page.setViewportSize({ width, height: 900 });
      await showIn(language);
      await page.locator("[data-template-card]").first().waitFor();
      expect(await layoutProblems(), `${width} px`).toEqual([]);
      expect(await page.locator("[data-side-column]").count(), `${width} px`).toBe(width >= 1300 ? 1 : 0);
      expect(await page.locator("input[type=search]").count(), `${width} px`).toBe(width < 1100 ? 0 : 1);
      for (const layout of [0, 1]) {
        await page.locator("[data-templates-screen] header [role=radio]").nth(layout).click();
        expect(await layoutProblems(), `${width} px, layout ${layout}`).toEqual([]);
        await page.screenshot({ path: join(SHOTS, `cards-${language}-${width}-${layout ? "list" : "grid"}.png`), fullPage: true });
      }
    }
    await page.setViewportSize({ width: 1300, height: 900 });
  });

  it("leads from the printer card to the settings", async () => {
    await showIn(language);
    await page.locator("[data-side-column] button").last().focus();
    await page.keyboard.press("Enter");
    await page.waitForURL(/#\/settings$/);
  });
});
