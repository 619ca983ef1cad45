/**
 * Pictures of image fields (stamps, signatures, logos) for each place they are drawn: object URLs
 * for the screen, real tinted pictures for the print page, and upright PNG or JPEG bytes for the
 * PDF writer.
 */
import { assetUrl, readAsset, type AssetRecord } from "../data/assetStore";
import type { ChequeRender, ImageOp } from "../render/types";
import { jpegOrientation, withUprightOrientation } from "./jpegOrientation";
import { redrawPicture, type PictureBytes, type RedrawRequest } from "./redrawPicture";

export type { PictureBytes };

/** Asset id → URL; tinted pictures made for the print page are under `tintedImageKey`. */
export type ImageUrlMap = Record<string, string>;

export interface PrintImageUrls {
  urls: ImageUrlMap;
  /** Object URLs made for this print only; the caller revokes them after printing. */
  owned: string[];
}

export function imageOps(renders: readonly ChequeRender[]): ImageOp[] {
  return renders.flatMap((render) =>
    render.fields.flatMap((field) => field.ops.filter((op): op is ImageOp => op.kind === "image")),
  );
}

/** The map key of an asset painted in a tint: the id, "#" and the colour, for example "3f2a…#1f3a93". */
export function tintedImageKey(assetId: string, tint: string): string {
  return `${assetId}#${tint.replace(/^#/, "")}`;
}

/** Marks an element that paints a picture through a CSS mask (the cheque surface's); its value is the picture's URL. */
const MASK_PICTURE_ATTRIBUTE = "data-mask-picture";

/** Loads and decodes a picture by its URL: the same resource a mask on the page draws from. */
function decodeUrl(url: string): Promise<void> {
  const picture = new Image();
  picture.src = url;
  return picture.decode();
}

/**
 * Waits until every picture under `root` has decoded: picture elements, and the pictures that
 * masks paint (a print started before those arrive leaves the stamp out). A picture that fails is
 * skipped.
 */
export async function decodeImages(root: ParentNode = document, decodeMask: (url: string) => Promise<void> = decodeUrl): Promise<void> {
  const pictures = Array.from(root.querySelectorAll("img"));
  const masks = new Set(Array.from(root.querySelectorAll(`[${MASK_PICTURE_ATTRIBUTE}]`), (element) => element.getAttribute(MASK_PICTURE_ATTRIBUTE) ?? ""));
  masks.delete("");
  await Promise.all([
    ...pictures.map((picture) => picture.decode().catch(() => undefined)),
    ...Array.from(masks, (url) => decodeMask(url).catch(() => undefined)),
  ]);
}

export interface PictureSourceDeps {
  assetUrl(id: string): Promise<string | null>;
  readAsset(id: string): Promise<{ asset: AssetRecord; bytes: Uint8Array } | null>;
  redraw(request: RedrawRequest): Promise<PictureBytes | null>;
  createObjectUrl(blob: Blob): string;
}

export interface PictureSources {
  resolveImageUrls(renders: readonly ChequeRender[]): Promise<ImageUrlMap>;
  resolvePrintImageUrls(renders: readonly ChequeRender[]): Promise<PrintImageUrls>;
  loadImageForPdf(assetId: string, tint: string | null): Promise<PictureBytes | null>;
}

export function createPictureSources(deps: PictureSourceDeps): PictureSources {
  async function loadImageForPdf(assetId: string, tint: string | null): Promise<PictureBytes | null> {
    const found = await deps.readAsset(assetId);
    if (!found) return null;
    const isPng = found.asset.filePath.toLowerCase().endsWith(".png");
    const orientation = isPng ? 1 : jpegOrientation(found.bytes);
    if (!tint && orientation === 1) return { bytes: found.bytes, type: isPng ? "png" : "jpg" };
    return deps.redraw({
      bytes: isPng ? found.bytes : withUprightOrientation(found.bytes),
      mimeType: isPng ? "image/png" : "image/jpeg",
      orientation,
      tint,
    });
  }

  async function resolveImageUrls(renders: readonly ChequeRender[]): Promise<ImageUrlMap> {
    const ids = [...new Set(imageOps(renders).map((op) => op.assetId))];
    const found = await Promise.all(ids.map(async (id) => [id, await deps.assetUrl(id)] as const));
    return Object.fromEntries(found.filter((entry): entry is readonly [string, string] => entry[1] !== null));
  }

  async function resolvePrintImageUrls(renders: readonly ChequeRender[]): Promise<PrintImageUrls> {
    const urls: ImageUrlMap = {};
    const owned: string[] = [];
    const done = new Set<string>();

    const plain = async (assetId: string) => {
      if (done.has(assetId)) return;
      done.add(assetId);
      const url = await deps.assetUrl(assetId);
      if (url !== null) urls[assetId] = url;
    };

    const tinted = async (assetId: string, tint: string) => {
      const key = tintedImageKey(assetId, tint);
      if (done.has(key)) return;
      done.add(key);
      const picture = await loadImageForPdf(assetId, tint).catch(() => null);
      if (picture) {
        const url = deps.createObjectUrl(new Blob([picture.bytes.slice()], { type: "image/png" }));
        urls[key] = url;
        owned.push(url);
      } else {
        // The surface then paints the plain picture through a mask in the tint.
        await plain(assetId);
      }
    };

    await Promise.all(imageOps(renders).map((op) => (op.tint ? tinted(op.assetId, op.tint) : plain(op.assetId))));
    return { urls, owned };
  }

  return { resolveImageUrls, resolvePrintImageUrls, loadImageForPdf };
}

const page = createPictureSources({
  assetUrl,
  readAsset,
  redraw: redrawPicture,
  createObjectUrl: (blob) => URL.createObjectURL(blob),
});

/** Screen drawing: the URL of every distinct asset of the renders' image ops; unreadable ones are left out. */
export const resolveImageUrls = page.resolveImageUrls;
/** The print page: plain assets under their ids, tinted pictures as real PNGs under their tinted keys. */
export const resolvePrintImageUrls = page.resolvePrintImageUrls;
/** Stored bytes when they can go as they are; else redrawn upright and tinted. Null without a row or a 2D canvas. */
export const loadImageForPdf = page.loadImageForPdf;
