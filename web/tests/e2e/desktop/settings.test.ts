// The printer settings and the About section in the real program, with a private CUPS server that
// has the queues Q and R: profiles and corrections land in the database file (read with the sqlite3
// tool while the program runs), the alignment test prints on the shown printer's queue, and the
// data folder is the one under XDG_CONFIG_HOME, its path copied to the clipboard.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import settingsEn from "@/features/settings/i18n/en.json";
import { keepToasts, takeToast } from "./support/pageToasts";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TAB = "\uE004";
const ENTER = "\uE007";
const CONTROL = "\uE009";

const work = privateCupsForFile("tallyquill-settings-", () => session);
let session: DesktopSession | null = null;
let database = "";

// A name the program never gives a template: the alignment test needs one to print.
const template = sampleTemplate({ id: "settings-e2e-template", name: "Settings bench", widthMm: 175, heightMm: 80 });
const quote = (value: unknown) => (typeof value === "number" ? String(value) : `'${String(value).replaceAll("'", "''")}'`);

beforeAll(async () => {
  const env = work.cups.env;
  execFileSync("lpadmin", ["-p", "R", "-E", "-v", "tqsave:/", "-m", "raw"], { env: { ...process.env, ...env }, stdio: "pipe" });
  // A first start makes the database; the template is written while the program is closed.
  session = await launchDesktop({ env });
  await session.waitForStderr(READY);
  const folder = session.folder;
  database = join(folder, "config", "com.tallyquill.app", "tallyquill.db");
  await session.dispose({ keepFolder: true });
  const values = [template.id, template.name, 175, 80, JSON.stringify(template.keepClear), JSON.stringify(template.fields), 6, template.createdAt, template.updatedAt];
  execFileSync("sqlite3", [
    "-bail",
    database,
    `INSERT INTO templates (id, name, width_mm, height_mm, keep_clear_json, fields_json, schema_version, created_at, updated_at) VALUES (${values.map(quote).join(", ")})`,
  ]);
  session = await launchDesktop({ folder, env });
  await session.waitForStderr(READY);
  // A message is gone after 4 s, and on a busy machine the first look after a key press can come later.
  await keepToasts(session);
}, 90_000);

function query<T>(sql: string): T[] {
  const out = execFileSync("sqlite3", ["-bail", "-json", database, sql], { encoding: "utf8" });
  return out.trim() === "" ? [] : (JSON.parse(out) as T[]);
}

interface ProfileRow {
  printer_name: string;
  offset_x_mm: number;
  offset_y_mm: number;
}
interface SetupRow {
  face: string | null;
  corrections_saved_at: string | null;
}

const profileRow = (name: string) => query<ProfileRow>(`SELECT printer_name, offset_x_mm, offset_y_mm FROM printer_profiles WHERE printer_name = '${name}'`)[0];
const setupRow = (name: string) => query<SetupRow>(`SELECT face, corrections_saved_at FROM printer_setup WHERE printer_name = '${name}'`)[0];

async function until<T>(read: () => T | undefined, ok: (value: T | undefined) => boolean, what: string): Promise<T> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const value = read();
    if (ok(value)) return value as T;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Focuses the element the selector finds, and waits until it has the focus: a key pressed then reaches it. */
async function focus(selector: string) {
  await session!.waitFor(`return !!document.querySelector(${JSON.stringify(selector)})`);
  await session!.waitFor(
    `const element = document.querySelector(${JSON.stringify(selector)});
     if (element && document.activeElement !== element) element.focus();
     return !!element && document.activeElement === element`,
  );
}

const fieldOf = (id: string) => `[id="${id}"]`;
async function labelledId(text: string): Promise<string> {
  return session!.waitFor<string>(
    `return [...document.querySelectorAll("label")].find((l) => l.textContent === ${JSON.stringify(text)})?.htmlFor ?? ""`,
  );
}

/** Waits for a message, shown since the page began keeping them, that says one of `texts`. */
const toastShown = (...texts: string[]) => takeToast(session!, ...texts);

async function openSection(section: string, ready: string) {
  await session!.execute(`location.hash = "#/settings?section=" + arguments[0]`, section);
  await session!.waitFor(`return !!document.querySelector(${JSON.stringify(ready)})`);
}

