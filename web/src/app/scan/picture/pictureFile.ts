/**
 * What a picked file is and how large it would decode. The type comes from the bytes, never the
 * name, so only PNG and JPEG reach the image decoder; the size is read before decoding, so a file
 * of a few kilobytes that claims a huge picture is refused before it can fill the memory.
 */
import { uint32BE, walkJpegSegments } from "../../images";
import { isJpeg, isPng } from "./imageDpi";

export type PictureType = "pdf" | "png" | "jpeg";

/** Above either, a picture is refused before it is decoded. */
export const MAX_PICTURE_PIXELS = 50_000_000;
export const MAX_PICTURE_SIDE = 16384;

const PDF_MARK = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"
const PDF_SEARCH = 1024;

function hasPdfMark(bytes: Uint8Array): boolean {
  const last = Math.min(bytes.length, PDF_SEARCH) - PDF_MARK.length;
  for (let at = 0; at <= last; at += 1) if (PDF_MARK.every((byte, i) => bytes[at + i] === byte)) return true;
  return false;
}

/** The file's type read from its first bytes; null for anything else. */
export function pictureTypeOf(bytes: Uint8Array): PictureType | null {
  if (hasPdfMark(bytes)) return "pdf";
  if (isPng(bytes)) return "png";
  if (bytes.length >= 3 && isJpeg(bytes) && bytes[2] === 0xff) return "jpeg";
  return null;
}

export interface PixelSize {
  width: number;
  height: number;
}

// Start-of-frame markers: C0-CF without C4 (DHT), C8 (JPG) and CC (DAC).
const isStartOfFrame = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

/** The pixel size a PNG's header or a JPEG's frame header states; null when it cannot be read. */
export function readPixelSize(bytes: Uint8Array, type: "png" | "jpeg"): PixelSize | null {
  if (type === "png") {
    // The first chunk must be IHDR: width and height, 4 bytes big-endian each.
    if (bytes.length < 24 || String.fromCharCode(...bytes.subarray(12, 16)) !== "IHDR") return null;
    return { width: uint32BE(bytes, 16), height: uint32BE(bytes, 20) };
  }
  let size: PixelSize | null = null;
  walkJpegSegments(bytes, ({ marker, start, end }) => {
    if (!isStartOfFrame(marker)) return false;
    if (start + 5 <= end) size = { height: (bytes[start + 1]! << 8) | bytes[start + 2]!, width: (bytes[start + 3]! << 8) | bytes[start + 4]! };
    return true;
  });
  return size as PixelSize | null;
}

/** Why a picture of this size is refused, or null when it may be decoded. */
export function pictureSizeProblem(size: PixelSize): { width: number; height: number } | null {
  const { width, height } = size;
  if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE || width * height > MAX_PICTURE_PIXELS) return { width, height };
  return null;
}
