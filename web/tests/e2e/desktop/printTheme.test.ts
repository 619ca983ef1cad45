// The print page prints as paper whatever the interface's theme: a cheque, a batch of two and the
// alignment test page printed by the real program to the private CUPS queue "Q" (scripts/test-cups)
// in the light theme, then again once the dark theme is chosen and stored through the settings, and
// in a new start that follows a dark desktop. Each saved job is sheetised and held against its
// light twin.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { emptyChequeValues, snapshotOf, type ChequeJob } from "@/app/model/cheque";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { defaultPrinterProfile } from "@/app/print/profiles";
import { buildAlignmentTestPage } from "@/features/alignment/testPage";
import { compareSheets, inkBox, rasteriseSheets, WHITE_LEVELS, type Sheet } from "../shared/printedSheets";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;

const work = privateCupsForFile("tallyquill-print-theme-", () => session);
let session: DesktopSession | null = null;
let database = "";

// Names the program never gives a template or a payee.
const template = sampleTemplate({ id: "theme-e2e-template", name: "E2E theme book" });
const snapshot = snapshotOf(template);
const cheque = (payee: string): ChequeJob => ({
  snapshot,
  values: { ...emptyChequeValues(), payee, amount: "1250.50", date: "2026-03-14" },
});
const testPage: ChequeJob = {
  snapshot: buildAlignmentTestPage(template, {
    fieldName: (field) => field.label.en,
    cm: "cm",
    title: "E2E alignment test",
    instructions: "Hold this page over a cheque.",
  }),
  values: emptyChequeValues(),
};

interface Printout {
  name: string;
  jobs: ChequeJob[];
  alignmentTest: boolean;
}

const printouts: Printout[] = [
  { name: "a cheque", jobs: [cheque("E2E Ada Lovelace")], alignmentTest: false },
  { name: "a batch of two", jobs: [cheque("E2E Grace Hopper"), cheque("E2E Alan Turing")], alignmentTest: false },
  { name: "the alignment test page", jobs: [testPage], alignmentTest: true },
];

async function printOnQ(printout: Printout): Promise<Sheet[]> {
  const before = new Set(work.cups.savedJobs());
  const outcome = await session!.executeAsync<{ outcome: string; message?: string }>(
    `const [jobs, profile, options, done] = arguments;
     window.__TALLYQUILL_PRINT_TEST__.printJobs(jobs, profile, options).then(done, (e) => done({ outcome: "thrown", message: String(e) }));`,
    printout.jobs,
    defaultPrinterProfile(),
    { printer: "Q", alignmentTest: printout.alignmentTest },
  );
  expect(outcome).toEqual({ outcome: "done" });
  const job = await work.cups.waitForNewJob(before, 30_000);
  const sheets = rasteriseSheets(job, join(work.folder, `sheet-${Date.now()}`));
  expect(sheets, printout.name).toHaveLength(printout.jobs.length);
  return sheets;
}

async function chooseTheme(theme: "light" | "dark"): Promise<void> {
  await session!.execute(`location.hash = "#/settings"`);
  await session!.click(`[data-settings-section=general] [role=radio][data-value="${theme}"]`);
  await session!.waitFor(`return document.documentElement.dataset.theme === ${JSON.stringify(theme)}`);
  const stored = () => execFileSync("sqlite3", ["-bail", database, "SELECT value FROM settings WHERE key = 'theme'"], { encoding: "utf8" }).trim();
  for (let tries = 0; stored() !== JSON.stringify(theme); tries += 1) {
    if (tries > 100) throw new Error(`the theme ${theme} was never stored`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function start(env: Record<string, string> = {}): Promise<void> {
  session = await launchDesktop({ env: { ...work.cups.env, ...env } });
  database = join(session.folder, "config", "com.tallyquill.app", "tallyquill.db");
  await session.waitForStderr(READY);
  await session.waitFor("return typeof window.__TALLYQUILL_PRINT_TEST__ === 'object'");
}

/** Every printout again, each page held against its light twin. */
async function expectLikeLight(): Promise<void> {
  // The screen itself is dark: only the print must not be.
  expect(await session!.execute<string>(`return getComputedStyle(document.body).backgroundColor`)).toBe("rgb(12, 16, 24)");
  for (const [index, printout] of printouts.entries()) {
    const pages = await printOnQ(printout);
    for (const [page, sheet] of pages.entries()) {
      const twin = light[index]![page]!;
      const what = `${printout.name}, page ${page + 1}`;
      const { paperMean, inkAgreement } = compareSheets(sheet, twin);
      expect(paperMean, what).toBeGreaterThanOrEqual(255 - WHITE_LEVELS);
      expect(inkAgreement, what).toBeGreaterThan(0.97);
      const [box, twinBox] = [inkBox(sheet), inkBox(twin)];
      expect(box, what).not.toBeNull();
      for (const side of ["left", "top", "right", "bottom"] as const) {
        expect(Math.abs(box![side] - twinBox![side]), `${what}: ${side}`).toBeLessThanOrEqual(0.2);
      }
    }
  }
}

/** The printouts in the light theme, page by page. */
const light: Sheet[][] = [];

beforeAll(async () => {
  await start();
  await chooseTheme("light");
  for (const printout of printouts) light.push(await printOnQ(printout));
  for (const [index, pages] of light.entries()) {
    for (const [page, sheet] of pages.entries()) {
      expect(compareSheets(sheet, sheet).paperMean, `${printouts[index]!.name}, page ${page + 1}`).toBeGreaterThanOrEqual(255 - WHITE_LEVELS);
    }
  }
}, 120_000);

describe("printing in a dark theme", () => {
  it("prints a cheque, a batch of two and the alignment test white outside the ink once the dark theme is stored, the ink where the light theme puts it", async () => {
    await chooseTheme("dark");
    await expectLikeLight();
  });

  it("prints them the same when the theme follows a dark desktop", async () => {
    await session!.dispose();
    session = null;
    await start({ GTK_THEME: "Adwaita:dark" });
    // A new user's theme is "system": the desktop's dark scheme makes the screen dark.
    await session!.waitFor(`return document.documentElement.dataset.theme === undefined && matchMedia("(prefers-color-scheme: dark)").matches`);
    await expectLikeLight();
  }, 90_000);
});
