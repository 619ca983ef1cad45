// The template editor in the real program: a stored template printed from the fill screen onto the
// queue "Q" of a private CUPS server (scripts/test-cups), its payee moved by keyboard and by a drag
// with Ctrl held, the drag undone and redone, saved, found as saved after a restart, and printed
// again with the payee moved on paper by as much; then the window's close button while the
// template holds unsaved changes.
import { execFileSync } from "node:child_process";
import { beforeAll, describe, expect, it } from "vitest";
import { withTemplateLanguage } from "@/app/model/language";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import batchEn from "@/features/batch/i18n/en.json";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
// English fields, so the printed payee is one run of Latin words whose boxes the PDF reports.
const template = withTemplateLanguage(sampleTemplate({ id: "tq-e2e-editor-cheque", name: "Editor test cheque" }), "en");
const PAYEE_TEXT = "Nile Traders";

const KEY = { tab: "\uE004", enter: "\uE007", shift: "\uE008", control: "\uE009", escape: "\uE00C", right: "\uE014", down: "\uE015" } as const;

const SEND_COMMAND = `
  const [cmd, args, done] = arguments;
  fetch("ipc://localhost/" + encodeURIComponent(cmd), {
    method: "POST",
    headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
    body: JSON.stringify(args),
  }).then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: -1, body: String(e) }));
`;

const CANVAS = '[aria-label][tabindex="0"]:has([data-canvas-sheet])';
const PAYEE = '[data-canvas-sheet] [data-zone-field="payee"][data-zone-index="0"]';

interface Place {
  x: number;
  y: number;
}

let session: DesktopSession | null = null;
const work = privateCupsForFile("tallyquill-editor-", () => session);
let env: Record<string, string> = {};

beforeAll(() => {
  env = work.cups.env;
});

/**
 * Fills one cheque on the fill screen by keyboard, prints it on Q and confirms it; answers the job's
 * file. `again`: the same cheque was printed before, so the dialog asks for the tick first.
 */
