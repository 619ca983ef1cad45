// Export and import of templates in the real program: its save and open dialogs answered from
// files, the templates file read back in Node, and the database and assets folder read from outside.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import canonicalize from "canonicalize";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newField } from "@/app/model/fields";
import { templateV1 } from "@/app/model/testdata/oldTemplates";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

const CALL_TRANSFER = `
  const [method, args, done] = arguments;
  window.__TALLYQUILL_TRANSFER_TEST__[method](...args).then(done, (e) => done({ thrown: String(e) }));
`;
// Clicks and answers once the dialog's work has started and ended (its aria-busy set, then cleared).
// Both are waited for first, as every click of these tests waits for what it clicks.
const CLICK_AND_SETTLE = `
  const [dialogSelector, buttonSelector, done] = arguments;
  const whenThere = (resolve) => {
    const dialog = document.querySelector(dialogSelector);
    const button = document.querySelector(buttonSelector);
    if (dialog && button && !button.disabled) resolve([dialog, button]);
    else setTimeout(() => whenThere(resolve), 50);
  };
  new Promise(whenThere).then(([dialog, button]) => {
  let started = false;
  // Records come in batches: a quick piece of work can start and end within one.
  const observer = new MutationObserver((records) => {
    if (records.some((record) => record.target === dialog && record.attributeName === "aria-busy")) started = true;
    if (!dialog.isConnected || (started && dialog.getAttribute("aria-busy") !== "true")) { observer.disconnect(); done(true); }
  });
  // A closing dialog may leave with its busy mark still on: its removal counts as the end too.
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["aria-busy"] });
  button.click();
  });
`;
const FOOTER_BUTTONS = `return [...document.querySelectorAll("[role='dialog'] footer button")].map((b) => [b.textContent, b.disabled]);`;

let session: DesktopSession;
let work: string;
let dataFolder: string;
let openAnswers: string;
let saveAnswers: string;
let ids: { scan: string; bank: string; stamp: string };
let exported: string;

async function transfer<T>(method: string, ...args: unknown[]): Promise<T> {
  const answer = await session.executeAsync<T | { thrown: string }>(CALL_TRANSFER, method, args);
  if (answer && typeof answer === "object" && "thrown" in answer) throw new Error(answer.thrown);
  return answer as T;
}

const database = () => join(dataFolder, "tallyquill.db");
const sql = (query: string) => JSON.parse(execFileSync("sqlite3", ["-json", database(), query], { encoding: "utf8" }) || "[]") as Record<string, unknown>[];

/** Every table row by row, and every file of the assets folder. */
function everything(): { dump: string; assets: string[] } {
  const assets = join(dataFolder, "assets");
  return {
    dump: execFileSync("sqlite3", [database(), ".dump"], { encoding: "utf8" }),
    assets: existsSync(assets) ? (readdirSync(assets, { recursive: true }) as string[]).sort() : [],
  };
}

async function pick(paths: string[]) {
  writeFileSync(openAnswers, paths.join("\n") + "\n");
  await session.click('[data-action="import"]');
  await session.waitFor(`return document.querySelector("[data-import-dialog]")?.getAttribute("aria-busy") === null && document.querySelectorAll("[data-import-file]").length === ${paths.length}`);
}

async function cancelImport() {
  await session.clickWhen(`return document.querySelector("[role='dialog'] footer button");`);
  await session.waitFor(`return document.querySelector("[data-import-dialog]") === null`);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-transfer-"));
  openAnswers = join(work, "open-answer.txt");
  saveAnswers = join(work, "save-answer.txt");
  writeFileSync(openAnswers, "");
  writeFileSync(saveAnswers, "");
  session = await launchDesktop({ env: { TALLYQUILL_TEST_OPEN_DIALOG: openAnswers, TALLYQUILL_TEST_SAVE_DIALOG: saveAnswers } });
  dataFolder = join(session.folder, "config", "com.tallyquill.app");
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_TRANSFER_TEST__ === 'object'");
  ids = {
    scan: await transfer<string>("addAsset", "cheque_scan", PNG, "png"),
    bank: await transfer<string>("addAsset", "user_bank_image", PNG, "png"),
    stamp: await transfer<string>("addAsset", "stamp", PNG, "png"),
  };
  await transfer("saveTemplate", sampleTemplate({ id: "e2e-rent", name: "E2E Rent", updatedAt: "2026-01-02T00:00:00.000Z" }));
  await transfer(
    "saveTemplate",
    sampleTemplate({
      id: "e2e-cash",
      name: "E2E Cash",
      createdAt: "2025-06-01T00:00:00.000Z",
      updatedAt: "2026-01-03T00:00:00.000Z",
      backgroundAssetId: ids.scan,
      userImageAssetId: ids.bank,
      fields: [
        newField("payee", { id: "payee" }),
        newField("image", { id: "stamp", patch: { image: { assetId: ids.stamp, opacity: 0.8, tint: null, sourceAssetId: null, crop: null, cropShape: null } } }),
      ],
    }),
  );
  await transfer("open");
  await session.waitFor(`return document.querySelector("[data-templates='2']") !== null`);
}, 90_000);

