// Installing an update in the real program under Xvfb: a copy of the program marked as packaged by
// the NSIS installer (scripts/mark-bundle-type), the throw-away HTTPS feed (scripts/test-update-feed)
// serving a signed stand-in installer, and the update key made here (TALLYQUILL_TEST_UPDATE_KEY, read
// under automation only). The stand-in installer records how it was started and copies out what the
// backups folder holds at that moment. Then two more starts on the same data folder read the
// pending-install record.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const scripts = fileURLToPath(new URL("../../../../scripts/", import.meta.url));
const READY = /\[frontend:info\] ready runtime=desktop /;
const CRASH = /AddressSanitizer|runtime error|Segmentation fault|terminate called|Aborted|CRITICAL/;
const VERSION = "0.3.0";

const SEND_COMMAND = `
  const [cmd, args, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

// update_install never answers once the installer runs: the call is sent and left. It is sent
// from a timer, so the script's own answer is on its way before the program starts to close;
// sent at once, the hand-over could end the program before WebDriver had that answer.
const SEND_AND_LEAVE = `
  const [cmd] = arguments;
  setTimeout(() => {
    fetch("ipc://localhost/" + encodeURIComponent(cmd), {
      method: "POST",
      headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
      body: "{}",
    }).catch(() => undefined);
  }, 50);
  return true;
`;

interface Answer {
  status: number;
  body: string;
}

interface Status {
  phase: string;
  version: string | null;
  progress: number | null;
  error: string | null;
  install: string;
  updatedFrom: string | null;
}

// Records its arguments, its folder's mode and the backups folder's listing, copies the backups out,
// then writes "done". It finds the data folder the way the program does.
const INSTALLER = `#!/bin/sh
record="$TQ_INSTALL_RECORD"
data="$XDG_CONFIG_HOME/com.tallyquill.app"
cp -a "$data/backups" "$record.backups"
{
  echo "args=$*"
  echo "folder=$(stat -c %a "$(dirname "$0")")"
  (cd "$data/backups" && find . -mindepth 1 | sort)
  echo done
} >"$record.tmp"
mv "$record.tmp" "$record"
`;

let work = "";
let feed = "";
let env: Record<string, string> = {};
let folder = "";
let recordFile = "";
let session: DesktopSession | null = null;

function sqlite(database: string, query: string): string {
  return execFileSync("sqlite3", ["-bail", database, query], { encoding: "utf8" }).trim();
}

async function send(command: string, args: object = {}): Promise<Answer> {
  return session!.executeAsync<Answer>(SEND_COMMAND, command, args);
}

async function status(): Promise<Status> {
  const answer = await send("update_status");
  expect(answer.status).toBe(200);
  return JSON.parse(answer.body) as Status;
}

async function waitForFile(path: string, text: string): Promise<string> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const content = existsSync(path) ? readFileSync(path, "utf8") : "";
    if (content.includes(text)) return content;
    if (Date.now() > deadline) throw new Error(`${path} never held ${text}: ${content}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-install-"));
  feed = join(work, "feed");
  const started = execFileSync(join(scripts, "test-update-feed", "start.sh"), [feed], { encoding: "utf8" });
  const vars = Object.fromEntries(started.trim().split("\n").map((line) => line.split("=", 2) as [string, string]));
  const origin = `https://127.0.0.1:${vars.TQ_FEED_PORT}`;

  // The update key and the signed installer.
  const pub = join(work, "test.pub");
  const sec = join(work, "test.sec");
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: ["ignore", "ignore", "pipe"] });
  const installer = join(feed, "files", "installer.sh");
  writeFileSync(installer, INSTALLER);
  execFileSync("minisign", ["-S", "-s", sec, "-m", installer, "-x", `${installer}.minisig`, "-t", `version:${VERSION}`], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  const bytes = readFileSync(installer);
  writeFileSync(
    join(feed, "files", "newer.json"),
    JSON.stringify({
      version: VERSION,
      notes: "Faster batches.",
      pub_date: "2026-01-01T00:00:00Z",
      platforms: {
        "linux-x86_64": {
          url: `${origin}/files/installer.sh`,
          signature: readFileSync(`${installer}.minisig`).toString("base64"),
        },
      },
      tallyquill: { notes_en: "Faster batches.", sha256: createHash("sha256").update(bytes).digest("hex"), size: bytes.length },
    }),
  );

  // A copy of the program packaged as the NSIS installer would deliver it.
  const program = join(work, "tallyquill");
  copyFileSync(process.env.TALLYQUILL_BIN ?? "", program);
  chmodSync(program, 0o755);
  execFileSync(join(scripts, "mark-bundle-type"), [program, "nsis"]);

  mkdirSync(join(work, "record"));
  recordFile = join(work, "record", "installer");
  env = {
    TALLYQUILL_BIN: program,
    TALLYQUILL_TEST_UPDATE_FEED: `${origin}/feed/newer/`,
    TALLYQUILL_TEST_UPDATE_CA: vars.TQ_FEED_CA ?? "",
    TALLYQUILL_TEST_UPDATE_KEY: readFileSync(pub).toString("base64"),
    TQ_INSTALL_RECORD: recordFile,
  };
}, 60_000);

