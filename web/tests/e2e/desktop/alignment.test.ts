// The alignment test in the real program: a template and a corrections notice written into the
// database between two starts, the banner's action opening the dialog, and every step by
// keyboard. The test page goes to the private CUPS queue "Q" (scripts/test-cups); each saved job
// is rasterised at 10 px per mm and its rulers and corner marks measured on the paper.
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { PrintAdjustment } from "@/app/data/repos/printAdjustments";
import { newField } from "@/app/model/fields";
import { sampleTemplate } from "@/app/model/testdata/sampleTemplate";
import { mapChequePoint, placeChequeOnPage } from "@/app/print/placement";
import { defaultPrinterProfile } from "@/app/print/profiles";
import alignmentEn from "@/features/alignment/i18n/en.json";
import { privateCupsForFile } from "./support/privateCups";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const TAB = "\uE004";
const ENTER = "\uE007";
const PX_PER_MM = 10;
const TOLERANCE_MM = 0.3;
// A name the program never gives a template.
const TEMPLATE_ID = "align-e2e-template";
const t = alignmentEn;

const work = privateCupsForFile("tallyquill-alignment-", () => session);
let session: DesktopSession | null = null;
let folder = "";

const template = sampleTemplate({
  id: TEMPLATE_ID,
  name: "Alignment bench",
  widthMm: 175,
  heightMm: 80,
  // Fields well away from the rulers, so the rows and columns measured below hold only ruler ink.
  fields: [newField("payee", { id: "payee", lang: "en", zones: [{ x: 40, y: 25, w: 90, h: 8 }] })],
});

const database = () => join(folder, "config", "com.tallyquill.app", "tallyquill.db");
const sql = (statement: string) => execFileSync("sqlite3", ["-bail", database(), statement], { encoding: "utf8" }).trim();
const quote = (value: unknown) => `'${String(value).replaceAll("'", "''")}'`;

async function start(): Promise<DesktopSession> {
  session = await launchDesktop({ ...(folder ? { folder } : {}), env: work.cups.env });
  await session.waitForStderr(READY);
  return session;
}

async function stop(): Promise<void> {
  if (!session) return;
  folder = session.folder;
  await session.dispose({ keepFolder: true });
  session = null;
}

beforeAll(async () => {
  // A first start makes the database; the template and the notice are written while it is closed.
  await start();
  await stop();
  sql(
    `INSERT INTO templates (id, name, width_mm, height_mm, keep_clear_json, fields_json, schema_version, created_at, updated_at) VALUES (` +
      [TEMPLATE_ID, template.name, 175, 80, JSON.stringify(template.keepClear), JSON.stringify(template.fields), 6, template.createdAt, template.updatedAt]
        .map((value) => (typeof value === "number" ? String(value) : quote(value)))
        .join(", ") +
      ")",
  );
  const notice = { at: "2026-01-01T00:00:00.000Z", printers: ["Default"], dismissedAt: null };
  sql(`INSERT INTO settings (key, value) VALUES ('print.correctionsReset', ${quote(JSON.stringify(notice))})`);
  await start();
}, 120_000);

/** Tabs until the focused control's name is `name` (its label, else its text, else its id). */
const tabTo = (name: string) =>
  session!.tabUntil(
    "const e = document.activeElement; return (e ? (e.getAttribute('aria-label') ?? (e.id && e.tagName === 'INPUT' ? e.id : e.textContent) ?? '').trim() : '') === arguments[0]",
    [name],
    `"${name}"`,
  );

async function press(name: string): Promise<void> {
  await tabTo(name);
  await session!.pressKeys(ENTER);
}

const buttonEnabled = (name: string) =>
  session!.waitFor(
    `return Array.from(document.querySelectorAll('[role=dialog] button')).some((b) => b.textContent.trim() === ${JSON.stringify(name)} && !b.disabled)`,
  );
const waitForStep = (step: string) => session!.waitFor(`return document.querySelector('[data-alignment-step="${step}"]') !== null`);

/** Waits for the next job the queue saves after `before`. */
const nextJob = (before: Set<string>) => work.cups.waitForNewJob(before);

interface Raster {
  width: number;
  height: number;
  dark(x: number, y: number): boolean;
}