async function printFromFill(s: DesktopSession, again = false): Promise<string> {
  await s.execute(`location.hash = "#/fill/${template.id}"`);
  await s.waitFor(`return !!document.querySelector("#fill-amount")`);
  const typeInto = async (selector: string, text: string) => {
    await s.execute("const el = document.querySelector(arguments[0]); el.focus(); el.select?.();", selector);
    await s.pressKeys(...Array.from(text));
  };
  await typeInto("#fill-payee", PAYEE_TEXT);
  await s.pressKeys(KEY.escape);
  await typeInto("#fill-amount", "1250");
  // The date field reads day, month and year, in that order, whatever the system's locale.
  await s.execute(`document.querySelector("#fill-date").select()`);
  await s.pressKeys("0", "1", "/", "0", "3", "/", "2", "0", "9", "9", KEY.tab);
  await s.waitFor(`return document.querySelector("#fill-date").value === "01/03/2099"`);

  const before = new Set(work.cups.savedJobs());
  await s.execute(`document.querySelector("[data-tour=print]").focus()`);
  await s.pressKeys(KEY.enter);
  await s.waitFor(`return [...(document.querySelector("#pj-system-printer")?.options ?? [])].some((option) => option.value === "Q")`);
  if (again) {
    await s.waitFor(`return !!document.querySelector("[data-print-again=asked] input[type=checkbox]")`);
    await s.execute(`document.querySelector("[data-print-again] input[type=checkbox]").focus()`);
    await s.pressKeys(" ");
    await s.waitFor(`return !!document.querySelector("[data-print-again=confirmed]")`);
  }
  await s.waitFor(`return !!document.querySelector("[data-print-primary]:not(:disabled)")`);
  await s.execute(`document.querySelector("[data-print-primary]").focus()`);
  await s.pressKeys(KEY.enter);
  const job = await work.cups.waitForNewJob(before).catch((error: unknown) => {
    throw new Error(`${String(error)}; stderr:\n${s.stderr()}`);
  });
  const confirm = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(batchEn.printDialog.yesOne)} && !b.disabled)`;
  await s.waitFor(`return !!${confirm}`);
  await s.execute(`${confirm}.focus()`);
  await s.pressKeys(KEY.enter);
  return job;
}

/** The top-left corner of the payee's first word on the printed page, in millimetres. */
function payeeBox(job: string): Place {
  const html = execFileSync("pdftotext", ["-bbox", job, "-"], { encoding: "utf8" });
  const word = PAYEE_TEXT.split(" ")[0];
  const match = new RegExp(`<word xMin="([\\d.]+)" yMin="([\\d.]+)"[^>]*>${word}</word>`).exec(html);
  if (!match) throw new Error(`no word ${word} on the printed page:\n${html}`);
  const mm = (pt: string | undefined) => (Number(pt) / 72) * 25.4;
  return { x: mm(match[1]), y: mm(match[2]) };
}

/** Writes the template's row through the program's own database connection. */
async function storeTemplate(s: DesktopSession) {
  const row = {
    id: template.id,
    name: template.name,
    bank_name: template.bankName,
    bank_color: template.bankColor,
    width_mm: template.widthMm,
    height_mm: template.heightMm,
    keep_clear_json: JSON.stringify(template.keepClear),
    fields_json: JSON.stringify(template.fields),
    schema_version: template.schemaVersion,
    created_at: template.createdAt,
    updated_at: template.updatedAt,
    languages: template.languages,
    arabic_digits: template.arabicDigits,
    bank_shape: template.bankShape,
    bank_initials: template.bankInitials,
  };
  const columns = Object.keys(row);
  const query = `INSERT INTO templates (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`;
  const answer = await s.executeAsync<{ status: number; body: string }>(SEND_COMMAND, "plugin:sql|execute", {
    db: "sqlite:tallyquill.db",
    query,
    values: Object.values(row),
  });
  expect(answer.status, answer.body).toBe(200);
}

async function openEditor(s: DesktopSession) {
  await s.execute(`location.hash = "#/templates/${template.id}"`);
  await s.waitFor(`return !!document.querySelector('[data-editor-state=ready] ${PAYEE}')`);
  await s.waitForStillView();
}

const payeePlace = (s: DesktopSession) =>
  s.execute<Place>(`const el = document.querySelector('${PAYEE}'); return { x: parseFloat(el.style.left), y: parseFloat(el.style.top) };`);
const shows = (s: DesktopSession, text: string) =>
  s.execute<boolean>(`return [...document.querySelectorAll("[data-editor-state=ready] span")].some((el) => el.textContent === arguments[0]);`, text);
const undoEnabled = (s: DesktopSession) => s.execute<boolean>(`return !document.querySelector('[role=toolbar] [data-toolbar-item=undo]').disabled;`);

/** Focuses the canvas and moves the selection with Tab until the payee is selected. */
async function selectPayee(s: DesktopSession) {
  await s.execute(`document.querySelector('${CANVAS}').focus()`);
  for (let i = 0; i < 6; i += 1) {
    if (await s.execute<boolean>(`return !!document.querySelector('${PAYEE}[data-selected]')`)) return;
    await s.pressKeys(KEY.tab);
  }
  throw new Error("Tab never selected the payee");
}

const chord = (...keys: string[]) => ({
  type: "key",
  id: "keyboard",
  actions: [...keys.map((value) => ({ type: "keyDown", value })), ...[...keys].reverse().map((value) => ({ type: "keyUp", value }))],
});

const near = (a: Place, b: Place) => Math.abs(a.x - b.x) < 0.015 && Math.abs(a.y - b.y) < 0.015;

describe("the template editor in the program", () => {
  let start: Place;
  let keyed: Place;
  let dragged: Place;
  let firstPrint: Place;

  it("moves the payee by keyboard and by a drag with Ctrl held, undoes and redoes the drag, and saves", async () => {
    // The template goes in between two starts, as a template made earlier would be there.
    const first = await launchDesktop({ env });
    await first.waitForStderr(READY);
    await storeTemplate(first);
    const folder = first.folder;
    await first.dispose({ keepFolder: true });
    session = await launchDesktop({ env, folder });
    await session.waitForStderr(READY);
    firstPrint = payeeBox(await printFromFill(session));

    await openEditor(session);
    await selectPayee(session);
    start = await payeePlace(session);

    await session.pressKeys(KEY.right, KEY.right, KEY.right, KEY.right);
    await session.performActions([chord(KEY.shift, KEY.down)]);
    keyed = await payeePlace(session);
    expect(near(keyed, { x: start.x + 2, y: start.y + 5 })).toBe(true);

    // A drag of 61 by 23 screen pixels from the zone's centre; Ctrl turns snapping off.
    const { cx, cy, pxPerMm } = await session.execute<{ cx: number; cy: number; pxPerMm: number }>(
      `const zone = document.querySelector('${PAYEE}').getBoundingClientRect();
       const sheet = document.querySelector('[data-canvas-sheet]').getBoundingClientRect();
       return { cx: Math.round(zone.left + zone.width / 2), cy: Math.round(zone.top + zone.height / 2), pxPerMm: sheet.width / ${template.widthMm} };`,
    );
    const [dx, dy] = [61, 23];
    const pause = { type: "pause", duration: 0 };
    await session.performActions([
      { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: KEY.control }, pause, pause, pause, pause, pause, { type: "keyUp", value: KEY.control }] },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          pause,
          { type: "pointerMove", origin: "viewport", x: cx, y: cy, duration: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", origin: "viewport", x: cx + Math.round(dx / 2), y: cy + Math.round(dy / 2), duration: 100 },
          { type: "pointerMove", origin: "viewport", x: cx + dx, y: cy + dy, duration: 100 },
          { type: "pointerUp", button: 0 },
          pause,
        ],
      },
    ]);
    dragged = await payeePlace(session);
    expect(Math.abs(dragged.x - keyed.x - dx / pxPerMm)).toBeLessThan(0.05);
    expect(Math.abs(dragged.y - keyed.y - dy / pxPerMm)).toBeLessThan(0.05);

    await session.performActions([chord(KEY.control, "z")]);
    expect(near(await payeePlace(session), keyed)).toBe(true);
    await session.performActions([chord(KEY.control, KEY.shift, "z")]);
    expect(near(await payeePlace(session), dragged)).toBe(true);

    expect(await shows(session, "Unsaved changes")).toBe(true);
    await session.performActions([chord(KEY.control, "s")]);
    await session.waitFor(`return [...document.querySelectorAll("[data-editor-state=ready] span")].some((el) => el.textContent === "Saved")`);
  });

  it("after a restart on the same data the editor shows the saved place, saved, with nothing to undo; the print moves as much", async () => {
    const folder = session!.folder;
    await session!.dispose({ keepFolder: true });
    session = await launchDesktop({ env, folder });
    await session.waitForStderr(READY);
    await openEditor(session);
    expect(near(await payeePlace(session), dragged)).toBe(true);
    expect(await shows(session, "Saved")).toBe(true);
    expect(await undoEnabled(session)).toBe(false);

    const secondPrint = payeeBox(await printFromFill(session, true));
    expect(Math.abs(secondPrint.x - firstPrint.x - (dragged.x - start.x))).toBeLessThanOrEqual(0.3);
    expect(Math.abs(secondPrint.y - firstPrint.y - (dragged.y - start.y))).toBeLessThanOrEqual(0.3);
    await openEditor(session);
  });

  it("Ctrl+S twice while the first save still waits for the database: saved, nothing left to ask on leaving", async () => {
    const s = session!;
    await selectPayee(s);
    await s.pressKeys(KEY.right);
    expect(await shows(s, "Unsaved changes")).toBe(true);
    // A long statement ahead of the saves holds the first one on the database while the second is asked for.
    await s.execute(`fetch("ipc://localhost/" + encodeURIComponent("plugin:sql|select"), {
      method: "POST",
      headers: { "content-type": "application/json", "x-tallyquill-secret": window.__TALLYQUILL_INTERNALS__.secret },
      body: JSON.stringify({ db: "sqlite:tallyquill.db", query: "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 4000000) SELECT count(*) AS n FROM r", values: [] }),
    }).catch(() => undefined);`);
    const pause = { type: "pause", duration: 50 };
    await s.performActions([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: KEY.control },
          { type: "keyDown", value: "s" },
          { type: "keyUp", value: "s" },
          pause,
          { type: "keyDown", value: "s" },
          { type: "keyUp", value: "s" },
          { type: "keyUp", value: KEY.control },
        ],
      },
    ]);
    await s.waitFor(`return [...document.querySelectorAll("[data-toast]")].filter((t) => t.textContent.includes("Template saved")).length === 2`, 30_000);
    await s.waitFor(`return !document.querySelector("[data-editor-action=save][aria-busy]")`);
    expect(await shows(s, "Saved")).toBe(true);
    expect(await s.execute(`return !!document.querySelector("[data-close-guard]")`)).toBe(false);
  });

  it("the window's close button while dirty asks first: Stay keeps the window, Leave ends the program with 0", async () => {
    const s = session!;
    await selectPayee(s);
    await s.pressKeys(KEY.right);
    await s.waitFor(`return !!document.querySelector('[data-close-guard]')`);

    const dialogShown = `return [...document.querySelectorAll("[role=dialog] h2")].some((el) => el.textContent === "Leave without saving?")`;
    s.requestUserClose();
    await s.waitFor(dialogShown);
    await s.click('[data-leave=stay]');
    await s.waitFor(`return !document.querySelector('[data-leave]')`);
    expect(await shows(s, "Unsaved changes")).toBe(true);

    s.requestUserClose();
    await s.waitFor(dialogShown);
    // The window may be gone before the driver has its answer; the exit code tells what happened.
    await s.waitFor(`return !!document.querySelector('[data-leave=leave]')`);
    await s.execute(`setTimeout(() => document.querySelector('[data-leave=leave]').click(), 0)`).catch(() => undefined);
    expect(await s.exitCode()).toBe(0);
  });
});