afterAll(async () => {
  try {
    await session?.dispose();
  } finally {
    if (feed) execFileSync(join(scripts, "test-update-feed", "stop.sh"), [feed], { stdio: "ignore" });
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

describe("installing an update", () => {
  const data = () => join(folder, "config", "com.tallyquill.app");
  const pending = () => join(data(), "update-pending.json");
  const image = Buffer.from("89504e470d0a1a0a-stand-in-picture-bytes");

  it("backs up the open database and the images, notes the attempt and hands over to the installer", async () => {
    session = await launchDesktop({ env });
    folder = session.folder;
    await session.waitForStderr(READY);
    expect((await status()).install).toBe("auto");

    // Written while the page keeps its database open: a template, an image, and a last row.
    const sql = async (query: string, values: unknown[]) => {
      const answer = await send("plugin:sql|execute", { db: "sqlite:tallyquill.db", query, values });
      expect(answer.status, answer.body).toBe(200);
    };
    await sql(
      "INSERT INTO templates (id, name, width_mm, height_mm, schema_version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      ["tpl-before-update", "Cheque book before the update", 203, 95, 6, "2026-01-01T00:00:00.000Z", "2026-01-01T00:00:00.000Z"],
    );
    mkdirSync(join(data(), "assets"), { recursive: true });
    writeFileSync(join(data(), "assets", "img-before-update.png"), image);
    await sql("INSERT INTO payees (id, name) VALUES (?, ?)", ["payee-last", "Last payee before the update"]);

    const checked = await send("update_check");
    expect(checked.status).toBe(200);
    const deadline = Date.now() + 30_000;
    let now = await status();
    while (now.phase !== "ready" && now.phase !== "error" && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      now = await status();
    }
    expect(now).toMatchObject({ phase: "ready", version: VERSION, progress: 1, error: null, install: "auto" });

    const before = Math.floor(Date.now() / 1000);
    await session.execute(SEND_AND_LEAVE, "update_install");
    expect(await session.exitCode()).toBe(0);
    const after = Math.ceil(Date.now() / 1000);

    // What the installer found when it started.
    const record = recordFile;
    const text = await waitForFile(record, "done\n");
    const lines = text.trim().split("\n");
    expect(lines[0]).toBe("args=--passive");
    expect(lines[1]).toBe("folder=700");
    const backup = lines[2]?.slice(2) ?? "";
    expect(backup).toMatch(new RegExp(`^update-\\d{8}-\\d{6}-0\\.2\\.2-to-${VERSION.replaceAll(".", "\\.")}$`));
    const listed = lines.slice(2, -1);
    expect(listed).toContain(`./${backup}/tallyquill.db`);
    expect(listed).toContain(`./${backup}/assets/img-before-update.png`);
    const copied = join(`${record}.backups`, backup);
    expect(sqlite(join(copied, "tallyquill.db"), "PRAGMA integrity_check")).toBe("ok");
    expect(sqlite(join(copied, "tallyquill.db"), "SELECT name FROM payees WHERE id = 'payee-last'")).toBe(
      "Last payee before the update",
    );
    expect(sqlite(join(copied, "tallyquill.db"), "SELECT name FROM templates WHERE id = 'tpl-before-update'")).toBe(
      "Cheque book before the update",
    );
    expect(readFileSync(join(copied, "assets", "img-before-update.png"))).toEqual(image);

    // The attempt is noted for the next start, compactly and in key order.
    const noted = readFileSync(pending(), "utf8");
    expect(noted).toMatch(/^\{"from":"0\.2\.2","to":"0\.3\.0","at":\d+\}$/);
    const at = (JSON.parse(noted) as { at: number }).at;
    expect(at).toBeGreaterThanOrEqual(before);
    expect(at).toBeLessThanOrEqual(after);

    const stderr = session.stderr();
    expect(stderr).toContain(`[updates] backup before 0.2.2 -> ${VERSION}: ${join(data(), "backups", backup)}\n`);
    expect(stderr).not.toMatch(CRASH);

    // The user's own data is as it was.
    expect(sqlite(join(data(), "tallyquill.db"), "SELECT name FROM payees WHERE id = 'payee-last'")).toBe(
      "Last payee before the update",
    );
    expect(readFileSync(join(data(), "assets", "img-before-update.png"))).toEqual(image);
    await session.dispose({ keepFolder: true });
    session = null;
  });

  it("reports at the next start that the update did not install, once", async () => {
    expect(existsSync(pending())).toBe(true);
    session = await launchDesktop({ env, folder });
    const stderr = await session.waitForStderr(READY);
    expect(stderr).toContain(`[updates] the update to ${VERSION} did not install; still 0.2.2\n`);
    expect(await status()).toMatchObject({ phase: "error", version: VERSION, error: "install", install: "auto", updatedFrom: null });
    expect(existsSync(pending())).toBe(false);
    await session.dispose({ keepFolder: true });
    session = null;
  });

  it("greets a start whose update arrived with the version it came from", async () => {
    writeFileSync(pending(), '{"from":"0.2.1","to":"0.2.2","at":1}');
    session = await launchDesktop({ env, folder });
    await session.waitForStderr(READY);
    expect(await status()).toMatchObject({ phase: "idle", version: null, error: null, install: "auto", updatedFrom: "0.2.1" });
    expect(existsSync(pending())).toBe(false);
    expect(session.stderr()).not.toContain("[updates]");
  });
});
