// The cheque image dialog in headless Chromium: picture loading, detection in the worker, the
// corner editor by mouse and by keyboard, and the refusals, in English and Arabic.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openHarness, type HarnessSession } from "./support";

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
});
afterAll(async () => {
  await harness?.close();
});

const dialog = () => harness.page.locator("[data-add-cheque-image]");

async function openDialog(lang: "en" | "ar") {
  await harness.open("cheque-image-dialog", { lang, width: 1300, height: 900, reduceMotion: true });
  await dialog().waitFor();
}

/** Drops a file made in the page by `make` (a `window.tqDialog` call) onto the drop zone. */
async function dropMade(make: string) {
  const dropped = await harness.page.evaluate(async (expr) => {
    const api = window.tqDialog!;
    const file = await (new Function("api", `return ${expr}`) as (a: typeof api) => Promise<File> | File)(api);
    return api.drop([file]);
  }, make);
  expect(dropped).toBe(true);
}

const texts = {
  en: { detecting: "Finding the cheque edges…", unsupported: "This file type is not supported. Use a PDF, PNG or JPG.", readFailed: "The file could not be read: ", snapped: "Snapped to the edge", banner: /We found the cheque|Please check the corners/ },
  ar: { detecting: "جارٍ البحث عن حواف الشيك…", unsupported: "نوع هذا الملف غير مدعوم. استخدم ملف PDF أو PNG أو JPG.", readFailed: "تعذّرت قراءة الملف: ", snapped: "التصق بالحافة", banner: /وجدنا الشيك|يُرجى التحقق من الزوايا/ },
};

describe.each(["en", "ar"] as const)("in %s", (lang) => {
  const text = texts[lang];

  it("reads a dropped scan, shows the detection phase, then its banner; Enter on a nudged corner saves it", async () => {
    await openDialog(lang);
    await harness.page.evaluate(() => window.tqDialog!.hold());
    await dropMade(`api.scanFile("white-lid", { seed: 1, dpi: 100 })`);
    await expect.poll(() => dialog().textContent(), { timeout: 20_000 }).toContain(text.detecting);
    // A second file while detecting is ignored.
    await harness.page.evaluate(async () => window.tqDialog!.drop([await window.tqDialog!.a4Pdf()]));
    await harness.page.evaluate(() => window.tqDialog!.release());
    await harness.page.locator("[data-corner-editor]").waitFor({ timeout: 30_000 });
    expect(await harness.page.evaluate(() => window.tqDialog!.state.detections)).toBe(1);
    expect(await dialog().textContent()).toMatch(text.banner);
    await expect.poll(() => harness.page.locator("[data-preview]").count(), { timeout: 20_000 }).toBe(1);

    // Keyboard only: Tab to a corner, nudge, Enter.
    const corner = harness.page.locator('[data-corner="tl"]');
    for (let i = 0; i < 40 && !(await corner.evaluate((el) => el === document.activeElement)); i += 1) await harness.page.keyboard.press("Tab");
    await expect.poll(() => corner.evaluate((el) => el === document.activeElement)).toBe(true);
    const before = await corner.boundingBox();
    await harness.page.keyboard.press("ArrowRight");
    await harness.page.keyboard.press("Shift+ArrowDown");
    const after = await corner.boundingBox();
    expect(after!.x - before!.x).toBeCloseTo(1, 0);
    expect(after!.y - before!.y).toBeCloseTo(10, 0);
    await harness.page.keyboard.press("Enter");
    await expect.poll(() => harness.page.evaluate(() => window.tqDialog!.state.savedIds), { timeout: 30_000 }).toEqual(["asset-1"]);
    expect(await harness.page.evaluate(() => window.tqDialog!.state.saved)).toEqual([{ kind: "cheque_scan", ext: "jpg", wPx: 1400, hPx: 656, jpeg: true }]);
  });

  it("snaps a dragged corner to a target, and with Alt does not", async () => {
    await openDialog(lang);
    // A blank page: detection fails, the corners start on the picture's own corners.
    await dropMade(`api.scanFile("blank", { seed: 1, dpi: 60 })`);
    await harness.page.locator("[data-corner-editor]").waitFor({ timeout: 30_000 });
    const corner = harness.page.locator('[data-corner="tl"]');
    const centre = async () => {
      const box = (await corner.boundingBox())!;
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    };
    const start = await centre();
    const drag = async (alt: boolean) => {
      await harness.page.mouse.move(start.x, start.y);
      await harness.page.mouse.down();
      await harness.page.mouse.move(start.x + 60, start.y + 40, { steps: 5 });
      if (alt) await harness.page.keyboard.down("Alt");
      await harness.page.mouse.move(start.x + 6, start.y + 5, { steps: 5 });
      const badge = await harness.page.locator("[data-snap-badge]").count();
      await harness.page.mouse.up();
      if (alt) await harness.page.keyboard.up("Alt");
      return badge;
    };
    expect(await drag(false)).toBe(1);
    const snapped = await centre();
    expect(Math.abs(snapped.x - start.x)).toBeLessThan(0.6);
    expect(Math.abs(snapped.y - start.y)).toBeLessThan(0.6);
    expect(await harness.page.locator("[data-snap-badge]").textContent()).toBe(text.snapped);
    expect(await drag(true)).toBe(0);
    const free = await centre();
    expect(free.x - start.x).toBeCloseTo(6, 0);
    expect(free.y - start.y).toBeCloseTo(5, 0);
  });

  it("shows its messages for a GIF named .png and a huge PNG, and still works", async () => {
    await openDialog(lang);
    await dropMade("api.gifNamedPng()");
    await expect.poll(() => dialog().locator("[data-cheque-image-error]").textContent()).toBe(text.unsupported);
    await dropMade("api.hugePng()");
    await expect.poll(() => dialog().locator("[data-cheque-image-error]").textContent()).toContain(text.readFailed);
    const message = await dialog().locator("[data-cheque-image-error]").textContent();
    expect(message).toMatch(/20000 × 20000/);
    expect(message).toMatch(/16384/);
    await dropMade(`api.scanFile("white-lid", { seed: 2, dpi: 100 })`);
    await harness.page.locator("[data-corner-editor]").waitFor({ timeout: 30_000 });
    expect(await dialog().locator("[data-cheque-image-error]").count()).toBe(0);
  });
});

