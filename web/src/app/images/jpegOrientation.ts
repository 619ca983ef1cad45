/**
 * The orientation a camera wrote into a JPEG's EXIF data: 1 (upright) to 8. The bytes are the
 * user's own files, so every read stays inside the EXIF segment it belongs to, and anything
 * malformed reads as upright instead of throwing.
 */

import { EXIF_TIFF_OFFSET, isExifSegment, readTiffDirectory, walkJpegSegments } from "./tiff";

const APP1 = 0xe1;
const ORIENTATION_TAG = 0x0112;

/** Where the orientation entry's value lies and what it says. */
interface OrientationEntry {
  value: number;
  /** Offset of the 16-bit value in the file. */
  offset: number;
  littleEndian: boolean;
}

/** The orientation entry of the first EXIF segment, when the file has a well-formed one. */
function findOrientationEntry(bytes: Uint8Array): OrientationEntry | null {
  let found: OrientationEntry | null = null;
  walkJpegSegments(bytes, ({ marker, start, end }) => {
    if (marker !== APP1 || !isExifSegment(bytes, start, end)) return false;
    const directory = readTiffDirectory(bytes, start + EXIF_TIFF_OFFSET, end);
    const entry = directory?.entries.find((candidate) => candidate.tag === ORIENTATION_TAG);
    if (directory && entry) found = { value: directory.u16(entry.valueAt), offset: entry.valueAt, littleEndian: directory.littleEndian };
    return true;
  });
  return found as OrientationEntry | null;
}

const isOrientation = (value: number) => value >= 1 && value <= 8;

/** 1 to 8; 1 when the file is not a JPEG, has no EXIF orientation or a malformed one. */
export function jpegOrientation(bytes: Uint8Array): number {
  const entry = findOrientationEntry(bytes);
  return entry && isOrientation(entry.value) ? entry.value : 1;
}

/**
 * A copy whose EXIF orientation reads 1, so that any decoder hands over the pixels as stored and
 * the caller turns them itself: engines differ in whether, and where, they apply the orientation.
 * Bytes without a valid orientation come back as they are.
 */
export function withUprightOrientation(bytes: Uint8Array): Uint8Array {
  const entry = findOrientationEntry(bytes);
  if (!entry || !isOrientation(entry.value) || entry.value === 1) return bytes;
  const copy = bytes.slice();
  copy[entry.offset] = entry.littleEndian ? 1 : 0;
  copy[entry.offset + 1] = entry.littleEndian ? 0 : 1;
  return copy;
}
