// The update banner in the real program under Xvfb, against the throw-away HTTPS feed
// (scripts/test-update-feed) and the test update key: a copy marked as packaged by the NSIS
// installer restarts into a signed stand-in installer, which records each start and copies the
// backups folder, so a test can read the backed-up database; an unmarked copy offers the download
// page's link instead.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { TEMPLATE_SCHEMA_VERSION } from "@/app/model/template";
import ar from "@/features/updates/i18n/ar.json";
import en from "@/features/updates/i18n/en.json";
import { skipOnboarding } from "./support/onboarding";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const scripts = fileURLToPath(new URL("../../../../scripts/", import.meta.url));
const READY = /\[frontend:info\] ready runtime=desktop db=ok /g;
const CRASH = /AddressSanitizer|runtime error|Segmentation fault|terminate called|CRITICAL/;
const VERSION = "0.3.0";
const ENTER = "\uE007";
const TEMPLATE_ID = "tq-banner-template";
const NEW_NAME = "Renamed just before the update";

// Appends one line per start, so a test can count the starts, and copies the backups folder
// beside the record; the copy appears whole, under its name, only once it is complete.
const INSTALLER = `#!/bin/sh
record="$TQ_INSTALL_RECORD"
data="$XDG_CONFIG_HOME/com.tallyquill.app"
echo "start $*" >>"$record"
rm -rf "$record.backups" "$record.copying"
cp -a "$data/backups" "$record.copying"
mv "$record.copying" "$record.backups"
`;

const SEND_COMMAND = `
  const [cmd, args, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

let work = "";
let feed = "";
let origin = "";
let ca = "";
let publicKey = "";
let nsisCopy = "";
let session: DesktopSession | null = null;

function text(lang: "en" | "ar", key: string, version = VERSION): string {
  const found = key.split(".").reduce<unknown>((table, part) => (table as Record<string, unknown>)[part], { en, ar }[lang]);
  return (found as string).replaceAll("{{version}}", version).replaceAll("{{appName}}", "Tallyquill");
}

/** A signed release of `VERSION` under files/<name>.json whose installer is `installer`. */
function publish(name: string, installer: string | Buffer, secretKey: string): void {
  const file = join(feed, "files", `${name}.bin`);
  writeFileSync(file, installer);
  execFileSync("minisign", ["-S", "-s", secretKey, "-m", file, "-x", `${file}.minisig`, "-t", `version:${VERSION}`], { stdio: ["ignore", "ignore", "pipe"] });
  const bytes = readFileSync(file);
  writeFileSync(
    join(feed, "files", `${name}.json`),
    JSON.stringify({
      version: VERSION,
      notes: "Faster batches.",
      pub_date: "2026-01-01T00:00:00Z",
      platforms: { "linux-x86_64": { url: `${origin}/files/${name}.bin`, signature: readFileSync(`${file}.minisig`).toString("base64") } },
      tallyquill: { notes_en: "- Faster batches\n- Arabic words fixed", sha256: createHash("sha256").update(bytes).digest("hex"), size: bytes.length },
    }),
  );
}

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-banner-"));
  feed = join(work, "feed");
  const started = execFileSync(join(scripts, "test-update-feed", "start.sh"), [feed], { encoding: "utf8" });
  const vars = Object.fromEntries(started.trim().split("\n").map((line) => line.split("=", 2) as [string, string]));
  origin = `https://127.0.0.1:${vars.TQ_FEED_PORT}`;
  ca = vars.TQ_FEED_CA ?? "";
  const pub = join(work, "test.pub");
  const sec = join(work, "test.sec");
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: ["ignore", "ignore", "pipe"] });
  publicKey = readFileSync(pub).toString("base64");
  publish("good", INSTALLER, sec);
  // Signed and verified, but no program: the system refuses to start it.
  publish("broken", Buffer.from("not a program at all\0\x01\x02"), sec);
  nsisCopy = join(work, "tallyquill");
  copyFileSync(process.env.TALLYQUILL_BIN ?? "", nsisCopy);
  chmodSync(nsisCopy, 0o755);
  execFileSync(join(scripts, "mark-bundle-type"), [nsisCopy, "nsis"]);
  mkdirSync(join(work, "records"));
}, 60_000);

afterEach(async () => {
  await session?.dispose();
  session = null;
});

afterAll(() => {
  if (feed) execFileSync(join(scripts, "test-update-feed", "stop.sh"), [feed], { stdio: "ignore" });
  if (work) rmSync(work, { recursive: true, force: true });
});

