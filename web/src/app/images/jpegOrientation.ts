/**
 * The orientation a camera wrote into a JPEG's EXIF data: 1 (upright) to 8. The bytes are the
 * user's own files, so every read stays inside the EXIF segment it belongs to, and anything
 * malformed reads as upright instead of throwing.
 */

const SOI = 0xd8;
const SOS = 0xda;
const EOI = 0xd9;
const APP1 = 0xe1;
const ORIENTATION_TAG = 0x0112;
const ENTRY_SIZE = 12;
/** "Exif" and two zero bytes. */
const EXIF_HEADER = [0x45, 0x78, 0x69, 0x66, 0x00, 0x00];

/** Where the orientation entry's value lies and what it says. */
interface OrientationEntry {
  value: number;
  /** Offset of the 16-bit value in the file. */
  offset: number;
  littleEndian: boolean;
}

/** Big-endian 16-bit read, or -1 past `end`. */
function u16be(bytes: Uint8Array, at: number, end: number): number {
  return at + 2 <= end ? (bytes[at]! << 8) | bytes[at + 1]! : -1;
}

/** Reads a TIFF header and its first directory within [tiff, end). */
function readTiff(bytes: Uint8Array, tiff: number, end: number): OrientationEntry | null {
  if (tiff + 8 > end) return null;
  const order = String.fromCharCode(bytes[tiff]!, bytes[tiff + 1]!);
  if (order !== "II" && order !== "MM") return null;
  const littleEndian = order === "II";
  const u16 = (at: number) => (littleEndian ? bytes[at]! | (bytes[at + 1]! << 8) : (bytes[at]! << 8) | bytes[at + 1]!);
  const u32 = (at: number) =>
    littleEndian
      ? (bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16)) + bytes[at + 3]! * 0x1000000
      : ((bytes[at + 1]! << 16) | (bytes[at + 2]! << 8) | bytes[at + 3]!) + bytes[at]! * 0x1000000;
  if (u16(tiff + 2) !== 42) return null;
  const directory = tiff + u32(tiff + 4);
  if (directory + 2 > end) return null;
  const count = u16(directory);
  if (directory + 2 + count * ENTRY_SIZE > end) return null;
  for (let i = 0; i < count; i += 1) {
    const entry = directory + 2 + i * ENTRY_SIZE;
    if (u16(entry) === ORIENTATION_TAG) return { value: u16(entry + 8), offset: entry + 8, littleEndian };
  }
  return null;
}

function isExif(bytes: Uint8Array, start: number, end: number): boolean {
  return start + EXIF_HEADER.length <= end && EXIF_HEADER.every((byte, i) => bytes[start + i] === byte);
}

/** The orientation entry of the first EXIF segment, when the file has a well-formed one. */
function findOrientationEntry(bytes: Uint8Array): OrientationEntry | null {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== SOI) return null;
  let at = 2;
  while (at < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === undefined) return null;
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === SOS || marker === EOI) return null;
    const length = u16be(bytes, at + 2, bytes.length);
    if (length < 2) return null;
    const start = at + 4;
    const end = at + 2 + length;
    if (end > bytes.length) return null;
    if (marker === APP1 && isExif(bytes, start, end)) return readTiff(bytes, start + EXIF_HEADER.length, end);
    at = end;
  }
  return null;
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
