// The route the PDF's pictures take, in the real program's WebKitGTK window: a JPEG turned by the
// camera (EXIF orientation 6) is redrawn upright. Whether and where WebKitGTK applies the EXIF
// orientation itself is not assumed: the page clears it and turns the pixels on its own canvas.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { jpegOrientation, withUprightOrientation } from "@/app/images/jpegOrientation";
import { redrawPicture } from "@/app/images/redrawPicture";
import { withExifOrientation } from "@/app/images/testing/exif";
import { CAMERA_PICTURE, cornerPoints, drawPicture, samplePixels, type PixelSamples } from "@/app/images/testing/pagePictures";
import { launchDesktop, type DesktopSession } from "./support/webdriver";

const READY = /\[frontend:info\] ready runtime=desktop db=ok/;

// The page-side helpers, sent as their own source: the same code the browser suite imports.
const PAGE_HELPERS = `
  const redrawPicture = ${redrawPicture.toString()};
  const drawPicture = ${drawPicture.toString()};
  const samplePixels = ${samplePixels.toString()};
  const toBase64 = (bytes) => { let s = ""; for (const b of bytes) s += String.fromCharCode(b); return btoa(s); };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
`;

let session: DesktopSession;
beforeAll(async () => {
  session = await launchDesktop();
  await session.waitForStderr(READY);
});
afterAll(async () => {
  await session?.dispose();
});

function near(actual: number[] | undefined, expected: number[], tolerance = 40): boolean {
  return !!actual && actual.every((value, i) => Math.abs(value - expected[i]!) <= tolerance);
}

describe("pictures in the desktop program", () => {
  it("redraws an orientation-6 JPEG upright", async () => {
    const stored = await session.executeAsync<string>(
      `${PAGE_HELPERS}
       const [picture, done] = arguments;
       drawPicture(picture).then((bytes) => done(toBase64(bytes)), (error) => done("error: " + error));`,
      CAMERA_PICTURE,
    );
    expect(stored).not.toMatch(/^error/);
    const turned = withExifOrientation(new Uint8Array(Buffer.from(stored, "base64")), { orientation: 6, order: "MM" });
    expect(jpegOrientation(turned)).toBe(6);

    const result = await session.executeAsync<{ type?: string; upright?: PixelSamples; error?: string }>(
      `${PAGE_HELPERS}
       const [bytes, points, done] = arguments;
       redrawPicture({ bytes: fromBase64(bytes), mimeType: "image/jpeg", orientation: 6, tint: null })
         .then(async (picture) => done({ type: picture.type, upright: await samplePixels(picture.bytes, "image/jpeg", points) }))
         .catch((error) => done({ error: String(error) }));`,
      Buffer.from(withUprightOrientation(turned)).toString("base64"),
      cornerPoints(32, 64),
    );
    expect(result.error).toBeUndefined();
    expect(result.type).toBe("jpg");
    expect([result.upright?.width, result.upright?.height]).toEqual([32, 64]);
    // The stored top-left red block shows top right; blue top left, green bottom right.
    const [topLeft, topRight, bottomLeft, bottomRight] = result.upright!.samples;
    expect(near(topRight, [255, 0, 0, 255]), String(topRight)).toBe(true);
    expect(near(topLeft, [0, 0, 255, 255]), String(topLeft)).toBe(true);
    expect(near(bottomRight, [0, 255, 0, 255]), String(bottomRight)).toBe(true);
    expect(near(bottomLeft, [255, 255, 255, 255]), String(bottomLeft)).toBe(true);
  });
});
