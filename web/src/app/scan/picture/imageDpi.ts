/**
 * The resolution a PNG or JPEG file records about itself. The bytes are the user's own file:
 * each read is bounded by its chunk or segment, and nothing here throws.
 */
import { EXIF_TIFF_OFFSET, isExifSegment, readTiffDirectory, uint16BE, uint32BE, walkJpegSegments, type TiffDirectory } from "../../images";

export interface ImageDpi {
  dpiX: number;
  dpiY: number;
}

export const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10] as const;

const INCH_MM = 25.4;
const METRE_INCHES = 0.0254;
const CM_INCHES = 2.54;

export const isPng = (bytes: Uint8Array) => bytes.length >= 8 && PNG_SIGNATURE.every((byte, i) => bytes[i] === byte);
export const isJpeg = (bytes: Uint8Array) => bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xd8;

const chunkType = (bytes: Uint8Array, at: number) => String.fromCharCode(bytes[at]!, bytes[at + 1]!, bytes[at + 2]!, bytes[at + 3]!);

/** Within 0.05 of an integer: that integer; else two decimals. */
const tidy = (value: number) => (Math.abs(value - Math.round(value)) <= 0.05 ? Math.round(value) : Math.round(value * 100) / 100);

function dpiOf(x: number, y: number): ImageDpi | null {
  if (!(Number.isFinite(x) && x > 0 && Number.isFinite(y) && y > 0)) return null;
  const dpiX = tidy(x);
  const dpiY = tidy(y);
  return dpiX > 0 && dpiY > 0 ? { dpiX, dpiY } : null;
}

/** Each PNG chunk is a length, a type, the data and a check value; only what lies inside is read. */
function pngDpi(bytes: Uint8Array): ImageDpi | null {
  let at = 8;
  while (at + 8 <= bytes.length) {
    const length = uint32BE(bytes, at);
    const type = chunkType(bytes, at + 4);
    const data = at + 8;
    if (type === "IDAT" || type === "IEND") return null;
    if (data + length > bytes.length) return null;
    if (type === "pHYs") {
      if (length < 9 || bytes[data + 8] !== 1) return null;
      return dpiOf(uint32BE(bytes, data) * METRE_INCHES, uint32BE(bytes, data + 4) * METRE_INCHES);
    }
    at = data + length + 4;
  }
  return null;
}

const JFIF = [0x4a, 0x46, 0x49, 0x46, 0x00];

function jfifDpi(bytes: Uint8Array, start: number, end: number): ImageDpi | null {
  if (start + 12 > end || !JFIF.every((byte, i) => bytes[start + i] === byte)) return null;
  const unit = bytes[start + 7];
  const factor = unit === 1 ? 1 : unit === 2 ? CM_INCHES : 0;
  if (factor === 0) return null;
  return dpiOf(uint16BE(bytes, start + 8) * factor, uint16BE(bytes, start + 10) * factor);
}

const X_RESOLUTION = 282;
const Y_RESOLUTION = 283;
const RESOLUTION_UNIT = 296;

/** A fraction stored at the offset an entry names; 0 when its denominator is 0 or it is cut. */
function fraction(directory: TiffDirectory, valueAt: number): number {
  const offset = directory.u32(valueAt);
  if (offset < 0) return 0;
  const numerator = directory.u32(directory.tiff + offset);
  const denominator = directory.u32(directory.tiff + offset + 4);
  return numerator < 0 || denominator <= 0 ? 0 : numerator / denominator;
}

function exifDpi(bytes: Uint8Array, start: number, end: number): ImageDpi | null {
  if (!isExifSegment(bytes, start, end)) return null;
  const directory = readTiffDirectory(bytes, start + EXIF_TIFF_OFFSET, end);
  if (!directory) return null;
  const entry = (tag: number) => directory.entries.find((candidate) => candidate.tag === tag);
  const x = entry(X_RESOLUTION);
  const y = entry(Y_RESOLUTION);
  if (!x || !y) return null;
  const unitEntry = entry(RESOLUTION_UNIT);
  const unit = unitEntry ? directory.u16(unitEntry.valueAt) : 2;
  const factor = unit === 2 ? 1 : unit === 3 ? CM_INCHES : 0;
  if (factor === 0) return null;
  return dpiOf(fraction(directory, x.valueAt) * factor, fraction(directory, y.valueAt) * factor);
}

function jpegDpi(bytes: Uint8Array): ImageDpi | null {
  let jfif: ImageDpi | null | undefined;
  let exif: ImageDpi | null | undefined;
  walkJpegSegments(bytes, ({ marker, start, end }) => {
    if (marker === 0xe0 && jfif === undefined && JFIF.every((byte, i) => bytes[start + i] === byte)) jfif = jfifDpi(bytes, start, end);
    else if (marker === 0xe1 && exif === undefined && isExifSegment(bytes, start, end)) exif = exifDpi(bytes, start, end);
    return false;
  });
  // Found JFIF values win over EXIF ones.
  return (jfif as ImageDpi | null | undefined) ?? (exif as ImageDpi | null | undefined) ?? null;
}

/** The file's own resolution in dots per inch, or null when it states none that can be used. */
export function readImageDpi(bytes: Uint8Array): ImageDpi | null {
  try {
    if (isPng(bytes)) return pngDpi(bytes);
    if (isJpeg(bytes)) return jpegDpi(bytes);
  } catch {
    // A walk above reads only inside bounds; this guards the promise that nothing throws.
  }
  return null;
}

export const mmPerPxOfDpi = (dpi: number) => INCH_MM / dpi;
