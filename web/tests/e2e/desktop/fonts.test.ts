// The 18 print fonts load in the real desktop program from its own embedded assets, as faces of
// their family and weight, and measure text.
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { builtPrintFonts, CHECK_FONTS_IN_PAGE, SAMPLES, type FontCheck } from "../browser/support/printFonts";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

// The program embeds web/dist as it was when the program was built (make test-desktop builds both).
const DIST = process.env.TQ_WEB_DIST ?? fileURLToPath(new URL("../../../dist", import.meta.url));

let session: DesktopSession | null = null;
afterEach(async () => {
  await session?.dispose();
  session = null;
});

describe("print fonts in the desktop program", () => {
  it("loads and measures every font in both weights", async () => {
    const fonts = builtPrintFonts(DIST);
    session = await launchDesktop();
    await session.waitFor("return document.readyState === 'complete'");
    const checks = await session.executeAsync<FontCheck[] | { error: string }>(
      `const [fonts, samples, done] = arguments;
       (${CHECK_FONTS_IN_PAGE})(fonts, samples).then(done, (error) => done({ error: String(error) }));`,
      fonts,
      SAMPLES,
    );
    expect(Array.isArray(checks), JSON.stringify(checks)).toBe(true);
    expect(checks).toHaveLength(18);
    for (const check of checks as FontCheck[]) {
      const name = `${check.family} ${check.weight}`;
      expect(check.status, name).toBe("loaded");
      expect(check.covered, name).toBe(true);
      expect(check.width, name).toBeGreaterThan(100);
      expect(check.width, name).not.toBeCloseTo(check.fallbackWidth, 0);
    }
  });
});