function rasterise(pdf: string): Raster {
  const out = join(work.folder, `page-${Date.now()}`);
  execFileSync("pdftoppm", ["-r", "254", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, out]);
  const bytes = readFileSync(`${out}.pgm`);
  rmSync(`${out}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error("pdftoppm wrote no 8-bit PGM");
  const [text, width, height] = [header[0], Number(header[1]), Number(header[2])];
  const pixels = bytes.subarray(text.length);
  return { width, height, dark: (x, y) => pixels[y * width + x]! < 160 };
}

/** Centres (mm) of the dark runs along one row (mm) between two x positions (mm). */
function runsAlongRow(raster: Raster, yMm: number, fromMm: number, toMm: number): number[] {
  const y = Math.round(yMm * PX_PER_MM);
  const centres: number[] = [];
  let start = -1;
  for (let x = Math.round(fromMm * PX_PER_MM); x <= Math.round(toMm * PX_PER_MM); x += 1) {
    const dark = raster.dark(x, y);
    if (dark && start < 0) start = x;
    if (!dark && start >= 0) {
      centres.push((start + x) / 2 / PX_PER_MM);
      start = -1;
    }
  }
  return centres;
}

/**
 * The longest dark run down the columns within 0.4 mm of `xMm`: its column and its ends (mm, from
 * its first to past its last pixel). WebKit snaps a thin line to whole CSS pixels (0.26 mm), so
 * the line may sit a little beside its exact place.
 */
function longestRunDown(raster: Raster, xMm: number): { x: number; top: number; bottom: number } {
  let best = { x: 0, top: 0, bottom: 0 };
  for (let x = Math.round((xMm - 0.4) * PX_PER_MM); x <= Math.round((xMm + 0.4) * PX_PER_MM); x += 1) {
    let start = -1;
    for (let y = 0; y <= raster.height; y += 1) {
      const dark = y < raster.height && raster.dark(x, y);
      if (dark && start < 0) start = y;
      if (!dark && start >= 0) {
        if (y - start > (best.bottom - best.top) * PX_PER_MM) best = { x: (x + 0.5) / PX_PER_MM, top: start / PX_PER_MM, bottom: y / PX_PER_MM };
        start = -1;
      }
    }
  }
  return best;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function inkBox(raster: Raster, within: Box): Box | null {
  let box: Box | null = null;
  for (let y = Math.floor(within.top * PX_PER_MM); y < Math.ceil(within.bottom * PX_PER_MM); y += 1) {
    for (let x = Math.floor(within.left * PX_PER_MM); x < Math.ceil(within.right * PX_PER_MM); x += 1) {
      if (!raster.dark(x, y)) continue;
      box = box
        ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x + 1), bottom: Math.max(box.bottom, y + 1) }
        : { left: x, top: y, right: x + 1, bottom: y + 1 };
    }
  }
  return box && { left: box.left / PX_PER_MM, top: box.top / PX_PER_MM, right: box.right / PX_PER_MM, bottom: box.bottom / PX_PER_MM };
}

const near = (actual: number, expected: number, what: string) =>
  expect(Math.abs(actual - expected), `${what}: ${actual} against ${expected}`).toBeLessThanOrEqual(TOLERANCE_MM);

/**
 * Where a test-page point lands on the sheet: corrected by the adjustment in cheque millimetres,
 * then placed by the default profile.
 */
function onPage(adjustment: PrintAdjustment, x: number, y: number) {
  const placement = placeChequeOnPage(175, 80, defaultPrinterProfile());
  return mapChequePoint(placement, adjustment.offsetXMm + (x * adjustment.scaleX) / 100, adjustment.offsetYMm + (y * adjustment.scaleY) / 100);
}

/** Checks the rulers of a printed test page against where the adjustment and the placement put them. */
function expectRulers(pdf: string, adjustment: PrintAdjustment): void {
  const raster = rasterise(pdf);
  // The across ruler: o = 37.5, on the line y = 74; its centimetre ticks rise 2.5 mm, the others at
  // most 1.6 mm, so a row 2.1 mm above the line crosses only the eleven centimetre ticks.
  const zero = onPage(adjustment, 37.5, 74 - 2.1);
  const ten = onPage(adjustment, 137.5, 74 - 2.1);
  const ticks = runsAlongRow(raster, zero.y, zero.x - 3, ten.x + 3);
  expect(ticks, `ticks at ${ticks.join(", ")}`).toHaveLength(11);
  near(ticks[0]!, zero.x, "0 cm tick");
  near(ticks[10]!, ten.x, "10 cm tick");
  near(ticks[10]! - ticks[0]!, ten.x - zero.x, "0 to 10 cm");

  // The down ruler: x = 3, from y = 15 to 65 (50 mm), its end ticks 0.25 mm thick.
  const top = onPage(adjustment, 3, 15);
  const bottom = onPage(adjustment, 3, 65);
  const run = longestRunDown(raster, top.x);
  near(run.x, top.x, "down ruler's place across");
  near(run.top, top.y - (0.125 * adjustment.scaleY) / 100, "down ruler's top");
  near(run.bottom, bottom.y + (0.125 * adjustment.scaleY) / 100, "down ruler's bottom");

  // The page marks: each L's outer edges 3 mm inside the A4 sheet, 6.3 mm long with its stroke.
  const corners: [Box, Box][] = [
    [{ left: 0, top: 0, right: 15, bottom: 15 }, { left: 3, top: 3, right: 9.3, bottom: 9.3 }],
    // From 199 mm: the corrected cheque reaches 197.5 mm across the sheet.
    [{ left: 199, top: 0, right: 210, bottom: 15 }, { left: 200.7, top: 3, right: 207, bottom: 9.3 }],
    [{ left: 0, top: 282, right: 15, bottom: 297 }, { left: 3, top: 287.7, right: 9.3, bottom: 294 }],
    [{ left: 199, top: 282, right: 210, bottom: 297 }, { left: 200.7, top: 287.7, right: 207, bottom: 294 }],
  ];
  for (const [within, expected] of corners) {
    const box = inkBox(raster, within);
    expect(box).not.toBeNull();
    for (const side of ["left", "top", "right", "bottom"] as const) near(box![side], expected[side], `page mark ${side}`);
  }
}

describe("the alignment test in the program", () => {
  it("opens from the corrections banner and prints, answers the face, prints again and saves, by keyboard", async () => {
    const app = session!;
    await app.waitFor(`return !!document.querySelector('[data-banner-row] [data-corrections-action]')`);
    await press(t.resetNotice.action);
    await waitForStep("print");
    await buttonEnabled(t.alignment.print);
    expect(await app.execute("return document.getElementById('align-template').value")).toBe(TEMPLATE_ID);

    let before = new Set(work.cups.savedJobs());
    await press(t.alignment.print);
    const first = await nextJob(before);
    await waitForStep("face");
    expectRulers(first, { offsetXMm: 0, offsetYMm: 0, scaleX: 100, scaleY: 100 });
    // The test print after the reset ends the notice.
    await app.waitFor("return !document.querySelector('[data-banner-row]')");
    expect(sql("SELECT test_printed_at IS NOT NULL FROM printer_setup WHERE printer_name = 'Default'")).toBe("1");

    await press(t.face.up);
    await waitForStep("hold");
    expect(sql("SELECT face FROM printer_setup WHERE printer_name = 'Default'")).toBe("up");
    await press(t.alignment.next);
    await waitForStep("adjust");
    const more = t.alignment.more.replace("{{label}}", t.alignment.moveAcross);
    await press(more);
    await app.pressKeys(ENTER);
    await app.pressKeys(ENTER);
    await tabTo("align-ruler-x");
    // Lengths are entered to a tenth: 98 mm across gives 102.04 %, and the down scale follows.
    await app.pressKeys(..."98".split(""), TAB);
    await app.waitFor("return document.querySelector('[data-summary=scaleDown]')?.textContent === '102.04 %'");
    expect(await app.execute("return document.querySelector('[data-summary=moveAcross]').textContent")).toBe("+1.5 mm");

    before = new Set(work.cups.savedJobs());
    await press(t.alignment.printAgain);
    const second = await nextJob(before);
    await buttonEnabled(t.alignment.save);
    expectRulers(second, { offsetXMm: 1.5, offsetYMm: 0, scaleX: 102.04, scaleY: 102.04 });

    await press(t.alignment.save);
    await waitForStep("save");
    expect(sql(`SELECT offset_x_mm, offset_y_mm, scale_x, scale_y FROM print_adjustments WHERE printer_name = 'Default' AND template_id = '${TEMPLATE_ID}'`)).toBe(
      "1.5|0.0|102.04|102.04",
    );
    expect(sql("SELECT face, test_printed_at IS NOT NULL, corrections_saved_at IS NOT NULL FROM printer_setup WHERE printer_name = 'Default'")).toBe("up|1|1");
    await press(t.alignment.done);
    await app.waitFor("return !document.querySelector('[role=dialog]')");
  });
});