describe("printer settings", () => {
  it("offers the system's queues, and adding Q saves its profile", async () => {
    await openSection("printers", "[data-correction-preview]");
    await focus('input[placeholder="Printer name"]');
    await session!.pressKeys("\uE015");
    const offered = await session!.waitFor<string[]>(
      `const names = [...document.querySelectorAll("[role=option]")].map((o) => o.textContent.trim()); return names.length ? names : null`,
    );
    expect(offered).toEqual(["Q", "R"]);
    await session!.pressKeys(ENTER);
    await focus("form button[type=submit]");
    await session!.pressKeys(ENTER);
    await toastShown("Printer profile saved");
    expect(profileRow("Q")).toEqual({ printer_name: "Q", offset_x_mm: 0, offset_y_mm: 0 });
    await session!.waitFor(`return document.querySelector("[aria-haspopup]")?.textContent.includes("Q")`);
  });

  it("stores an offset typed with a point once the field is left, and records when corrections were saved", async () => {
    await focus(fieldOf(await labelledId("Offset across")));
    await session!.execute(`document.activeElement.select()`);
    await session!.pressKeys("1", ".", "5", TAB);
    const row = await until(() => profileRow("Q"), (r) => r?.offset_x_mm === 1.5, "offset 1.5");
    expect(row.offset_x_mm).toBe(1.5);
    await until(() => setupRow("Q"), (r) => !!r?.corrections_saved_at, "the corrections time");
  });

  it("never stores 60 mm, even before the field is left", async () => {
    const id = await labelledId("Offset down");
    await focus(fieldOf(id));
    await session!.execute(`document.activeElement.select()`);
    await session!.pressKeys("6", "0");
    const seen = new Set<number>();
    await until(
      () => {
        const row = profileRow("Q");
        if (row) seen.add(row.offset_y_mm);
        return row;
      },
      (r) => r?.offset_y_mm === 50,
      "offset down 50",
    );
    expect(await session!.execute<string>(`return document.activeElement.id`)).toBe(id);
    expect(await session!.execute<string>(`return document.activeElement.value`)).toBe("60");
    expect([...seen].filter((value) => value > 50)).toEqual([]);
    await session!.pressKeys(TAB);
    await session!.waitFor(`return document.getElementById(${JSON.stringify(id)}).value === "50.0"`);
    expect(profileRow("Q")?.offset_y_mm).toBe(50);
  });

  it("stores the face the printer takes cheques", async () => {
    await focus('[role=radiogroup] [data-value="up"]');
    await session!.pressKeys("\uE014");
    await until(() => setupRow("Q"), (r) => r?.face === "down", "face down");
    await session!.waitFor(`return document.querySelector('[data-value="down"]').getAttribute("aria-checked") === "true"`);
    await session!.waitFor(`return document.querySelector("[data-feeding-guide]")?.dataset.feedingGuide === "down"`);
  });

  it("prints the alignment test once, on the shown printer's queue", async () => {
    const before = new Set(work.cups.savedJobs());
    await focus("[data-tour=alignment-test] button");
    await session!.pressKeys(ENTER);
    await session!.waitFor(`return document.getElementById("align-template")?.value === ${JSON.stringify(template.id)}`);
    const print = `Array.from(document.querySelectorAll("[role=dialog] button")).find((b) => b.textContent.trim() === "Print test page")`;
    await session!.waitFor(`const b = ${print}; return !!b && !b.disabled`);
    await session!.execute(`(${print}).focus()`);
    await session!.pressKeys(ENTER);
    await session!.waitFor(`return document.querySelector('[data-alignment-step="hold"]') !== null`, 30_000);
    const saved = () => work.cups.savedJobs().filter((name) => !before.has(name));
    await until(saved, (list) => (list?.length ?? 0) > 0, "a job on Q");
    expect(saved()).toHaveLength(1);
    await focus('[role=dialog] button[aria-label="Close"]');
    await session!.pressKeys(ENTER);
    await session!.waitFor(`return !document.querySelector("[role=dialog]")`);
  });
});

describe("about", () => {
  it("shows the data folder under XDG_CONFIG_HOME and copies its path", async () => {
    await openSection("about", "[data-data-folder-path]");
    const folder = join(session!.folder, "config", "com.tallyquill.app");
    const shown = await session!.execute<string>(`return document.querySelector("[data-data-folder-path]").textContent`);
    expect(shown).toBe(folder);
    // WebKit writes to the clipboard only in answer to the user's own input (focused window or
    // not): Enter must land on the enabled button itself.
    const copyButton = JSON.stringify('[data-data-folder] button[aria-label="Copy path"]');
    await session!.waitFor(`const button = document.querySelector(${copyButton}); return !!button && !button.disabled`);
    await session!.execute(`document.querySelector(${copyButton}).focus()`);
    await session!.waitFor(`return document.activeElement === document.querySelector(${copyButton})`);
    await session!.pressKeys(ENTER);
    // Either answer ends the wait; only the copy passes.
    expect(await toastShown(settingsEn.about.copied, settingsEn.about.copyFailed)).toContain(settingsEn.about.copied);
    // What the clipboard holds is the path: pasted into a field of the test's own.
    await session!.execute(`const field = document.createElement("textarea"); field.dataset.tqE2ePaste = ""; document.body.append(field); field.focus();`);
    await session!.waitFor(`return document.activeElement?.dataset.tqE2ePaste === ""`);
    await session!.performActions([
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: CONTROL },
          { type: "keyDown", value: "v" },
          { type: "keyUp", value: "v" },
          { type: "keyUp", value: CONTROL },
        ],
      },
    ]);
    expect(await session!.waitFor<string>(`return document.querySelector("[data-tq-e2e-paste]").value`)).toBe(folder);
    await session!.execute(`document.querySelector("[data-tq-e2e-paste]").remove()`);
  });
});
