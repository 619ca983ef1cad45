// The new-template wizard in the real program: scans picked through the system's open dialog (its
// test seam answers), read by the file plugin, found, measured and stored as a template and its
// straightened scan; a one-bit scan checked by keyboard; a template started without a scan.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { findBank } from "@/app/banks";
import { detectCheque } from "@/app/scan/detect";
import { asPicture, scanOptions } from "@/app/scan/detect/testing/scanHarness";
import { detectionOutcome } from "@/app/scan/picture";
import { a4PdfOf, scanPng } from "../shared/scanFiles";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const KEY = { enter: "\uE007", right: "\uE014", down: "\uE015", shift: "\uE008" };

let session: DesktopSession;
let picks = "";
let answers = "";
let dataFolder = "";

beforeAll(async () => {
  // The answer file is read at each dialog; a test writes the path it picks before it browses.
  picks = mkdtempSync(join(tmpdir(), "tallyquill-wizard-picks-"));
  answers = join(picks, "open-dialog.txt");
  writeFileSync(answers, "");
  session = await launchDesktop({ env: { TALLYQUILL_TEST_OPEN_DIALOG: answers } });
  await session.waitForStderr(READY);
  dataFolder = join(session.folder, "config", "com.tallyquill.app");
}, 60_000);

afterAll(async () => {
  await session?.dispose();
  if (picks) rmSync(picks, { recursive: true, force: true });
});

/** Rows of the program's database (read beside the running program). */
function query<T>(sql: string): T[] {
  const script = "import json,sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.row_factory=sqlite3.Row; print(json.dumps([dict(r) for r in c.execute(sys.argv[2])]))";
  return JSON.parse(execFileSync("python3", ["-c", script, join(dataFolder, "tallyquill.db"), sql], { encoding: "utf8" })) as T[];
}

const click = (selector: string) => session.click(selector);
const textOf = (selector: string) => session.execute<string>(`return document.querySelector(arguments[0])?.textContent ?? "";`, selector);
const stepOf = () => session.execute<number>(`return Number(document.querySelector("[data-new-template-wizard]")?.dataset.step ?? -1);`);
const waitForStep = (step: number, timeoutMs = 60_000) =>
  // The step has slid into place too: a handle measured while it slides is off by the slide.
  session.waitFor(
    `const section = document.querySelector("[data-wizard-step]");
     return document.querySelector("[data-new-template-wizard]")?.dataset.step === "${step}" && !document.querySelector("[data-phase]") &&
       section?.dataset.wizardStep === "${step}" && ["", "none"].includes(section.style.transform);`,
    timeoutMs,
  );

/** A fresh wizard in the language. */
async function openWizard(language: "en" | "ar") {
  await session.execute(`location.hash = "#/templates/new"; location.reload();`);
  await session.waitFor(`return document.querySelector("[data-new-template-wizard]")?.dataset.step === "0";`);
  const current = await session.execute<string>("return document.documentElement.lang;");
  if (current !== language) {
    await session.clickWhen(`return document.querySelector('[role=radio] [lang="${language}"]')?.closest('[role=radio]');`);
    await session.waitFor(`return document.documentElement.lang === "${language}";`);
  }
}

/** Chooses the bank and browses for the file through the host's open dialog. */
async function pickScan(bank: string, path: string) {
  await click(`[data-bank="${bank}"]`);
  await click("[data-wizard-next]");
  await waitForStep(1);
  writeFileSync(answers, `${path}\n`);
  await click('[data-wizard-step="1"] [data-drop-zone] button');
}

