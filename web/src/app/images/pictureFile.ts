/**
 * A picture file the user hands over to be stored as an asset (a bank tile, a stamp, a signature).
 * Its type comes from its first bytes, never from its name: a GIF named ".png" or "logo.PNG.exe"
 * would otherwise be stored and served under a type it is not. Its pixel size comes from decoding.
 */

import { jpegReachesItsEnd } from "./jpegEnd";

export const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] as const;

/** The file picker's `accept` for what `readPictureFile` takes. */
export const PICTURE_FILE_TYPES = "image/png,image/jpeg";

/** The extension an accepted picture is stored under. */
export type PictureExtension = "png" | "jpg";

export const isPngBytes = (bytes: Uint8Array): boolean => bytes.length >= 8 && PNG_SIGNATURE.every((byte, i) => bytes[i] === byte);

/** FF D8 (start of image) followed by the first segment's FF. */
export const isJpegBytes = (bytes: Uint8Array): boolean => bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;

/** "png", "jpg", or null for anything else. */
export function pictureExtensionOf(bytes: Uint8Array): PictureExtension | null {
  if (isPngBytes(bytes)) return "png";
  if (isJpegBytes(bytes)) return "jpg";
  return null;
}

export const pictureMimeType = (ext: PictureExtension): string => (ext === "png" ? "image/png" : "image/jpeg");

export interface PixelSize {
  width: number;
  height: number;
}

/** Why a file was refused: not a PNG or JPEG, or bytes that do not decode. */
export type PictureFileProblem = "type" | "decode";

export class PictureFileError extends Error {
  override name = "PictureFileError";
  constructor(readonly problem: PictureFileProblem) {
    super(problem === "type" ? "not a PNG or JPEG picture" : "the picture could not be decoded");
  }
}

/** The keys, among the common texts, of what tells the user why a picture file was refused. */
export type PictureProblemTextKey = "errors.pictureType" | "errors.pictureDecode";

/**
 * What to tell the user when a picture was not taken: a refused file says why in the common texts
 * (looked up with `common`); any other failure is worded by `otherwise`.
 */
export function pictureFailureText(failure: unknown, common: (key: PictureProblemTextKey) => string, otherwise: (failure: unknown) => string): string {
  if (!(failure instanceof PictureFileError)) return otherwise(failure);
  return common(failure.problem === "type" ? "errors.pictureType" : "errors.pictureDecode");
}

export interface AcceptedPicture extends PixelSize {
  bytes: Uint8Array;
  ext: PictureExtension;
}

/** The size the page's image decoder gives the picture. */
export async function decodedPixelSize(bytes: Uint8Array, ext: PictureExtension): Promise<PixelSize> {
  const bitmap = await createImageBitmap(new Blob([bytes.slice()], { type: pictureMimeType(ext) }));
  try {
    return { width: bitmap.width, height: bitmap.height };
  } finally {
    bitmap.close();
  }
}

export type DecodeSize = (bytes: Uint8Array, ext: PictureExtension) => Promise<PixelSize>;

/**
 * Reads a picked or dropped file: its bytes, its type from the bytes and its decoded size.
 * Throws `PictureFileError` for anything that is not a PNG or JPEG that decodes.
 */
export async function readPictureFile(file: Blob, decode: DecodeSize = decodedPixelSize): Promise<AcceptedPicture> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const ext = pictureExtensionOf(bytes);
  if (ext === null) throw new PictureFileError("type");
  // A JPEG cut short decodes without a word, its missing part grey.
  if (ext === "jpg" && !jpegReachesItsEnd(bytes)) throw new PictureFileError("decode");
  let size: PixelSize;
  try {
    size = await decode(bytes, ext);
  } catch {
    throw new PictureFileError("decode");
  }
  if (!(size.width > 0 && size.height > 0)) throw new PictureFileError("decode");
  return { bytes, ext, width: size.width, height: size.height };
}
