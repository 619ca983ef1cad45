// A new user's first start of the real program, by keyboard: the welcome, the seven tour stops to
// Done, the first-cheque card, and the flags kept in the database so that a restart neither greets
// nor tours again. Then every "Show me" of the card in turn, as a new user would follow them: a
// scan picked through the open dialog's test seam, the editor, the alignment test and an offset on
// the private CUPS queue "Q" (scripts/test-cups), and a first cheque printed there; each tick
// follows what the database holds, and the finished guide stays away after a restart.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import alignmentEn from "@/features/alignment/i18n/en.json";
import batchEn from "@/features/batch/i18n/en.json";
import editorEn from "@/features/editor/i18n/en.json";
import onboardingEn from "@/features/onboarding/i18n/en.json";
import { scanPng } from "../shared/scanFiles";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";
import { until } from "./support/until";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const KEY = { tab: "\uE004", enter: "\uE007", escape: "\uE00C", space: "\uE00D" } as const;
const t = onboardingEn;

let session: DesktopSession | null = null;
let folder = "";
const work = privateCupsForFile("tallyquill-onboarding-", () => session);
let openAnswers = "";

beforeAll(() => {
  // The open dialog's test seam reads the path it answers from this file at each dialog.
  openAnswers = work.emptyFile("open-dialog.txt");
});

async function start(): Promise<DesktopSession> {
  if (session) {
    folder = session.folder;
    await session.dispose({ keepFolder: true });
  }
  session = await launchDesktop({ ...(folder ? { folder } : {}), env: { ...work.cups.env, TALLYQUILL_TEST_OPEN_DIALOG: openAnswers } });
  await session.waitForStderr(READY);
  await session.waitFor("return !!document.querySelector('[data-rail]')");
  return session;
}

/** Rows of the program's database, read beside the running program. */
function query<T>(sql: string): T[] {
  const script = "import json,sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.row_factory=sqlite3.Row; print(json.dumps([dict(r) for r in c.execute(sys.argv[2])]))";
  const database = join(session!.folder, "config", "com.tallyquill.app", "tallyquill.db");
  return JSON.parse(execFileSync("python3", ["-c", script, database, sql], { encoding: "utf8" })) as T[];
}

const onboardingRow = () => {
  const [row] = query<{ value: string }>("SELECT value FROM settings WHERE key = 'onboarding'");
  return row ? (JSON.parse(row.value) as Record<string, boolean>) : null;
};

/** The bubble of stop `n` of `total` is placed and its primary button holds focus. */
const stopShown = (app: DesktopSession, n: number, total = 7) =>
  app.waitFor<boolean>(
    `const bubble = document.querySelector("[data-coach-bubble]");
     return bubble?.querySelector("[data-coach-counter]")?.textContent?.replace(/\\s+/g, " ") === "${n} / ${total}" &&
       bubble.style.visibility === "visible" && bubble.querySelector("[data-coach-next]").contains(document.activeElement);`,
  );