interface Start {
  release?: "good" | "broken";
  nsis?: boolean;
  folder?: string;
  record?: string;
  /** Runs as soon as the page's ready line is out, before anything else waits on the page. */
  atReady?: (app: DesktopSession) => Promise<void>;
}

async function start({ release = "good", nsis = true, folder, record = join(work, "records", "unused"), atReady }: Start): Promise<DesktopSession> {
  session = await launchDesktop({
    ...(folder ? { folder } : {}),
    env: {
      ...(nsis ? { TALLYQUILL_BIN: nsisCopy } : {}),
      TALLYQUILL_TEST_UPDATE_FEED: `${origin}/feed/${release}/`,
      TALLYQUILL_TEST_UPDATE_CA: ca,
      TALLYQUILL_TEST_UPDATE_KEY: publicKey,
      TQ_INSTALL_RECORD: record,
    },
  });
  await session.waitForStderr(READY);
  if (atReady) await atReady(session);
  await session.waitFor("return !!document.querySelector('[data-rail]')");
  // Every start here is on a fresh data folder: the welcome would hold the keyboard.
  await skipOnboarding(session);
  return session;
}

async function checkNow(app: DesktopSession, state: string): Promise<void> {
  const answer = await app.executeAsync<{ status: number }>(SEND_COMMAND, "update_check", {});
  expect(answer.status).toBe(200);
  await app.waitFor(`return document.querySelector('[data-update-state="${state}"]')`, 30_000);
}

/** The title a banner shows, without the isolates around the version. */
const title = (app: DesktopSession, variant: "rail" | "header") =>
  app.waitFor<string>(
    `return document.querySelector('[data-update-banner="${variant}"] [data-update-title]')?.textContent.replace(/[\\u2066-\\u2069]/g, "")`,
  );

async function chooseLanguage(app: DesktopSession, lang: "en" | "ar"): Promise<void> {
  await app.clickWhen(`return document.querySelector('[data-frame] header span[lang="${lang}"]')?.closest("button,[role=radio]");`);
  await app.waitFor(`return document.documentElement.lang === "${lang}"`);
}

async function setWidth(app: DesktopSession, width: number): Promise<void> {
  await app.setWindowRect({ width, height: 900 });
  await app.waitFor(`return window.innerWidth === ${width}`);
}

/** Moves the focus with Tab onto the element `selector` names. */
const tabTo = (app: DesktopSession, selector: string) =>
  app.tabUntil("return document.activeElement?.matches(arguments[0]) ?? false", [selector], selector, 40);

async function sql<T>(app: DesktopSession, command: "execute" | "select", query: string, values: unknown[] = []): Promise<T> {
  const answer = await app.executeAsync<{ status: number; body: string }>(SEND_COMMAND, `plugin:sql|${command}`, { db: "sqlite:tallyquill.db", query, values });
  expect(answer.status, answer.body).toBe(200);
  return JSON.parse(answer.body) as T;
}

const storedName = async (app: DesktopSession) =>
  (await sql<{ name: string }[]>(app, "select", "SELECT name FROM templates WHERE id = ?", [TEMPLATE_ID]))[0]?.name;

/** The template's name in the one backup the update made. */
function backedUpName(record: string): string {
  const [backup, ...others] = readdirSync(`${record}.backups`);
  expect(others).toEqual([]);
  const database = join(`${record}.backups`, backup ?? "", "tallyquill.db");
  return execFileSync("sqlite3", ["-bail", database, `SELECT name FROM templates WHERE id = '${TEMPLATE_ID}'`], { encoding: "utf8" }).trim();
}

/** Notes the text of each toast on the page now and of each one added later, once per toast. */
const NOTE_TOASTS = `
  const seen = (window.tqE2eToastsSeen = []);
  const noted = new WeakSet();
  const note = () => {
    for (const toast of document.querySelectorAll("[data-toast]")) {
      if (noted.has(toast)) continue;
      noted.add(toast);
      seen.push(toast.textContent.replace(/[\\u2066-\\u2069]/g, ""));
    }
  };
  note();
  new MutationObserver(note).observe(document.documentElement, { childList: true, subtree: true });`;
const lines = (file: string) => (existsSync(file) ? readFileSync(file, "utf8").trim().split("\n").filter(Boolean) : []);

