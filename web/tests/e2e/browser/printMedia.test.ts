// The print page in Chromium's own print (a plain browser's print): two cheques printed from a
// light screen, then from a dark one (chosen, or following a dark system), with and without the
// print's background graphics. Each PDF is rasterised and held against the light one: white paper
// outside the ink, the ink in the same places, the tinted stamp that falls back to a mask included.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { compareSheets, inkShare, rasteriseSheets, WHITE_LEVELS, type Sheet } from "../shared/printedSheets";
import type { PrintPageParams } from "./harness/fixtures/print-page";
import { openHarness, type HarnessSession } from "./support";

const PAGES = 2;
// Filled rectangles: through the mask the stamp prints as a block of its tint.
const svgRect = (w: number, h: number) =>
  "data:image/svg+xml," + encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}"><rect width="${w}" height="${h}"/></svg>`);
const imageUrls = { "asset-stamp": svgRect(40, 40), "asset-logo": svgRect(50, 20) };
// The every-kind cheque's stamp (120, 45, 30 × 20 mm, contained: a 20 mm square in its middle),
// moved 17.5 mm right by the default placement; 1 mm inside its edges.
const STAMP_ON_PAGE = { left: 17.5 + 125 + 1, top: 45 + 1, right: 17.5 + 145 - 1, bottom: 65 - 1 };

let harness: HarnessSession;
let work = "";

beforeAll(async () => {
  harness = await openHarness();
  work = mkdtempSync(join(tmpdir(), "tq-print-media-"));
}, 120_000);

afterAll(async () => {
  await harness?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Shows the pages on a screen in the theme, waits as the print service does, and prints them. */
async function printPage(theme: PrintPageParams["theme"], colorScheme: "light" | "dark", printBackground: boolean): Promise<Sheet[]> {
  const params: PrintPageParams = { theme, render: "everyKind", pages: PAGES, imageUrls };
  await harness.page.emulateMedia({ media: "screen", colorScheme });
  await harness.open("print-page", { params });
  await harness.page.waitForSelector("#tallyquill-print-root .tq-print-page", { state: "attached" });
  await harness.page.evaluate(() => window.tqPagesReady!());
  await harness.page.emulateMedia({ media: "print", colorScheme });
  const name = `${theme}-${colorScheme}-${printBackground ? "backgrounds" : "plain"}`;
  const pdf = join(work, `${name}.pdf`);
  writeFileSync(pdf, await harness.page.pdf({ preferCSSPageSize: true, printBackground }));
  return rasteriseSheets(pdf, join(work, name));
}

describe("the print page in a plain browser's print", () => {
  let light: Sheet[] = [];

  beforeAll(async () => {
    light = await printPage("light", "light", true);
  }, 60_000);

  it("prints the light screen's cheques on white, the stamp in its tint", () => {
    expect(light).toHaveLength(PAGES);
    for (const sheet of light) {
      expect(compareSheets(sheet, sheet).paperMean).toBeGreaterThanOrEqual(255 - WHITE_LEVELS);
      expect(inkShare(sheet, STAMP_ON_PAGE)).toBeGreaterThan(0.95);
    }
  });

  it.each([
    ["the dark theme, background graphics on", "dark", "light", true],
    ["the dark theme in a dark system, background graphics off", "dark", "dark", false],
    ["the system's dark scheme", "system", "dark", true],
  ] as const)("prints the same white sheets from %s", async (_, theme, colorScheme, printBackground) => {
    const sheets = await printPage(theme, colorScheme, printBackground);
    // The screen behind is dark: only the print must not be.
    await harness.page.emulateMedia({ media: "screen", colorScheme });
    expect(await harness.page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgb(12, 16, 24)");
    expect(sheets).toHaveLength(PAGES);
    for (const [index, sheet] of sheets.entries()) {
      const { paperMean, inkAgreement } = compareSheets(sheet, light[index]!);
      expect(paperMean, `page ${index + 1}`).toBeGreaterThanOrEqual(255 - WHITE_LEVELS);
      expect(inkAgreement, `page ${index + 1}`).toBeGreaterThan(0.97);
    }
  });
});
