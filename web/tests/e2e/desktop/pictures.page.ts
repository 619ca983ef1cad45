// Bundled into the real program's page by pictures.test.ts: the PDF picture route of the page, run
// on a camera-turned JPEG drawn by WebKit itself, with the stored file handed over in place of the
// asset store.
import type { AssetRecord } from "@/app/data/assetStore";
import { jpegOrientation } from "@/app/images/jpegOrientation";
import { createPictureSources } from "@/app/images/pictures";
import { redrawPicture } from "@/app/images/redrawPicture";
import { withExifOrientation } from "@/app/images/testing/exif";
import { CAMERA_PICTURE, cornerPoints, drawPicture, samplePixels, type PixelSamples } from "@/app/images/testing/pagePictures";

export interface CameraOutcome {
  orientation: number;
  type: string | null;
  upright: PixelSamples | null;
}

export async function uprightCameraPicture(): Promise<CameraOutcome> {
  const camera = withExifOrientation(await drawPicture(CAMERA_PICTURE), { orientation: 6, order: "MM" });
  const asset: AssetRecord = { id: "camera", kind: "stamp", filePath: "assets/camera.jpg", wPx: null, hPx: null };
  const sources = createPictureSources({
    readAsset: async () => ({ asset, bytes: camera }),
    redraw: redrawPicture,
    assetUrl: async () => null,
    createObjectUrl: (blob) => URL.createObjectURL(blob),
  });
  const picture = await sources.loadImageForPdf(asset.id, null);
  return {
    orientation: jpegOrientation(camera),
    type: picture?.type ?? null,
    upright: picture ? await samplePixels(picture.bytes, "image/jpeg", cornerPoints(32, 64)) : null,
  };
}
