// The start page in the real program: what a fresh start shows, the header's export and import
// through the system's save and open dialogs (their test seams answer), deleting templates that
// share a scan, a cheque image added to a card from its menu, and the layout kept over a reload.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { scanPng } from "../shared/scanFiles";
import { skipOnboarding } from "./support/onboarding";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The card of a name that is staying on screen (a deleted card lingers while it shrinks away).
const CARD_OF = `const cardOf = (name) => [...document.querySelectorAll("[data-template-card]")]
  .find((card) => !card.closest("[data-leaving]") && card.querySelector("[data-card-open]")?.getAttribute("aria-label") === name);`;

let session: DesktopSession;
let work = "";
let dataFolder = "";
let openAnswers = "";
let saveAnswers = "";
let scanId = "";

function query<T>(sql: string): T[] {
  const script = "import json,sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.row_factory=sqlite3.Row; print(json.dumps([dict(r) for r in c.execute(sys.argv[2])]))";
  return JSON.parse(execFileSync("python3", ["-c", script, join(dataFolder, "tallyquill.db"), sql], { encoding: "utf8" })) as T[];
}

/** The footer's last button (the action) of the dialog holding `marker`. */
const lastButtonOf = (marker: string) => `[role=dialog]:has(${marker}) footer button:last-child`;
const click = (selector: string) => session.click(selector);
const shownNames = () =>
  session.execute<string[]>(
    `return [...document.querySelectorAll("[data-template-card]")].filter((c) => !c.closest("[data-leaving]")).map((c) => c.querySelector("[data-card-open]")?.getAttribute("aria-label"));`,
  );
const waitForCards = (count: number) =>
  session.waitFor(`return [...document.querySelectorAll("[data-template-card]")].filter((c) => !c.closest("[data-leaving]")).length === ${count};`, 30_000);

/** Opens a card's menu as the keyboard does (a click with no pointer) and picks an entry. */
async function fromMenu(name: string, item: string) {
  await session.clickWhen(`${CARD_OF} return cardOf(arguments[0])?.querySelector("[data-card-menu]");`, [name]);
  await session.waitFor(`return document.querySelector('[data-menu-item="${item}"]') !== null;`);
  await click(`[data-menu-item="${item}"]`);
  await session.waitFor(`return document.querySelector("[data-menu]") === null;`);
}

async function deleteByMenu(name: string) {
  await fromMenu(name, "delete");
  await session.waitFor(`return document.querySelector(${JSON.stringify(lastButtonOf("[data-delete-template]"))}) !== null;`);
  await click(lastButtonOf("[data-delete-template]"));
  await session.waitFor(`${CARD_OF} return document.querySelector("[role=dialog]") === null && !cardOf(${JSON.stringify(name)});`, 30_000);
}

async function store(template: ReturnType<typeof sampleTemplate>) {
  await session.executeAsync(`const [t, done] = arguments; window.__TALLYQUILL_TRANSFER_TEST__.saveTemplate(t).then(() => done(true), (e) => done(String(e)));`, template);
}

/** The start page read afresh from the database. */
async function showList(cards: number) {
  await session.execute(`location.hash = "#/history";`);
  await session.waitFor(`return document.querySelector("[data-templates-screen]") === null;`);
  await session.execute(`location.hash = "#/";`);
  await waitForCards(cards);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-templates-"));
  openAnswers = join(work, "open-answer.txt");
  saveAnswers = join(work, "save-answer.txt");
  writeFileSync(openAnswers, "");
  writeFileSync(saveAnswers, "");
  session = await launchDesktop({ env: { TALLYQUILL_TEST_OPEN_DIALOG: openAnswers, TALLYQUILL_TEST_SAVE_DIALOG: saveAnswers } });
  dataFolder = join(session.folder, "config", "com.tallyquill.app");
  await session.waitForStderr(READY);
  await skipOnboarding(session);
}, 90_000);