describe("a new user's first start", () => {
  it("welcomes, tours the rail to Done, shows the guide, and remembers it all after a restart", async () => {
    const app = await start();
    await app.waitFor("return !!document.querySelector('[data-welcome]')");
    expect(await app.execute<string>("return document.activeElement?.textContent")).toBe("Take the tour");
    await app.pressKeys(KEY.enter);
    for (let n = 1; n <= 7; n += 1) {
      await stopShown(app, n);
      await app.pressKeys(KEY.enter);
    }
    await app.waitFor("return !document.querySelector('[data-coach-bubble]')");
    await app.waitFor("return document.querySelector('[data-first-cheque-guide] [data-guide-progress]')?.textContent === '0 of 8 done'");

    const again = await start();
    expect(onboardingRow()).toEqual({ welcomeSeen: true, tourDone: true, guideDismissed: false, guideCollapsed: false, guideDone: false });
    await again.waitFor("return !!document.querySelector('[data-first-cheque-guide]')");
    expect(await again.execute<boolean>("return !document.querySelector('[data-welcome]') && !document.querySelector('[data-coach-bubble]')")).toBe(true);
  });

  it("follows every “Show me” to a first printed cheque, ticking each step off from the database, and thanks the user once", async () => {
    const app = session!;
    const CARD = "[data-first-cheque-guide]";

    /** Focuses the element (enabled) and presses Enter on it, as Tab and Enter would. */
    const press = async (selector: string) => {
      await app.waitFor(`const element = document.querySelector(${JSON.stringify(selector)}); return !!element && !element.disabled;`, 60_000);
      await app.execute("document.querySelector(arguments[0]).focus();", selector);
      await app.pressKeys(KEY.enter);
    };
    const pressButton = async (label: string) => {
      const found = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)} && !b.disabled && !b.closest("[inert]"))`;
      await app.waitFor(`return !!${found}`, 30_000);
      await app.execute(`${found}.focus();`);
      await app.pressKeys(KEY.enter);
    };
    const hash = () => app.execute<string>("return location.hash");
    const goTo = async (rail: "templates" | "history") => {
      await press(`[data-tour="${rail}"] button`);
      await app.waitFor(`return ${rail === "templates" ? `location.hash === "#/" || location.hash === ""` : `location.hash === "#/history"`}`);
    };

    /**
     * Opens the card with its toggle when it folded itself away: it does over the empty templates
     * list, and in the editor whenever it would cover the cheque, which a window of this size
     * always does (each time the card comes back after a hint).
     */
    const openCard = async () => {
      await app.waitFor(`return !!document.querySelector(${JSON.stringify(CARD)})`);
      if (await app.execute<boolean>(`return document.querySelector(${JSON.stringify(CARD)}).hasAttribute("data-collapsed")`)) {
        await press(`${CARD} [data-guide-toggle]`);
        await app.waitFor(`return !document.querySelector(${JSON.stringify(CARD)})?.hasAttribute("data-collapsed")`);
      }
    };

    /** The card lists exactly `done` as ticked, once the facts it reads have caught up with the database. */
    const ticks = async (done: readonly string[]) => {
      await openCard();
      await app.waitFor(
        `const card = document.querySelector(${JSON.stringify(CARD)});
         if (!card) return false;
         const ticked = [...card.querySelectorAll("[data-guide-step][data-done]")].map((step) => step.dataset.guideStep).join(",");
         return ticked === ${JSON.stringify(done.join(","))} &&
           card.querySelector("[data-guide-progress]").textContent === ${JSON.stringify(t.guide.progress.replace("{{done}}", String(done.length)).replace("{{total}}", "8"))};`,
        20_000,
      );
    };

    /** "Show me" on a step; its bubble (1 of 1) opens with `title`, spotlighting the element `anchor`. */
    const showMe = async (step: keyof typeof t.guide.steps, title: string, anchor: string) => {
      const button = `${CARD} [data-show-me="${step}"]`;
      // The card may fold itself away a moment after it came back: open it until its button is there.
      for (let attempt = 1; attempt <= 3; attempt++) {
        await openCard();
        const state = await app.waitFor<string>(
          `const card = document.querySelector(${JSON.stringify(CARD)});
           const element = document.querySelector(${JSON.stringify(button)});
           return card?.hasAttribute("data-collapsed") ? "collapsed" : !!element && !element.disabled && "ready";`,
          60_000,
        );
        if (state === "ready") break;
      }
      await press(button);
      await hintOn(title, anchor);
    };
    const hintOn = async (title: string, anchor: string) => {
      await stopShown(app, 1, 1);
      expect(await app.execute<string>('return document.querySelector("[data-coach-bubble] h2").textContent')).toBe(title);
      // The ring frames the anchor, 6 px around it but kept 2 px inside the window.
      await app.waitFor(
        `const spot = document.querySelector("[data-coach-spotlight]")?.getBoundingClientRect();
         const box = document.querySelector(${JSON.stringify(anchor)})?.getBoundingClientRect();
         if (!spot || !box) return false;
         const expected = [Math.max(2, box.left - 6), Math.max(2, box.top - 6), Math.min(innerWidth - 2, box.right + 6), Math.min(innerHeight - 2, box.bottom + 6)];
         return [spot.left, spot.top, spot.right, spot.bottom].every((edge, i) => Math.abs(edge - expected[i]) < 0.5);`,
      );
    };
    const gotIt = async () => {
      expect(await app.execute<string>("return document.activeElement?.textContent")).toBe(t.showMe.gotIt);
      await app.pressKeys(KEY.enter);
      await app.waitFor("return !document.querySelector('[data-coach-bubble]')");
    };

    await ticks([]);

    // A blank cheque: the templates list's new-template action, then the wizard with a 300 dpi scan.
    await showMe("blank", t.showMe.steps.blank.title, '[data-tour="new"]');
    await gotIt();
    await press('[data-tour="new"]');
    await app.waitFor('return location.hash === "#/templates/new" && document.querySelector("[data-new-template-wizard]")?.dataset.step === "0"');
    await press('[data-bank="nbe"]');
    await press("[data-wizard-next]");
    const wizardAt = (steps: string) =>
      app.waitFor(
        `const wizard = document.querySelector("[data-new-template-wizard]");
         return ${JSON.stringify(steps)}.includes(wizard?.dataset.step) && !document.querySelector("[data-phase]") && wizard.dataset.step;`,
        60_000,
      );
    await wizardAt("1");
    const scan = join(work.folder, "blank-cheque.png");
    writeFileSync(scan, scanPng("white-lid", { seed: 1, dpi: 300 }).bytes);
    writeFileSync(openAnswers, `${scan}\n`);
    await press('[data-wizard-step="1"] [data-drop-zone] button');
    if ((await wizardAt("23")) === "2") await press("[data-confirm-corners]");
    await wizardAt("3");
    await press('[data-size-preset="175x82"]');
    await press("[data-wizard-create]");
    const created = await app.waitFor<string>(`return /^#\\/templates\\/[0-9a-f-]{36}$/.test(location.hash) && location.hash`, 60_000);
    const templateId = created.slice("#/templates/".length);
    expect(query<{ id: string }>("SELECT id FROM templates")).toEqual([{ id: templateId }]);
    await ticks(["blank", "corners", "size"]);

    // The fields, their language and the date's pattern in the editor: ticked once saved, not before.
    await showMe("fields", t.showMe.steps.fields.title, '[data-tour="palette"]');
    await gotIt();
    await pressButton(editorEn.empty.addUsual);
    await app.waitFor('return document.querySelectorAll("[data-list-field]").length === 4');
    await showMe("languages", t.showMe.steps.languages.title, "[data-field-languages]");
    await gotIt();
    await app.execute(`document.querySelector('[data-template-panel] [role=radiogroup] [data-value="en"]').focus();`);
    await app.pressKeys(KEY.space);
    await app.execute(`document.querySelector('[data-field-languages] [data-value="en"]').focus();`);
    await app.pressKeys(KEY.space);
    await press('[data-list-field^="date_"] button');
    await app.waitFor('return !!document.querySelector("[data-date-builder] input")');
    await app.execute('const input = document.querySelector("[data-date-builder] input"); input.focus(); input.select();');
    await app.pressKeys(..."DD.MM.YYYY");
    await ticks(["blank", "corners", "size"]);
    await press('[data-editor-action="save"]');
    await app.waitFor(`return [...document.querySelectorAll("[data-editor-state=ready] span")].some((el) => el.textContent === "Saved")`);
    const [stored] = query<{ languages: string; fields_json: string }>(`SELECT languages, fields_json FROM templates WHERE id = '${templateId}'`);
    const fields = JSON.parse(stored!.fields_json) as { type: string; lang: string; date?: { pattern: string } }[];
    expect(stored!.languages).toBe("en");
    expect(fields.map((field) => field.type).sort()).toEqual(["amount_number", "amount_words", "date", "payee"]);
    expect(fields.every((field) => field.lang === "en")).toBe(true);
    expect(fields.find((field) => field.type === "date")?.date?.pattern).toBe("DD.MM.YYYY");
    await ticks(["blank", "corners", "size", "fields", "languages"]);

    // The alignment test on Q from Settings → Printers, its face answered.
    await showMe("test", t.showMe.steps.test.title, '[data-tour="alignment-test"]');
    expect(await hash()).toBe("#/settings?section=printers");
    await gotIt();
    await press('[data-tour="alignment-test"] button');
    await app.waitFor(`return !!document.querySelector('[data-alignment-step="print"]')`);
    let before = new Set(work.cups.savedJobs());
    await pressButton(alignmentEn.alignment.print);
    await work.cups.waitForNewJob(before);
    await app.waitFor(`return !!document.querySelector('[data-alignment-step="face"]')`);
    await pressButton(alignmentEn.face.up);
    await app.waitFor(`return !!document.querySelector('[data-alignment-step="hold"]')`);
    // The answered face's button is gone and focus with it; the dialog's own close button ends it.
    await press("[role=dialog] [data-overlay-header] button");
    await app.waitFor("return !document.querySelector('[data-alignment-step]')");
    expect(query("SELECT face, test_printed_at IS NOT NULL AS tested, corrections_saved_at IS NULL AS unsaved FROM printer_setup")).toEqual([{ face: "up", tested: 1, unsaved: 1 }]);
    await goTo("templates");
    await ticks(["blank", "corners", "size", "fields", "languages", "test"]);

    // An offset typed in Settings → Printers.
    await showMe("adjust", t.showMe.steps.adjust.title, '[data-tour="nudge"]');
    await gotIt();
    await app.execute('const input = document.querySelector("[data-tour=nudge] input"); input.focus(); input.select();');
    await app.pressKeys(..."1.5", KEY.tab);
    await until(
      "the saved offset",
      () =>
        query<{ offset_x_mm: number; saved: number }>(
          "SELECT offset_x_mm, (SELECT corrections_saved_at IS NOT NULL FROM printer_setup WHERE printer_name = 'Default') AS saved FROM printer_profiles WHERE printer_name = 'Default'",
        ),
      (rows) => rows[0]?.offset_x_mm === 1.5 && rows[0].saved === 1,
    );
    await goTo("templates");
    await ticks(["blank", "corners", "size", "fields", "languages", "test", "adjust"]);

    // The first cheque: filled, printed on Q and confirmed.
    await showMe("print", t.showMe.steps.print.title, '[data-tour="print"]');
    expect(await hash()).toBe(`#/fill/${templateId}`);
    await gotIt();
    const typeInto = async (selector: string, text: string) => {
      await app.execute("const el = document.querySelector(arguments[0]); el.focus(); el.select?.();", selector);
      await app.pressKeys(...Array.from(text));
    };
    await typeInto("#fill-payee", "Nile Traders");
    await app.pressKeys(KEY.escape);
    await typeInto("#fill-amount", "1250");
    await app.execute('document.querySelector("#fill-date").select()');
    await app.pressKeys("0", "1", "/", "0", "3", "/", "2", "0", "9", "9", KEY.tab);
    await app.waitFor('return document.querySelector("#fill-date").value === "01/03/2099"');
    before = new Set(work.cups.savedJobs());
    await press("[data-tour=print]");
    await app.waitFor(`return [...(document.querySelector("#pj-system-printer")?.options ?? [])].some((option) => option.value === "Q")`);
    await press("[data-print-primary]");
    await work.cups.waitForNewJob(before);
    await pressButton(batchEn.printDialog.yesOne);
    await until(
      "the printed cheque",
      () => query<{ status: string; payee: string }>("SELECT status, payee FROM cheques"),
      (rows) => rows.some((row) => row.status === "printed"),
    );

    // All eight ticked on the templates list; moving on thanks the user once and ends the guide.
    await goTo("templates");
    await ticks(["blank", "corners", "size", "fields", "languages", "test", "adjust", "print"]);
    await goTo("history");
    await app.waitFor(`return [...document.querySelectorAll("[data-toast]")].some((toast) => toast.textContent.includes(${JSON.stringify(t.guide.finished)}))`);
    expect(await app.execute<boolean>(`return !document.querySelector(${JSON.stringify(CARD)})`)).toBe(true);
    await until("the finished guide stored", onboardingRow, (flags) => flags?.guideDone === true);

    const again = await start();
    await again.waitFor("return !!document.querySelector('[data-templates-screen]')");
    await again.executeAsync("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))");
    expect(await again.execute<boolean>(`return !document.querySelector("[data-welcome]") && !document.querySelector(${JSON.stringify(CARD)})`)).toBe(true);
    expect(onboardingRow()).toEqual({ welcomeSeen: true, tourDone: true, guideDismissed: false, guideCollapsed: false, guideDone: true });
    expect(query("SELECT status, payee FROM cheques")).toEqual([{ status: "printed", payee: "Nile Traders" }]);
  }, 480_000);
});
