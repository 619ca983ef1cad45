// The database file going wrong under the real program: damaged pages that start-up does not read
// (the templates list meets them), a file that is no database at all, and the files deleted while
// the program runs. The user is told what happened and where the file lies; nothing is reported
// saved that was not.
import { execFileSync } from "node:child_process";
import { copyFileSync, openSync, closeSync, writeSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import common from "@/app/i18n/en.json";
import editor from "@/features/editor/i18n/en.json";
import { skipOnboarding } from "./support/onboarding";
import { storeTemplate } from "./support/storeTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const READY_LINES = new RegExp(READY.source, "g");
// A start on a machine busy with other suites can take longer than the harness's usual wait.
const START_MS = 60_000;
// Each case starts the program twice.
const TEST_MS = 240_000;
const CRASH = /AddressSanitizer|runtime error|Segmentation fault|terminate called|CRITICAL/;
const template = withTemplateLanguage(sampleTemplate({ id: "tq-e2e-fault-cheque", name: "E2E fault cheque" }), "en");

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

const databaseOf = (s: DesktopSession) => join(s.folder, "config", "com.tallyquill.app", "tallyquill.db");
const sqlite = (database: string, query: string) => execFileSync("sqlite3", ["-bail", database, query], { encoding: "utf8" }).trim();

/** A first start that leaves the schema and the onboarding flags; then one stored template. */
async function preparedFolder(): Promise<string> {
  const first = await launchDesktop();
  await first.waitForStderr(READY, START_MS);
  await skipOnboarding(first);
  const folder = first.folder;
  await first.dispose({ keepFolder: true });
  await storeTemplate(join(folder, "config", "com.tallyquill.app", "tallyquill.db"), template);
  return folder;
}

/** Overwrites every page of the cheques table: what a failing disk leaves behind. */
function damageCheques(database: string): void {
  const pageSize = Number(sqlite(database, "PRAGMA page_size"));
  const pages = sqlite(database, "SELECT pageno FROM dbstat WHERE name = 'cheques'").split("\n").map(Number);
  expect(pages.length).toBeGreaterThan(5);
  const fd = openSync(database, "r+");
  try {
    for (const page of pages) writeSync(fd, Buffer.alloc(pageSize, 0xa5), 0, pageSize, (page - 1) * pageSize);
  } finally {
    closeSync(fd);
  }
}

const damagedShown = `return document.querySelector("[data-startup=database-damaged] [data-database-path]")?.textContent ?? null`;

describe("a damaged database file", () => {
  it("started on, shows where it lies once a screen meets the damage; Try again opens the copy put in its place", { timeout: TEST_MS }, async () => {
    const folder = await preparedFolder();
    const database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
    sqlite(
      database,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
       INSERT INTO cheques (id, template_id, template_snapshot_json, values_json, status, payee, amount, cheque_date, created_at)
       SELECT 'tq-e2e-' || i, '${template.id}', '{}', printf('{"payee":"%0900d"}', i), 'printed', 'E2E payee ' || i, i, '2026-01-01', '2026-01-01T00:00:00.000Z' FROM n`,
    );
    const good = join(folder, "good-copy.db");
    copyFileSync(database, good);
    damageCheques(database);

    session = await launchDesktop({ folder });
    // Start-up reads no cheque: it is ready; the templates list then meets the damage.
    await session.waitForStderr(READY, START_MS);
    expect(await session.waitFor<string>(damagedShown, START_MS)).toBe(database);
    const stderr = session.stderr();
    expect(stderr).toContain(`[sql] the database file ${database} is damaged: `);
    expect(stderr).toContain(`[frontend:error] database damaged: ${database}`);
    expect(await session.execute("return document.querySelector('[data-view]')")).toBeNull();

    // The user puts a good copy in its place, as from the backups folder, and tries again.
    copyFileSync(good, `${database}.restoring`);
    rmSync(`${database}-wal`, { force: true });
    rmSync(`${database}-shm`, { force: true });
    renameSync(`${database}.restoring`, database);
    await session.clickWhen(`return document.querySelector("[data-startup=database-damaged] button")`);
    await session.waitFor(`return document.querySelector("[data-template-card]")`, 30_000);
    expect(session.stderr().match(READY_LINES)).toHaveLength(2);
    expect(await session.execute(damagedShown)).toBeNull();
    expect(session.stderr()).not.toMatch(CRASH);
  });

  it("that is no database at all is named at start-up, without a ready line", { timeout: TEST_MS }, async () => {
    const folder = await preparedFolder();
    const database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
    rmSync(`${database}-wal`, { force: true });
    rmSync(`${database}-shm`, { force: true });
    writeFileSync(database, Buffer.alloc(16384, 0x5a));
    session = await launchDesktop({ folder });
    expect(await session.waitFor<string>(damagedShown, START_MS)).toBe(database);
    expect(session.stderr()).toContain(`[frontend:error] startup failed: The database file is damaged and cannot be read: ${database}`);
    expect(session.stderr()).not.toMatch(READY);
  });
});

describe("database files deleted while the program runs", () => {
  it("a save is refused with where the file lay, and nothing is reported saved", { timeout: TEST_MS }, async () => {
    const folder = await preparedFolder();
    session = await launchDesktop({ folder });
    await session.waitForStderr(READY, START_MS);
    const database = databaseOf(session);
    await session.execute(`location.hash = "#/templates/${template.id}"`);
    // The editor's first open loads its chunk, which a busy machine takes longer than the usual wait for.
    await session.waitFor(`return document.querySelector("[data-editor-state=ready] #tpl-name")`, START_MS);

    for (const name of ["tallyquill.db", "tallyquill.db-wal", "tallyquill.db-shm"]) rmSync(join(folder, "config", "com.tallyquill.app", name), { force: true });
    await session.execute(`const name = document.querySelector("#tpl-name"); name.focus(); name.select();`);
    await session.pressKeys(..."E2E renamed after the delete");
    await session.waitFor(`return document.querySelector("[data-editor-action=save]:not([disabled])")`);
    await session.click("[data-editor-action=save]");

    const toast = await session.waitFor<string>(
      `return [...document.querySelectorAll("[data-toast]")].map((t) => t.textContent.replace(/[\\u2066-\\u2069]/g, "")).find((t) => t.includes(${JSON.stringify(editor.saveFailed)})) ?? null`,
    );
    const expected = common.errors.databaseGone.replaceAll("{{appName}}", "Tallyquill").replace("{{path}}", database);
    expect(toast).toContain(expected);
    expect(await session.execute(`return [...document.querySelectorAll("[data-toast]")].some((t) => t.textContent.includes(${JSON.stringify(editor.saved)}))`)).toBe(false);
    expect(await session.execute(`return [...document.querySelectorAll("[data-editor-state=ready] span")].some((el) => el.textContent === ${JSON.stringify(editor.unsaved)})`)).toBe(true);
    expect(session.stderr()).toContain(`[sql] the database file ${database} was deleted or replaced while open: writes are refused`);
    expect(session.stderr()).not.toMatch(CRASH);
  });
});