it("closing mid-detection shows nothing later", async () => {
  await openDialog("en");
  await harness.page.evaluate(() => window.tqDialog!.hold());
  await dropMade(`api.scanFile("white-lid", { seed: 1, dpi: 100 })`);
  await expect.poll(() => dialog().textContent(), { timeout: 20_000 }).toContain(texts.en.detecting);
  await harness.page.locator("[data-cheque-image-cancel]").click();
  await dialog().waitFor({ state: "detached" });
  await harness.page.evaluate(() => {
    window.tqDialog!.release();
    window.tqDialog!.reopen();
  });
  await dialog().waitFor();
  // The reopened dialog starts afresh and the first detection's result never shows in it.
  await harness.page.waitForFunction(() => window.tqDialog!.state.detectionsDone === 1, undefined, { timeout: 30_000 });
  await harness.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  expect(await harness.page.locator("[data-corner-editor]").count()).toBe(0);
  expect(await dialog().locator("[data-drop-zone]").count()).toBe(1);
});

it("renders page 1 of an A4 PDF at 200 pixels per inch", async () => {
  await openDialog("en");
  const raster = await harness.page.evaluate(async () => window.tqDialog!.rasterOf(await window.tqDialog!.a4Pdf()));
  expect(raster).toMatchObject({ width: 1654, height: 2339, scaleSource: "pdf-page", kind: "pdf" });
  // The page's own size over the whole pixels: 210 × 297 mm, not 0.127 mm a pixel's 210.06.
  expect(raster.mmPerPx! * 1654).toBeCloseTo(210, 2);
});

// Screenshots for looking at (never committed): TQ_SHOTS=<folder> makes them. The corner check on
// unsure scans whose start once lay millimetres off the paper's edge.
const shots = process.env.TQ_SHOTS;
describe.skipIf(!shots)("screenshots", () => {
  it("shows the corner check of a cheque with a narrow margin and of faint paper, in both languages and themes at three widths", async () => {
    mkdirSync(shots!, { recursive: true });
    const scans = [
      ["cheque-margin", `api.scanFile("cheque-margin", { seed: 6, dpi: 150 })`],
      ["faint-paper", `api.scanFile("faint-paper", { seed: 2, dpi: 150 })`],
    ] as const;
    for (const [kind, make] of scans) {
      for (const lang of ["en", "ar"] as const) {
        // One detection a language: the themes and widths only restyle and relay the same result.
        await openDialog(lang);
        await dropMade(make);
        await harness.page.locator("[data-corner-editor]").waitFor({ timeout: 120_000 });
        await expect.poll(() => harness.page.locator("[data-preview]").count(), { timeout: 60_000 }).toBe(1);
        for (const theme of ["light", "dark"] as const) {
          await harness.page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
          for (const width of [1100, 1300, 1700]) {
            await harness.page.setViewportSize({ width, height: 900 });
            await harness.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 150))));
            await harness.page.screenshot({ path: join(shots!, `corner-check-${kind}-${lang}-${theme}-${width}.png`) });
          }
        }
      }
    }
  }, 900_000);
});