describe("the update banner in the program", () => {
  it("shows a downloaded update in the rail and the header, holds the restart during a print, saves the editor and restarts once", async () => {
    const record = join(work, "records", "good");
    const app = await start({ record });
    await sql(
      app,
      "execute",
      `INSERT INTO templates (id, name, bank_name, width_mm, height_mm, fields_json, schema_version, created_at, updated_at)
       VALUES (?, 'Banner test cheque', 'Test bank', 175, 80, '[]', ?, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')`,
      [TEMPLATE_ID, TEMPLATE_SCHEMA_VERSION],
    );
    await setWidth(app, 1700);
    await checkNow(app, "ready");
    for (const lang of ["en", "ar"] as const) {
      await chooseLanguage(app, lang);
      expect(await title(app, "rail")).toBe(text(lang, "ready"));
      expect(await app.execute("return document.querySelector('[data-update-banner=header]')")).toBeNull();
    }
    // The editor at 1300 px shows the icon rail, and the banner moves to the header.
    await setWidth(app, 1300);
    await app.execute(`location.hash = '#/templates/${TEMPLATE_ID}'`);
    await app.waitFor("return document.querySelector('[data-editor-state=ready]')");
    await app.waitFor("return document.querySelector('[data-rail]')?.dataset.rail === 'icons'");
    for (const lang of ["ar", "en"] as const) {
      await chooseLanguage(app, lang);
      expect(await title(app, "header")).toBe(text(lang, "ready"));
    }

    // A print under way: the restart waits.
    await app.execute(`window.__TALLYQUILL_PRINT_TEST__.show({
      pages: [], imageUrls: {}, ownedUrls: [], pageMarks: false,
      profile: { printerName: "tq-banner-profile", offsetXMm: 0, offsetYMm: 0, scaleX: 1, scaleY: 1, pageMode: "a4_center", rotation: 0, registration: "top_left" },
    })`);
    await tabTo(app, '[data-update-banner="header"] [data-update-primary]');
    await app.pressKeys(ENTER);
    await app.waitFor(`return [...document.querySelectorAll('[data-toast]')].some((t) => t.textContent.includes(${JSON.stringify(en.printingNow)}))`);
    expect(await app.execute("return document.querySelector('[data-update-banner]').dataset.updateState")).toBe("ready");
    const status = await app.executeAsync<{ body: string }>(SEND_COMMAND, "update_status", {});
    expect(JSON.parse(status.body).phase).toBe("ready");
    expect(lines(record)).toEqual([]);
    await app.execute("window.__TALLYQUILL_PRINT_TEST__.clear()");

    // A new name typed into the editor and not saved; then pressed twice in one go: installing at
    // once, one installer start, and the backup taken before it holds the new name.
    await app.execute("const name = document.querySelector('#tpl-name'); name.focus(); name.select();");
    await app.pressKeys(...Array.from(NEW_NAME));
    await app.waitFor(`return document.querySelector('#tpl-name').value === ${JSON.stringify(NEW_NAME)}`);
    expect(await storedName(app)).toBe("Banner test cheque");
    await app.execute(`
      new MutationObserver((_, observer) => {
        if (!document.querySelector('[data-update-state="installing"]')) return;
        observer.disconnect();
        fetch("ipc://localhost/frontend_log", { method: "POST",
          headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
          body: JSON.stringify({ level: "info", message: "tq-banner-test installing shown" }) });
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    `);
    const button = await app.execute<{ x: number; y: number }>(
      "const r = document.querySelector('[data-update-banner=header] [data-update-primary]').getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };",
    );
    const press = [
      { type: "pointerDown", button: 0 },
      { type: "pointerUp", button: 0 },
    ];
    await app
      .performActions([
        { type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", origin: "viewport", ...button, duration: 0 }, ...press, ...press] },
      ])
      .catch(() => undefined);
    expect(await app.exitCode()).toBe(0);
    expect(app.stderr()).toContain("tq-banner-test installing shown");
    expect(app.stderr()).not.toMatch(CRASH);
    const deadline = Date.now() + 20_000;
    while (!existsSync(`${record}.backups`) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    expect(lines(record)).toEqual(["start --passive"]);
    expect(backedUpName(record)).toBe(NEW_NAME);
  });

  it("greets once at the start after an update arrived", async () => {
    // The record an install leaves for the version it installs, in a data folder of its own.
    const folder = mkdtempSync(join(tmpdir(), "tallyquill-desktop-"));
    const data = join(folder, "config", "com.tallyquill.app");
    mkdirSync(data, { recursive: true, mode: 0o700 });
    writeFileSync(join(data, "update-pending.json"), '{"from":"0.2.1","to":"0.2.2","at":1}');
    // A toast lives four seconds: on a busy machine it can come and go while the start is still being
    // waited on, so every toast the page adds is noted from the ready line on.
    const app = await start({ folder, atReady: (session) => session.execute(NOTE_TOASTS).then(() => undefined) });
    const greeting = text("en", "updated", "0.2.2");
    const greetings = `window.tqE2eToastsSeen.filter((t) => t === ${JSON.stringify(greeting)}).length`;
    await app.waitFor(`return ${greetings} > 0`);
    // Moving between screens does not greet again.
    await app.execute("location.hash = '#/history'");
    await app.waitFor("return document.querySelector('[data-view=history]')");
    expect(await app.execute<number>(`return ${greetings}`)).toBe(1);
  });

  it("reloads the page after an installer that cannot run, and shows the failure with Try again", async () => {
    const app = await start({ release: "broken" });
    await setWidth(app, 1300);
    await checkNow(app, "ready");
    await app.execute("window.tqBannerBeforeReload = true");
    await tabTo(app, '[data-update-banner="rail"] [data-update-primary]');
    await app.pressKeys(ENTER);
    // A new page: the marker is gone, the start-up reported ready again, the templates list is back.
    await app.waitFor("return window.tqBannerBeforeReload === undefined && document.querySelector('[data-update-state=error]')", 30_000);
    expect(app.stderr().match(READY)).toHaveLength(2);
    await app.waitFor("return document.querySelector('[data-view=templates]')");
    expect(await title(app, "rail")).toBe(text("en", "rail.error.install"));
    expect(await app.execute("return document.querySelector('[data-update-banner=rail] [data-update-primary]').textContent")).toBe(en.tryAgain);
    await app.execute("location.hash = '#/templates/tq-banner-no-such-template'");
    await app.waitFor("return document.querySelector('[data-rail]')?.dataset.rail === 'icons'");
    expect(await title(app, "header")).toBe(text("en", "error.install"));
    expect(app.stderr()).toContain("[updates] the installer could not start");
    expect(app.stderr()).not.toMatch(CRASH);
  });

  it("reloads the page after a failed install even when its own close of the database had failed", async () => {
    const app = await start({ release: "broken" });
    await setWidth(app, 1300);
    await checkNow(app, "ready");
    // The page's own close fails; the host closes the database before its backup all the same.
    await app.execute(`
      window.tqBannerBeforeReload = true;
      const real = window.fetch.bind(window);
      window.fetch = (input, init) =>
        String(input).endsWith(encodeURIComponent("plugin:sql|close")) ? Promise.reject(new TypeError("the test refused the close")) : real(input, init);
    `);
    await tabTo(app, '[data-update-banner="rail"] [data-update-primary]');
    await app.pressKeys(ENTER);
    await app.waitFor("return window.tqBannerBeforeReload === undefined && document.querySelector('[data-update-state=error]')", 30_000);
    expect(app.stderr().match(READY)).toHaveLength(2);
    // The new page loaded the database again: statements run on it.
    await app.waitFor("return document.querySelector('[data-view=templates]')");
    await sql(app, "execute", "INSERT INTO settings (key, value) VALUES ('tq-banner-after-reload', 'true')");
    expect(await sql<unknown[]>(app, "select", "SELECT key FROM settings WHERE key = 'tq-banner-after-reload'")).toHaveLength(1);
    expect(app.stderr()).toContain("[updates] the installer could not start");
    expect(app.stderr()).not.toMatch(CRASH);
  });

  it("offers the download link in a copy that does not install updates itself", async () => {
    const app = await start({ nsis: false });
    await setWidth(app, 1700);
    await checkNow(app, "ready");
    expect(await title(app, "rail")).toBe(text("en", "rail.availableManual"));
    await tabTo(app, '[data-update-banner="rail"] [data-update-primary]');
    expect(await app.execute("return document.activeElement.textContent")).toBe(en.download);
    await app.pressKeys(ENTER);
    const shown = await app.waitFor<string[]>("const t = [...document.querySelectorAll('[data-toast]')]; return t.length ? t.map((e) => e.textContent.replace(/[\\u2066-\\u2069]/g, '')) : null");
    const url = "tallyquill.app/download";
    const copied = en.linkCopied + en.linkCopiedBody.replace("{{url}}", url);
    const notCopied = en.linkNotCopied.replace("{{url}}", url);
    expect(shown).toHaveLength(1);
    expect([copied, notCopied]).toContain(shown[0]);
  });
});