afterAll(async () => {
  await session?.dispose();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("templates export and import in the desktop program", () => {
  it("exports all templates to the chosen file, which holds no picture; a closed save dialog writes nothing", async () => {
    exported = join(work, "office.tallyquill");
    await session.click('[data-action="exportAll"]');
    await session.waitFor(`return document.querySelector("[data-export-dialog]") !== null`);
    await session.executeAsync(CLICK_AND_SETTLE, "[data-export-dialog]", "[role='dialog'] footer button:last-child");
    expect(existsSync(exported)).toBe(false);
    expect(await session.execute(`return document.querySelector("[data-export-dialog]") !== null`)).toBe(true);

    writeFileSync(saveAnswers, `${exported}\n`);
    await session.executeAsync(CLICK_AND_SETTLE, "[data-export-dialog]", "[role='dialog'] footer button:last-child");
    await session.waitFor(`return document.body.textContent.includes("2 templates exported")`);
    const text = readFileSync(exported, "utf8");
    const file = JSON.parse(text) as Record<string, unknown> & { templates: { name: string }[] };
    const { checksum, ...rest } = file;
    expect(checksum).toBe(`sha256:${createHash("sha256").update(canonicalize(rest)!).digest("hex")}`);
    expect(file.templates.map((template) => template.name)).toEqual(["E2E Cash", "E2E Rent"]);
    for (const id of Object.values(ids)) expect(text).not.toContain(id);
    expect(text).not.toContain(PNG.slice(0, 12));
  });

  it("shows each picked file's problem, and saves Replace and Keep both as chosen", async () => {
    const changed = join(work, "changed.tallyquill");
    writeFileSync(changed, readFileSync(exported, "utf8").replace('"widthMm": 175', '"widthMm": 176'));
    const big = join(work, "big.tallyquill");
    writeFileSync(big, Buffer.alloc(10 * 1024 * 1024 + 1, 0x20));
    const newer = join(work, "newer.tallyquill");
    writeFileSync(newer, JSON.stringify({ ...JSON.parse(readFileSync(exported, "utf8")), schemaVersion: 7 }));
    const legacy = join(work, "old.cheque");
    writeFileSync(legacy, JSON.stringify({ format: "tallyquill-template", formatVersion: 1, template: templateV1 }));

    await pick([exported, changed, big, newer, legacy]);
    expect(await session.execute(`return [...document.querySelectorAll("[data-import-file]")].map((s) => s.getAttribute("data-import-file"))`)).toEqual([
      "ok",
      "damaged",
      "too_big",
      "newer_version",
      "ok",
    ]);
    // The file holds Cash first (the most recently updated), then Rent; both names are taken here.
    await session.clickWhen(`return document.querySelector('[data-import-candidate="0:0"] [data-conflict]')?.querySelectorAll('[role="radio"]')[1];`);
    expect(await session.execute(`return [...document.querySelectorAll("[data-conflict]")].map((b) => b.getAttribute("data-conflict"))`)).toEqual(["replace", "keepBoth"]);
    expect(await session.execute(FOOTER_BUTTONS)).toEqual([["Cancel", false], ["Import 3 templates", false]]);
    await session.executeAsync(CLICK_AND_SETTLE, "[data-import-dialog]", "[role='dialog'] footer button:last-child");
    await session.waitFor(`return document.body.textContent.includes("3 templates imported")`);

    const rows = sql("SELECT id, name, created_at, background_asset_id, user_image_asset_id, fields_json FROM templates ORDER BY name");
    expect(rows.map((row) => row.name)).toEqual(["Current account", "E2E Cash", "E2E Rent", "E2E Rent (2)"]);
    const cash = rows.find((row) => row.name === "E2E Cash")!;
    expect(cash).toMatchObject({ id: "e2e-cash", created_at: "2025-06-01T00:00:00.000Z", background_asset_id: ids.scan, user_image_asset_id: ids.bank });
    const stamp = (JSON.parse(String(cash.fields_json)) as { id: string; image?: { assetId: string | null; opacity: number } }[]).find((field) => field.id === "stamp");
    expect(stamp?.image).toMatchObject({ assetId: ids.stamp, opacity: 0.8 });
    expect(rows.find((row) => row.name === "E2E Rent")?.id).toBe("e2e-rent");
    expect(rows.find((row) => row.name === "E2E Rent (2)")?.id).not.toBe("e2e-rent");
  });

  it("stores nothing for refused files, a cancelled import, or every clash skipped", async () => {
    const before = everything();
    await pick([join(work, "changed.tallyquill"), join(work, "big.tallyquill"), join(work, "newer.tallyquill")]);
    expect(await session.execute(FOOTER_BUTTONS)).toEqual([["Cancel", false], ["No template ticked", true]]);
    await cancelImport();

    await pick([exported]);
    expect(await session.execute(FOOTER_BUTTONS)).toEqual([["Cancel", false], ["Import 2 templates", false]]);
    await cancelImport();

    await pick([exported]);
    await session.waitFor(`const boxes = [...document.querySelectorAll("[data-conflict]")]; return boxes.length > 0 && boxes.every((b) => b.querySelectorAll('[role="radio"]').length === 3);`);
    await session.execute(`document.querySelectorAll("[data-conflict]").forEach((box) => box.querySelectorAll('[role="radio"]')[2].click());`);
    await session.waitFor(`return [...document.querySelectorAll("[data-conflict]")].every((b) => b.getAttribute("data-conflict") === "skip")`);
    expect(await session.execute(FOOTER_BUTTONS)).toEqual([["Cancel", false], ["No template ticked", true]]);
    await cancelImport();
    expect(everything()).toEqual(before);
  });
});