afterAll(async () => {
  await session?.dispose();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the templates list in the desktop program", () => {
  it("is the first screen after start, empty on a fresh computer", async () => {
    await session.waitFor(`return document.querySelector("[data-templates-screen] [data-guide-keep-clear]") !== null;`, 30_000);
    expect(await session.execute<string>(`return location.hash;`)).toMatch(/^(#\/?)?$/);
    expect(await session.execute<string>(`return document.querySelector("[data-templates-screen]").textContent;`)).toContain("No templates yet");
    expect(await session.execute<number>(`return document.querySelectorAll('[data-tour="new"]').length;`)).toBe(1);
  });

  it("exports all templates and imports them back from the header", async () => {
    await session.waitFor("return typeof window.__TALLYQUILL_TRANSFER_TEST__ === 'object';");
    scanId = await session.executeAsync<string>(
      `const [b64, done] = arguments; window.__TALLYQUILL_TRANSFER_TEST__.addAsset("cheque_scan", b64, "png").then(done, (e) => done(String(e)));`,
      PNG,
    );
    await store(sampleTemplate({ id: "e2e-list-shared", name: "E2E Shared", backgroundAssetId: scanId, updatedAt: "2026-02-01T00:00:00.000Z" }));
    await store(sampleTemplate({ id: "e2e-list-plain", name: "E2E Plain", updatedAt: "2026-01-01T00:00:00.000Z" }));
    await showList(2);
    expect(await shownNames()).toEqual(["E2E Shared", "E2E Plain"]);

    const file = join(work, "all.tallyquill");
    writeFileSync(saveAnswers, `${file}\n`);
    await click('[data-header-action="exportAll"]');
    await session.waitFor(`return document.querySelector("[data-export-dialog]") !== null;`);
    await click(lastButtonOf("[data-export-dialog]"));
    await session.waitFor(`return document.body.textContent.includes("2 templates exported");`, 30_000);
    await session.waitFor(`return document.querySelector("[data-export-dialog]") === null;`);
    expect((JSON.parse(readFileSync(file, "utf8")) as { templates: { name: string }[] }).templates.map((t) => t.name)).toEqual(["E2E Shared", "E2E Plain"]);

    writeFileSync(openAnswers, `${file}\n`);
    await click('[data-header-action="import"]');
    await session.waitFor(`return document.querySelector("[data-import-dialog]")?.getAttribute("aria-busy") === null && document.querySelectorAll("[data-import-file]").length === 1;`, 30_000);
    await click(lastButtonOf("[data-import-dialog]"));
    await session.waitFor(`return document.body.textContent.includes("2 templates imported");`, 30_000);
    // Both names were taken, so each came in beside its original; the list shows them at once.
    await waitForCards(4);
    expect((await shownNames()).sort()).toEqual(["E2E Plain", "E2E Plain (2)", "E2E Shared", "E2E Shared (2)"]);
  });

  it("keeps a scan its duplicate still uses, and removes it with the last template using it", async () => {
    // One read from outside the program: who uses the scan, and where its file lies.
    const scan = () =>
      query<{ users: string | null; file: string | null }>(
        `SELECT (SELECT group_concat(name, '|') FROM templates WHERE background_asset_id = '${scanId}') AS users, (SELECT file_path FROM assets WHERE id = '${scanId}') AS file`,
      )[0]!;
    const path = join(dataFolder, scan().file!);
    expect(existsSync(path)).toBe(true);

    await fromMenu("E2E Shared", "duplicate");
    await waitForCards(5);
    expect(scan().users?.split("|").sort()).toEqual(["E2E Shared", "E2E Shared (copy)"]);
    await deleteByMenu("E2E Shared (copy)");
    expect(scan()).toEqual({ users: "E2E Shared", file: expect.any(String) });
    expect(existsSync(path)).toBe(true);

    await deleteByMenu("E2E Shared");
    await expect.poll(() => scan(), { timeout: 10_000 }).toEqual({ users: null, file: null });
    expect(existsSync(path)).toBe(false);
  });

  it("adds a cheque image to a template from its menu, and the card shows it", async () => {
    const picked = join(work, "blank-cheque.png");
    writeFileSync(picked, scanPng("white-lid", { seed: 1, dpi: 100 }).bytes);
    await fromMenu("E2E Plain", "addChequeImage");
    await session.waitFor(`return document.querySelector("[data-add-cheque-image] [data-drop-zone] button") !== null;`);
    writeFileSync(openAnswers, `${picked}\n`);
    await click("[data-add-cheque-image] [data-drop-zone] button");
    // Found and shown for checking: the footer's last button confirms the corners.
    const dialog = "[role=dialog]:has([data-add-cheque-image])";
    await session.waitFor(`return document.querySelectorAll("${dialog} footer button").length === 3 && !document.querySelector("[data-phase]");`, 60_000);
    await click(lastButtonOf("[data-add-cheque-image]"));
    await session.waitFor(`return document.body.textContent.includes("Cheque image added");`, 60_000);

    const [row] = query<{ background_asset_id: string | null }>(`SELECT background_asset_id FROM templates WHERE id = 'e2e-list-plain'`);
    expect(row?.background_asset_id).toBeTruthy();
    await session.waitFor(`${CARD_OF} return cardOf("E2E Plain")?.querySelector("[data-schematic] image")?.getAttribute("href")?.length > 0;`, 30_000);
    // With a scan the menu offers no second one.
    await session.clickWhen(`${CARD_OF} return cardOf("E2E Plain")?.querySelector("[data-card-menu]");`);
    await session.waitFor(`return document.querySelector('[data-menu-item="duplicate"]') !== null;`);
    expect(await session.execute<number>(`return document.querySelectorAll('[data-menu-item="addChequeImage"]').length;`)).toBe(0);
  });

  it("keeps the layout chosen over a reload of the page", async () => {
    const radios = `document.querySelectorAll("[data-templates-screen] header [role=radio]")`;
    await session.clickWhen(`return ${radios}[1];`);
    await session.waitFor(`return document.querySelector('[data-template-card="list"]') !== null;`);
    // Written to the database at once, where the next load reads it.
    await expect.poll(() => query<{ value: string }>(`SELECT value FROM settings WHERE key = 'templatesLayout'`)[0]?.value).toBe('"list"');
    await session.execute(`window.__tqLayoutBeforeReload = true; location.reload();`);
    await session.waitFor(`return window.__tqLayoutBeforeReload === undefined && document.querySelector("[data-template-card]") !== null;`, 30_000);
    expect(await session.execute<string>(`return document.querySelector("[data-template-card]").dataset.templateCard;`)).toBe("list");
    await session.clickWhen(`return ${radios}[0];`);
    await session.waitFor(`return document.querySelector('[data-template-card="grid"]') !== null;`);
  });
});
