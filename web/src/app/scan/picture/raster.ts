/**
 * Turning a picked PDF, PNG or JPEG file into pixels, a smaller copy for display, and a
 * straightened cheque back into JPEG bytes.
 */
import { jpegOrientation, jpegReachesItsEnd, uprightTransform, withUprightOrientation } from "../../images";
import type { Picture } from "../detect";
import { mmPerPxOfDpi, readImageDpi } from "./imageDpi";
import { pictureSizeProblem, pictureTypeOf, readPixelSize, type PixelSize } from "./pictureFile";
import { downscaleSize } from "./sizes";

export interface Raster {
  image: Picture & { data: Uint8ClampedArray };
  mmPerPx: number | null;
  scaleSource: "pdf-page" | "image-dpi" | null;
  kind: "pdf" | "image";
}

export const NO_CANVAS = "2D canvas unavailable";
export const ENCODE_FAILED = "encode failed";
export const PDF_DPI = 200;
export const PDF_SCALE = PDF_DPI / 72;
export const JPEG_QUALITY = 0.85;

/** The bytes are of no type the loader reads. */
export class UnsupportedPictureError extends Error {
  override name = "UnsupportedPictureError";
  constructor() {
    super("unsupported picture type");
  }
}

/** A JPEG file cut short: decoders would draw it with its missing part grey, without a word. */
export class TruncatedPictureError extends Error {
  override name = "TruncatedPictureError";
  constructor() {
    super("the picture file is cut short");
  }
}

/** The picture would decode to more pixels than the page can hold; refused before decoding. */
export class PictureTooLargeError extends Error {
  override name = "PictureTooLargeError";
  constructor(readonly size: PixelSize) {
    super(`picture too large: ${size.width} × ${size.height} px`);
  }
}

function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) throw new Error(NO_CANVAS);
  return { canvas, context };
}

const readPixels = (context: CanvasRenderingContext2D, width: number, height: number) => {
  const data = context.getImageData(0, 0, width, height).data;
  return { width, height, data: new Uint8ClampedArray(data.buffer) };
};

const refuseIfHuge = (size: PixelSize) => {
  if (pictureSizeProblem(size)) throw new PictureTooLargeError(size);
};

type PdfModule = typeof import("pdfjs-dist");
let pdfModule: Promise<PdfModule> | null = null;

/** pdf.js, loaded on first use, with its worker a module script shipped with the program. */
function loadPdfJs(): Promise<PdfModule> {
  pdfModule ??= Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]).then(([pdfjs, worker]) => {
    pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
    return pdfjs;
  });
  return pdfModule;
}

async function loadPdf(bytes: Uint8Array): Promise<Raster> {
  const pdfjs = await loadPdfJs();
  const task = pdfjs.getDocument({
    data: bytes,
    wasmUrl: new URL("/pdfjs-wasm/", document.baseURI).href,
    verbosity: pdfjs.VerbosityLevel.ERRORS,
  });
  try {
    const document_ = await task.promise;
    const page = await document_.getPage(1);
    const viewport = page.getViewport({ scale: PDF_SCALE });
    const width = Math.round(viewport.width);
    const height = Math.round(viewport.height);
    refuseIfHuge({ width, height });
    const { canvas, context } = canvasOf(width, height);
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
    await page.render({ canvas, canvasContext: context, viewport }).promise;
    // The canvas is a whole number of pixels; the page's own width over them keeps the page's
    // size exact (an A4 page at 1654 px is 210.0 mm, not 1654 × 0.127 = 210.06).
    const pageWidthMm = (viewport.width / PDF_SCALE / 72) * 25.4;
    return { image: readPixels(context, width, height), mmPerPx: pageWidthMm / width, scaleSource: "pdf-page", kind: "pdf" };
  } finally {
    await task.destroy();
  }
}

async function loadImage(bytes: Uint8Array, type: "png" | "jpeg"): Promise<Raster> {
  const size = readPixelSize(bytes, type);
  if (!size) throw new Error(type === "png" ? "the PNG header could not be read" : "the JPEG frame header could not be read");
  refuseIfHuge(size);
  if (type === "jpeg" && !jpegReachesItsEnd(bytes)) throw new TruncatedPictureError();
  // Engines differ in whether they apply the EXIF orientation, so it is cleared and applied here.
  const orientation = type === "jpeg" ? jpegOrientation(bytes) : 1;
  const stored = type === "jpeg" ? withUprightOrientation(bytes) : bytes;
  const bitmap = await createImageBitmap(new Blob([stored.slice()], { type: `image/${type}` }), { imageOrientation: "none" });
  try {
    const upright = uprightTransform(orientation, bitmap.width, bitmap.height);
    const { context } = canvasOf(upright.width, upright.height);
    if (upright.matrix) context.setTransform(...upright.matrix);
    context.drawImage(bitmap, 0, 0);
    const dpi = readImageDpi(bytes);
    return {
      image: readPixels(context, upright.width, upright.height),
      mmPerPx: dpi ? mmPerPxOfDpi(dpi.dpiX) : null,
      scaleSource: dpi ? "image-dpi" : null,
      kind: "image",
    };
  } finally {
    bitmap.close();
  }
}

/**
 * The file's pixels and, where the file tells it, their size. The type is read from the bytes:
 * a file is never decoded as what its name claims.
 */
export async function loadRaster(file: Blob): Promise<Raster> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const type = pictureTypeOf(bytes);
  if (type === null) throw new UnsupportedPictureError();
  return type === "pdf" ? loadPdf(bytes) : loadImage(bytes, type);
}

/** A copy at most `longest` pixels on its longest side, and the factor from full-size pixels to it. */
export async function downscaleRaster(image: Raster["image"], longest = 1400): Promise<{ image: Raster["image"]; scale: number }> {
  const target = downscaleSize(image.width, image.height, longest);
  if (target.scale === 1 || typeof createImageBitmap !== "function") return { image, scale: 1 };
  try {
    const source = new ImageData(image.data.slice(), image.width, image.height);
    const bitmap = await createImageBitmap(source, { resizeWidth: target.width, resizeHeight: target.height, resizeQuality: "medium" });
    try {
      const { context } = canvasOf(target.width, target.height);
      context.drawImage(bitmap, 0, 0);
      return { image: readPixels(context, target.width, target.height), scale: target.scale };
    } finally {
      bitmap.close();
    }
  } catch {
    return { image, scale: 1 };
  }
}

export async function encodeJpeg(image: Picture, quality = JPEG_QUALITY): Promise<Uint8Array> {
  const { canvas, context } = canvasOf(image.width, image.height);
  context.putImageData(new ImageData(new Uint8ClampedArray(image.data), image.width, image.height), 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/jpeg", quality));
  if (!blob) throw new Error(ENCODE_FAILED);
  return new Uint8Array(await blob.arrayBuffer());
}
