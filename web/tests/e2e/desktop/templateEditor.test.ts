// The template editor in the real program: a stored template moved by keyboard and by a drag with
// Ctrl held, the drag undone and redone, saved, and found as saved after a restart; then the
// window's close button while the template holds unsaved changes.
import { afterAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const template = sampleTemplate({ id: "tq-e2e-editor-cheque", name: "Editor test cheque" });

const KEY = { tab: "\uE004", shift: "\uE008", control: "\uE009", right: "\uE014", down: "\uE015" } as const;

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

afterAll(async () => {
  await session?.dispose();
});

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
  let keyed: Place;
  let dragged: Place;

  it("moves the payee by keyboard and by a drag with Ctrl held, undoes and redoes the drag, and saves", async () => {
    session = await launchDesktop();
    await session.waitForStderr(READY);
    await storeTemplate(session);
    await openEditor(session);
    await selectPayee(session);
    const start = await payeePlace(session);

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

  it("after a restart on the same data the editor shows the saved place, saved, with nothing to undo", async () => {
    const folder = session!.folder;
    await session!.dispose({ keepFolder: true });
    session = await launchDesktop({ folder });
    await session.waitForStderr(READY);
    await openEditor(session);
    expect(near(await payeePlace(session), dragged)).toBe(true);
    expect(await shows(session, "Saved")).toBe(true);
    expect(await undoEnabled(session)).toBe(false);
  });

  it("the window's close button while dirty asks first: Stay keeps the window, Leave ends the program with 0", async () => {
    const s = session!;
    await selectPayee(s);
    await s.pressKeys(KEY.right);
    await s.waitFor(`return !!document.querySelector('[data-close-guard]')`);

    const dialogShown = `return [...document.querySelectorAll("[role=dialog] h2")].some((el) => el.textContent === "Leave without saving?")`;
    s.requestUserClose();
    await s.waitFor(dialogShown);
    await s.execute(`document.querySelector('[data-leave=stay]').click()`);
    await s.waitFor(`return !document.querySelector('[data-leave]')`);
    expect(await shows(s, "Unsaved changes")).toBe(true);

    s.requestUserClose();
    await s.waitFor(dialogShown);
    // The window may be gone before the driver has its answer; the exit code tells what happened.
    await s.execute(`setTimeout(() => document.querySelector('[data-leave=leave]').click(), 0)`).catch(() => undefined);
    expect(await s.exitCode()).toBe(0);
  });
});
