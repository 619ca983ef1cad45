import { describe, expect, it } from "vitest";
import type { AssetRecord } from "../data/assetStore";
import type { ChequeRender, ImageOp } from "../render/types";
import { jpegOrientation } from "./jpegOrientation";
import { createPictureSources, imageOps, tintedImageKey, type PictureSourceDeps } from "./pictures";
import type { RedrawRequest } from "./redrawPicture";
import { jpegHeader } from "./testing/exif";

const image = (assetId: string, tint: string | null = null): ImageOp => ({
  kind: "image",
  fieldId: `f-${assetId}`,
  x: 1,
  y: 2,
  w: 30,
  h: 20,
  assetId,
  opacity: 1,
  tint,
});

const cheque = (...ops: ImageOp[]): ChequeRender => ({
  widthMm: 175,
  heightMm: 80,
  fields: [
    { fieldId: "payee", rotation: 0, originX: 0, originY: 0, ops: [], text: "", overflow: false },
    ...ops.map((op) => ({ fieldId: op.fieldId, rotation: 0, originX: 0, originY: 0, ops: [op], text: "", overflow: false })),
  ],
});

interface Fake extends PictureSourceDeps {
  urlCalls: string[];
  reads: string[];
  redraws: RedrawRequest[];
}

/** Assets by id with their file names; "missing" has no row, "broken" no readable URL. */
function fakeDeps(files: Record<string, { filePath: string; bytes: Uint8Array }>, redrawFails = false): Fake {
  const fake: Fake = {
    urlCalls: [],
    reads: [],
    redraws: [],
    async assetUrl(id) {
      fake.urlCalls.push(id);
      return files[id] ? `blob:asset/${id}` : null;
    },
    async readAsset(id) {
      fake.reads.push(id);
      const file = files[id];
      if (!file) return null;
      const asset: AssetRecord = { id, kind: "stamp", filePath: file.filePath, wPx: null, hPx: null };
      return { asset, bytes: file.bytes };
    },
    async redraw(request) {
      fake.redraws.push(request);
      if (redrawFails) throw new Error("decode failed");
      return { bytes: Uint8Array.from([request.tint ? 0x89 : 0xff]), type: request.tint ? "png" : "jpg" };
    },
    createObjectUrl: (() => {
      let n = 0;
      return () => `blob:made/${++n}`;
    })(),
  };
  return fake;
}

const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47]);

describe("imageOps and keys", () => {
  it("collects the image ops of every render in order", () => {
    const ops = imageOps([cheque(image("a")), cheque(), cheque(image("b", "#1f3a93"), image("a"))]);
    expect(ops.map((op) => op.assetId)).toEqual(["a", "b", "a"]);
  });

  it("keys a tinted picture by asset and tint", () => {
    expect(tintedImageKey("3f2a", "#1f3a93")).toBe("3f2a#1f3a93");
  });
});

describe("resolveImageUrls", () => {
  it("asks once per distinct asset and leaves out what cannot be read", async () => {
    const deps = fakeDeps({ a: { filePath: "assets/a.png", bytes: png }, b: { filePath: "assets/b.jpg", bytes: png } });
    const urls = await createPictureSources(deps).resolveImageUrls([cheque(image("a"), image("b", "#1f3a93"), image("missing")), cheque(image("a"))]);
    expect(urls).toEqual({ a: "blob:asset/a", b: "blob:asset/b" });
    expect(deps.urlCalls.sort()).toEqual(["a", "b", "missing"]);
    expect(deps.redraws).toEqual([]);
  });
});

describe("resolvePrintImageUrls", () => {
  it("makes each tinted picture once, owned by the caller, and plain ones from the asset URLs", async () => {
    const deps = fakeDeps({ a: { filePath: "assets/a.png", bytes: png }, b: { filePath: "assets/b.png", bytes: png } });
    const result = await createPictureSources(deps).resolvePrintImageUrls([
      cheque(image("a", "#1f3a93"), image("b")),
      cheque(image("a", "#1f3a93"), image("a", "#aa0000"), image("b")),
    ]);
    expect(result.urls).toEqual({ "a#1f3a93": "blob:made/1", "a#aa0000": "blob:made/2", b: "blob:asset/b" });
    expect(result.owned.sort()).toEqual(["blob:made/1", "blob:made/2"]);
    expect(deps.redraws.map((r) => r.tint).sort()).toEqual(["#1f3a93", "#aa0000"]);
    expect(deps.urlCalls).toEqual(["b"]);
  });

  it("falls back to the plain asset URL when tinting fails, and owns nothing then", async () => {
    const deps = fakeDeps({ a: { filePath: "assets/a.png", bytes: png } }, true);
    const result = await createPictureSources(deps).resolvePrintImageUrls([cheque(image("a", "#1f3a93"), image("a"), image("gone", "#1f3a93"))]);
    expect(result).toEqual({ urls: { a: "blob:asset/a" }, owned: [] });
    expect(deps.urlCalls.sort()).toEqual(["a", "gone"]);
  });
});

describe("loadImageForPdf", () => {
  const upright = jpegHeader({ orientation: 1, order: "MM" });
  const turned = jpegHeader({ orientation: 6, order: "II" });
  const deps = () =>
    fakeDeps({
      stamp: { filePath: "assets/stamp.PNG", bytes: png },
      photo: { filePath: "assets/photo.jpeg", bytes: upright },
      camera: { filePath: "assets/camera.jpg", bytes: turned },
      odd: { filePath: "assets/odd.webp", bytes: png },
    });

  it.each([
    ["a PNG (any case of extension)", "stamp", "png"],
    ["an upright JPEG", "photo", "jpg"],
    ["anything else, as a JPEG", "odd", "jpg"],
  ])("hands back %s as stored without a tint", async (_name, id, type) => {
    const fake = deps();
    const picture = await createPictureSources(fake).loadImageForPdf(id, null);
    expect(picture?.type).toBe(type);
    expect(picture?.bytes).toBe((await fake.readAsset(id))?.bytes);
    expect(fake.redraws).toEqual([]);
  });

  it("redraws a turned JPEG from pixels whose orientation reads upright", async () => {
    const fake = deps();
    expect(await createPictureSources(fake).loadImageForPdf("camera", null)).toEqual({ bytes: Uint8Array.from([0xff]), type: "jpg" });
    const [request] = fake.redraws;
    expect(request).toMatchObject({ mimeType: "image/jpeg", orientation: 6, tint: null });
    expect(jpegOrientation(request!.bytes)).toBe(1);
    expect(jpegOrientation(turned)).toBe(6); // the stored bytes are left alone
  });

  it.each([
    ["stamp", "image/png", 1],
    ["photo", "image/jpeg", 1],
    ["camera", "image/jpeg", 6],
  ])("redraws %s in the tint as a PNG", async (id, mimeType, orientation) => {
    const fake = deps();
    expect((await createPictureSources(fake).loadImageForPdf(id, "#1f3a93"))?.type).toBe("png");
    expect(fake.redraws).toMatchObject([{ mimeType, orientation, tint: "#1f3a93" }]);
  });

  it("answers null for an asset without a row", async () => {
    expect(await createPictureSources(deps()).loadImageForPdf("missing", "#1f3a93")).toBeNull();
  });
});
