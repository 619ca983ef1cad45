// The update check in the real program under Xvfb, against a throw-away HTTPS feed on 127.0.0.1
// (scripts/test-update-feed). Under automation only, TALLYQUILL_TEST_UPDATE_FEED names a feed base
// asked first and TALLYQUILL_TEST_UPDATE_CA the CA file its certificate is checked against.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const feedScripts = fileURLToPath(new URL("../../../../scripts/test-update-feed/", import.meta.url));
const READY = /\[frontend:info\] ready runtime=desktop /;

// Sends one command the way the page's bridge does and answers {status, body}.
const SEND_COMMAND = `
  const [cmd, args, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

interface Answer {
  status: number;
  body: string;
}

const NOTES_AR = "طباعة أسرع للدفعات";
const STATUS_BEFORE =
  '{"phase":"idle","version":null,"progress":null,"notesEn":null,"notesAr":null,"required":false,' +
  '"error":null,"install":"manual","updatedFrom":null}';
const STATUS_CHECKING = STATUS_BEFORE.replace('"idle"', '"checking"');
const STATUS_AVAILABLE =
  '{"phase":"available","version":"0.3.0","progress":null,"notesEn":"Faster batches.",' +
  `"notesAr":"${NOTES_AR}","required":true,"error":null,"install":"manual","updatedFrom":null}`;

let work = "";
let feed = "";
let session: DesktopSession | null = null;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "tallyquill-updates-"));
  feed = join(work, "feed");
  const started = execFileSync(join(feedScripts, "start.sh"), [feed], { encoding: "utf8" });
  const vars = Object.fromEntries(started.trim().split("\n").map((line) => line.split("=", 2) as [string, string]));
  const origin = `https://127.0.0.1:${vars.TQ_FEED_PORT}`;
  writeFileSync(
    join(feed, "files", "newer.json"),
    JSON.stringify({
      version: "0.3.0",
      notes: "Faster batches.",
      pub_date: "2026-01-01T00:00:00Z",
      platforms: { "linux-x86_64": { url: `${origin}/files/installer.bin`, signature: "" } },
      tallyquill: { notes_en: "  Faster batches.\n", notes_ar: NOTES_AR, required: true, sha256: "0".repeat(64) },
    }),
  );
  session = await launchDesktop({
    env: { TALLYQUILL_TEST_UPDATE_FEED: `${origin}/feed/newer/`, TALLYQUILL_TEST_UPDATE_CA: vars.TQ_FEED_CA ?? "" },
  });
  await session.waitForStderr(READY);
}, 60_000);

afterAll(async () => {
  try {
    await session?.dispose();
  } finally {
    if (feed) execFileSync(join(feedScripts, "stop.sh"), [feed], { stdio: "ignore" });
    if (work) rmSync(work, { recursive: true, force: true });
  }
});

// Asks update_status until its phase is none of `passing`.
async function statusOnceNot(...passing: string[]): Promise<Answer> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const answer = await session!.executeAsync<Answer>(SEND_COMMAND, "update_status", {});
    const phase = answer.status === 200 ? (JSON.parse(answer.body) as { phase: string }).phase : "";
    if (!passing.includes(phase)) return answer;
    if (Date.now() > deadline) throw new Error(`update_status stayed at ${answer.body}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe("update check", () => {
  it("brings checking, then available with the version and notes, and update_status agrees", async () => {
    const s = session!;
    // Record the events' texts in the page unless its own bridge already listens (it then owns the
    // dispatcher). Texts, because WebDriver does not keep the key order of the objects it returns.
    const observable = await s.execute<boolean>(`
      if (window.__TALLYQUILL_EVENTS__) return false;
      window.__updateEvents = [];
      window.__TALLYQUILL_EVENTS__ = { dispatch: (m) => window.__updateEvents.push(m) };
      return true;
    `);
    if (observable) {
      const listened = await s.executeAsync<Answer>(SEND_COMMAND, "plugin:event|listen", { event: "updates://changed" });
      expect(listened.status).toBe(200);
      await s.execute("window.webkit.messageHandlers.tallyquill.postMessage('ready')");
    }

    // The loop's first wait (45 s) ends at once. The answer is the status taken right after the wake:
    // usually still idle, "checking" when the loop was quicker.
    const checked = await s.executeAsync<Answer>(SEND_COMMAND, "update_check", {});
    expect(checked.status).toBe(200);
    expect([STATUS_BEFORE, STATUS_CHECKING]).toContain(checked.body);

    if (observable) {
      const events = await s.waitFor<string[]>("return window.__updateEvents.length >= 2 && window.__updateEvents");
      expect(events).toEqual([
        `{"event":"updates://changed","payload":${STATUS_CHECKING}}`,
        `{"event":"updates://changed","payload":${STATUS_AVAILABLE}}`,
      ]);
    }
    // Without the event recorder, the check's outcome shows in update_status once it is there.
    const status = await statusOnceNot("idle", "checking");
    expect(status).toEqual({ status: 200, body: STATUS_AVAILABLE });

    const asked = readFileSync(join(feed, "requests.log"), "utf8").trim().split("\n");
    expect(asked).toEqual(["/feed/newer/update?target=linux-x86_64&current_version=0.2.2"]);
    expect(s.stderr()).not.toContain("[updates]");
  });
});
