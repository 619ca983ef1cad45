// The 18 print fonts the build ships load in Chromium as faces of their family and weight and
// measure text: what the screen, the print page and canvas measuring rely on.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { builtPrintFonts, CHECK_FONTS_IN_PAGE, SAMPLES, type BuiltFont, type FontCheck } from "./support/printFonts";
import { DIST, openApp, type AppSession } from "./support";

let app: AppSession;
let fonts: BuiltFont[];

beforeAll(async () => {
  fonts = builtPrintFonts(DIST);
  app = await openApp();
});

afterAll(async () => {
  await app?.close();
});

describe("print fonts in Chromium", () => {
  it("loads and measures every font in both weights", async () => {
    const checks: FontCheck[] = await app.page.evaluate(
      `(${CHECK_FONTS_IN_PAGE})(${JSON.stringify(fonts)}, ${JSON.stringify(SAMPLES)})`,
    );
    expect(checks).toHaveLength(18);
    for (const check of checks) {
      const name = `${check.family} ${check.weight}`;
      expect(check.status, name).toBe("loaded");
      expect(check.covered, name).toBe(true);
      expect(check.width, name).toBeGreaterThan(100);
      // The face itself draws the sample, not a fallback.
      expect(check.width, name).not.toBeCloseTo(check.fallbackWidth, 0);
    }
    expect(app.console.filter((line) => line.startsWith("[pageerror]"))).toEqual([]);
  });
});