/** The first dark pixel from each edge of the JPEG's middle row and column, found by the page's decoder. */
function ruleOffsets(jpeg: Uint8Array) {
  return session.executeAsync<{ width: number; height: number; left: number; right: number; top: number; bottom: number }>(
    `const [base64, done] = arguments;
     const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     createImageBitmap(new Blob([bytes], { type: "image/jpeg" })).then((bitmap) => {
       const canvas = document.createElement("canvas");
       canvas.width = bitmap.width; canvas.height = bitmap.height;
       const context = canvas.getContext("2d");
       context.drawImage(bitmap, 0, 0);
       const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
       const dark = (x, y) => { const i = (y * width + x) * 4; return 0.3 * data[i] + 0.59 * data[i + 1] + 0.11 * data[i + 2] < 140; };
       const first = (count, at) => { for (let i = 0; i < count; i += 1) if (at(i)) return i; return -1; };
       const midY = Math.round(height / 2), midX = Math.round(width / 2);
       done({ width, height,
         left: first(width, (i) => dark(i, midY)), right: first(width, (i) => dark(width - 1 - i, midY)),
         top: first(height, (i) => dark(midX, i)), bottom: first(height, (i) => dark(midX, height - 1 - i)) });
     }, (e) => done({ error: String(e) }));`,
    Buffer.from(jpeg).toString("base64"),
  );
}

const TEMPLATE_ID = /^#\/templates\/([0-9a-f-]{36})$/;

interface TemplateRow {
  id: string;
  width_mm: number;
  height_mm: number;
  bank_name: string;
  bank_color: string;
  languages: string;
  arabic_digits: string;
  keep_clear_json: string;
  fields_json: string;
  background_asset_id: string | null;
  user_image_asset_id: string | null;
}
interface AssetRow {
  id: string;
  kind: string;
  file_path: string;
  w_px: number | null;
  h_px: number | null;
}

/** Measured, created and stored: the template row, its scan and the scan's border rule. */
async function createAndCheck(bank: { name: string; colour: string }) {
  const measured = await textOf("[data-measured-size]");
  const [w, h] = (/([0-9.]+) × ([0-9.]+)/.exec(measured) ?? []).slice(1).map(Number);
  expect(Math.abs(w! - 175)).toBeLessThanOrEqual(1.5);
  expect(Math.abs(h! - 82)).toBeLessThanOrEqual(1.5);
  // The true size typed over the measured one, as the wizard asks.
  await click('[data-size-preset="175x82"]');
  await click("[data-wizard-create]");
  const hash = await session.waitFor<string>(`return /^#\\/templates\\/[0-9a-f-]{36}$/.test(location.hash) && location.hash;`, 60_000);
  const id = TEMPLATE_ID.exec(hash)![1]!;
  const [row] = query<TemplateRow>(`SELECT * FROM templates WHERE id = '${id}'`);
  expect(row).toMatchObject({ width_mm: 175, height_mm: 82, bank_name: bank.name, bank_color: bank.colour, languages: "both", arabic_digits: "arabic", user_image_asset_id: null });
  expect(JSON.parse(row!.keep_clear_json)).toEqual([{ x: 0, y: 66, w: 175, h: 16 }]);
  expect(JSON.parse(row!.fields_json)).toEqual([]);
  const [asset] = query<AssetRow>(`SELECT * FROM assets WHERE id = '${row!.background_asset_id}'`);
  expect(asset).toMatchObject({ kind: "cheque_scan", w_px: 1400, h_px: 656 });
  const jpeg = readFileSync(join(dataFolder, asset!.file_path));
  expect([...jpeg.subarray(0, 3)]).toEqual([0xff, 0xd8, 0xff]);
  const rule = await ruleOffsets(jpeg);
  expect(rule).toMatchObject({ width: 1400, height: 656 });
  for (const side of ["left", "right", "top", "bottom"] as const) expect(Math.abs(rule[side] - 24), side).toBeLessThanOrEqual(12);
}

