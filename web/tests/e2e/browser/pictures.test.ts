// Pictures for the PDF and the print page, made from stored assets in headless Chromium: tinted
// stamps, JPEGs kept byte for byte, and camera-turned JPEGs redrawn upright.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { PicturesApi } from "./harness/fixtures/pictures";
import { openHarness, type HarnessSession } from "./support";

declare const window: { tqPictures: PicturesApi };

let harness: HarnessSession;
beforeAll(async () => {
  harness = await openHarness();
  await harness.open("pictures");
  await harness.page.waitForSelector("[data-ready=pictures]");
}, 120_000);
afterAll(async () => {
  await harness?.close();
});

/** Channels within `tolerance` of each other (JPEG moves colours a little). */
function near(actual: number[] | undefined, expected: number[], tolerance: number): boolean {
  return !!actual && actual.length === expected.length && actual.every((value, i) => Math.abs(value - expected[i]!) <= tolerance);
}

describe("loadImageForPdf", () => {
  it("paints a tinted stamp as a PNG in the tint, keeping the stored transparency", async () => {
    const result = await harness.page.evaluate(async () => {
      const api = window.tqPictures;
      const bytes = await api.drawPicture({
        width: 40,
        height: 40,
        type: "image/png",
        marks: [
          { x: 0, y: 0, w: 20, h: 40, color: "rgb(200, 30, 30)" },
          { x: 20, y: 0, w: 20, h: 20, color: "rgba(10, 200, 10, 0.5)" },
        ],
      });
      const asset = await api.addAsset({ kind: "stamp", bytes, ext: "png" });
      const picture = await api.loadImageForPdf(asset.id, "#1f3a93");
      const points: [number, number][] = [
        [10, 20],
        [30, 10],
        [30, 30],
      ];
      return {
        type: picture?.type,
        signature: Array.from(picture?.bytes.slice(0, 8) ?? []),
        tinted: await api.samplePixels(picture!.bytes, "image/png", points),
        stored: await api.samplePixels(bytes, "image/png", points),
      };
    });
    expect(result.type).toBe("png");
    expect(result.signature).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    expect([result.tinted.width, result.tinted.height]).toEqual([40, 40]);
    const [solid, half, clear] = result.tinted.samples;
    expect(near(solid, [31, 58, 147, 255], 1), String(solid)).toBe(true);
    expect(near(half, [31, 58, 147, result.stored.samples[1]![3]!], 3), String(half)).toBe(true);
    expect(half![3]).toBeGreaterThan(100);
    expect(half![3]).toBeLessThan(160);
    expect(clear![3]).toBe(0);
  });

  it("hands back untinted upright pictures byte for byte", async () => {
    const same = await harness.page.evaluate(async () => {
      const api = window.tqPictures;
      const jpeg = await api.drawPicture({ width: 48, height: 24, type: "image/jpeg", background: "#ffffff", marks: [{ x: 0, y: 0, w: 8, h: 8, color: "#ff0000" }] });
      const png = await api.drawPicture({ width: 8, height: 8, type: "image/png", marks: [{ x: 0, y: 0, w: 4, h: 4, color: "#00ff00" }] });
      const cases: [Uint8Array, string][] = [
        [jpeg, "jpg"],
        [api.withExifOrientation(jpeg, { orientation: 1, order: "MM" }), "jpeg"],
        [png, "png"],
      ];
      const answers = [];
      for (const [bytes, ext] of cases) {
        const asset = await api.addAsset({ kind: "signature", bytes, ext });
        const picture = await api.loadImageForPdf(asset.id, null);
        answers.push({ type: picture?.type, same: !!picture && picture.bytes.length === bytes.length && picture.bytes.every((b, i) => b === bytes[i]) });
      }
      return answers;
    });
    expect(same).toEqual([
      { type: "jpg", same: true },
      { type: "jpg", same: true },
      { type: "png", same: true },
    ]);
  });

  it("redraws an orientation-6 JPEG upright, and every orientation as the browser shows it", async () => {
    const results = await harness.page.evaluate(async () => {
      const api = window.tqPictures;
      const stored = await api.drawPicture(api.CAMERA_PICTURE);
      const out = [];
      for (let orientation = 1; orientation <= 8; orientation += 1) {
        const bytes = api.withExifOrientation(stored, { orientation, order: orientation % 2 ? "II" : "MM" });
        const asset = await api.addAsset({ kind: "stamp", bytes, ext: "jpg" });
        const picture = await api.loadImageForPdf(asset.id, null);
        const corners = orientation >= 5 ? api.cornerPoints(32, 64) : api.cornerPoints(64, 32);
        out.push({
          orientation,
          read: api.jpegOrientation(bytes),
          type: picture?.type,
          ours: await api.samplePixels(picture!.bytes, "image/jpeg", corners),
          browser: await api.samplePixels(bytes, "image/jpeg", corners),
        });
      }
      return out;
    });
    for (const result of results) {
      const label = `orientation ${result.orientation}`;
      expect(result.read, label).toBe(result.orientation);
      expect(result.type, label).toBe("jpg");
      expect([result.ours.width, result.ours.height], label).toEqual([result.browser.width, result.browser.height]);
      result.ours.samples.forEach((sample, i) => {
        expect(near(sample, result.browser.samples[i]!, 40), `${label} corner ${i}: ${sample} vs ${result.browser.samples[i]}`).toBe(true);
      });
    }
    // Orientation 6, spelled out: the sides swap and the stored top-left red block shows top right.
    const six = results[5]!;
    expect([six.ours.width, six.ours.height]).toEqual([32, 64]);
    const [topLeft, topRight, bottomLeft, bottomRight] = six.ours.samples;
    expect(near(topRight, [255, 0, 0, 255], 40), String(topRight)).toBe(true);
    expect(near(topLeft, [0, 0, 255, 255], 40), String(topLeft)).toBe(true);
    expect(near(bottomRight, [0, 255, 0, 255], 40), String(bottomRight)).toBe(true);
    expect(near(bottomLeft, [255, 255, 255, 255], 40), String(bottomLeft)).toBe(true);
  });
});

