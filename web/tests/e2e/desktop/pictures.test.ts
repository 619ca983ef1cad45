// The route the PDF's pictures take, in the real program's WebKitGTK window: a JPEG turned by the
// camera (EXIF orientation 6) comes back upright. Whether and where WebKitGTK applies the EXIF
// orientation itself is not assumed: the page clears it and turns the pixels on its own canvas.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CameraOutcome } from "./pictures.page";
import { bundleForPage } from "./support/pageBundle";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok /;
const PROBE = "__tqPicturesProbe";

let session: DesktopSession;
beforeAll(async () => {
  const [script, started] = await Promise.all([bundleForPage("tests/e2e/desktop/pictures.page.ts", PROBE), launchDesktop()]);
  session = started;
  await session.waitForStderr(READY);
  await session.execute(script);
});
afterAll(async () => {
  await session?.dispose();
});

function near(actual: number[] | undefined, expected: number[], tolerance = 40): boolean {
  return !!actual && actual.every((value, i) => Math.abs(value - expected[i]!) <= tolerance);
}

describe("pictures in the desktop program", () => {
  it("redraws an orientation-6 JPEG upright", async () => {
    const outcome = await session.executeAsync<CameraOutcome | { error: string }>(
      `const [probe, done] = arguments;
       window[probe].uprightCameraPicture().then(done, (error) => done({ error: String(error) }));`,
      PROBE,
    );
    if ("error" in outcome) throw new Error(outcome.error);
    expect(outcome.orientation).toBe(6);
    expect(outcome.type).toBe("jpg");
    expect([outcome.upright?.width, outcome.upright?.height]).toEqual([32, 64]);
    // The stored top-left red block shows top right; blue top left, green bottom right.
    const [topLeft, topRight, bottomLeft, bottomRight] = outcome.upright!.samples;
    expect(near(topRight, [255, 0, 0, 255]), String(topRight)).toBe(true);
    expect(near(topLeft, [0, 0, 255, 255]), String(topLeft)).toBe(true);
    expect(near(bottomRight, [0, 255, 0, 255]), String(bottomRight)).toBe(true);
    expect(near(bottomLeft, [255, 255, 255, 255]), String(bottomLeft)).toBe(true);
  });
});