describe("the new-template wizard", () => {
  const lid = scanPng("white-lid", { seed: 1, dpi: 300 });
  const lidOutcome = detectionOutcome(detectCheque(asPicture(lid.scan), scanOptions(lid.scan)));
  const nbe = { id: "nbe", name: "National Bank of Egypt", colour: findBank("nbe")!.color };

  it("makes a template from a 300 dpi PNG scan picked in the open dialog", async () => {
    const path = join(picks, "lid-scan.png");
    writeFileSync(path, lid.bytes);
    await openWizard("en");
    await pickScan(nbe.id, path);
    const expected = lidOutcome === "sure" ? 3 : 2;
    await waitForStep(expected);
    if (expected === 2) await click("[data-confirm-corners]");
    await waitForStep(3);
    // Back to the picture's facts, then on again.
    await click("[data-wizard-back]");
    await waitForStep(2);
    await click("[data-wizard-back]");
    await waitForStep(1);
    const facts = await textOf('[data-wizard-step="1"]');
    expect(facts).toContain("From the image DPI");
    expect(facts).toContain("A4 · 210.0 × 297.0 mm");
    await click("[data-wizard-next]");
    await waitForStep(2);
    await click("[data-confirm-corners]");
    await waitForStep(3);
    await createAndCheck(nbe);
  }, 180_000);

  it("makes one from a one-page A4 PDF, in Arabic", async () => {
    const path = join(picks, "lid-scan.pdf");
    writeFileSync(path, await a4PdfOf(lid.bytes));
    await openWizard("ar");
    await pickScan(nbe.id, path);
    await session.waitFor(`return ["2", "3"].includes(document.querySelector("[data-new-template-wizard]")?.dataset.step) && !document.querySelector("[data-phase]");`, 60_000);
    if ((await stepOf()) === 2) await click("[data-confirm-corners]");
    await waitForStep(3);
    await click("[data-wizard-back]");
    await waitForStep(2);
    await click("[data-wizard-back]");
    await waitForStep(1);
    const facts = await textOf('[data-wizard-step="1"]');
    expect(facts).toContain("مقروء من صفحة PDF — دقيق");
    // "A4" is set apart, so the numbers keep the order of every other size in the Arabic texts.
    expect(facts).toContain("\u2066A4\u2069 · 210.0 × 297.0 مم");
    await click("[data-wizard-next]");
    await waitForStep(2);
    await click("[data-confirm-corners]");
    await waitForStep(3);
    await createAndCheck(nbe);
  }, 180_000);

  it("stops a one-bit scan on the corners, nudged and confirmed by keyboard", async () => {
    const { bytes } = scanPng("one-bit-white", { seed: 1, dpi: 150 });
    const path = join(picks, "one-bit.png");
    writeFileSync(path, bytes);
    await openWizard("en");
    await pickScan(nbe.id, path);
    await waitForStep(2);
    expect(await textOf('[data-wizard-step="2"]')).toContain("This black-and-white scan hides the paper’s edge");
    const cornerAt = () => session.execute<{ x: number; y: number }>(`const r = document.querySelector('[data-corner="tl"]').getBoundingClientRect(); return { x: r.x, y: r.y };`);
    await session.execute(`document.querySelector('[data-corner="tl"]').focus();`);
    const before = await cornerAt();
    await session.pressKeys(KEY.right, KEY.down);
    const after = await cornerAt();
    expect(after.x - before.x).toBeCloseTo(1, 0);
    expect(after.y - before.y).toBeCloseTo(1, 0);
    await session.pressKeys(KEY.enter);
    await waitForStep(3);
  }, 120_000);

  it("starts without a scan at a common size: no scan, no new asset", async () => {
    const assetsBefore = query<{ n: number }>("SELECT COUNT(*) AS n FROM assets")[0]!.n;
    await openWizard("en");
    await click(`[data-bank="${nbe.id}"]`);
    await click("[data-wizard-next]");
    await waitForStep(1);
    await click("[data-start-without-scan]");
    await waitForStep(3);
    await click('[data-size-preset="203x89"]');
    await click("[data-wizard-create]");
    const hash = await session.waitFor<string>(`return /^#\\/templates\\/[0-9a-f-]{36}$/.test(location.hash) && location.hash;`, 30_000);
    const [row] = query<TemplateRow>(`SELECT * FROM templates WHERE id = '${TEMPLATE_ID.exec(hash)![1]}'`);
    expect(row).toMatchObject({ width_mm: 203, height_mm: 89, background_asset_id: null });
    expect(query<{ n: number }>("SELECT COUNT(*) AS n FROM assets")[0]!.n).toBe(assetsBefore);
  }, 60_000);
});