describe("resolvePrintImageUrls", () => {
  it("makes a tinted stamp a picture of its own, and an untinted one the asset's URL", async () => {
    const result = await harness.page.evaluate(async () => {
      const api = window.tqPictures;
      const bytes = await api.drawPicture({ width: 10, height: 10, type: "image/png", marks: [{ x: 0, y: 0, w: 5, h: 10, color: "#000000" }] });
      const asset = await api.addAsset({ kind: "stamp", bytes, ext: "png" });
      const image = (tint: string | null) => ({ kind: "image" as const, fieldId: "s", x: 0, y: 0, w: 10, h: 10, assetId: asset.id, opacity: 1, tint });
      const field = (tint: string | null) => ({ fieldId: "s", rotation: 0, originX: 5, originY: 5, ops: [image(tint)], text: "", overflow: false });
      const { urls, owned } = await api.resolvePrintImageUrls([{ widthMm: 100, heightMm: 50, fields: [field("#aa0000"), field(null)] }]);
      const key = `${asset.id}#aa0000`;
      const tinted = await fetch(urls[key]!).then((r) => r.arrayBuffer());
      return {
        keys: Object.keys(urls).sort(),
        expected: [asset.id, key].sort(),
        owned: owned.length === 1 && owned[0] === urls[key],
        pixel: (await api.samplePixels(new Uint8Array(tinted), "image/png", [[2, 5]])).samples[0],
      };
    });
    expect(result.keys).toEqual(result.expected);
    expect(result.owned).toBe(true);
    expect(result.pixel).toEqual([170, 0, 0, 255]);
  });
});

describe("decodeImages", () => {
  it("completes once every picture under the root has decoded, skipping broken ones", async () => {
    const result = await harness.page.evaluate(async () => {
      const api = window.tqPictures;
      const bytes = await api.drawPicture({ width: 300, height: 200, type: "image/png", marks: [{ x: 0, y: 0, w: 10, h: 10, color: "#000" }] });
      const root = document.createElement("div");
      const good = document.createElement("img");
      good.src = URL.createObjectURL(new Blob([bytes.slice()], { type: "image/png" }));
      const broken = document.createElement("img");
      broken.src = URL.createObjectURL(new Blob([Uint8Array.from([1, 2, 3])], { type: "image/png" }));
      root.append(good, broken);
      document.body.append(root);
      await api.decodeImages(root);
      return { good: good.complete && good.naturalWidth, broken: broken.complete && broken.naturalWidth };
    });
    expect(result).toEqual({ good: 300, broken: 0 });
  });
});
