/**
 * A bounded walk over the TIFF structure inside a JPEG's EXIF segment. The bytes are the user's
 * own files: every read stays inside [start, end) of the segment it belongs to, and anything cut
 * or malformed reads as "not there" instead of throwing.
 */
import { uint16BE, uint32BE } from "./bytes";

const ENTRY_SIZE = 12;
/** "Exif" and two zero bytes. */
const EXIF_HEADER = [0x45, 0x78, 0x69, 0x66, 0x00, 0x00];

export interface TiffEntry {
  tag: number;
  type: number;
  count: number;
  /** Offset in the file of the entry's 4-byte value or offset field. */
  valueAt: number;
}

export interface TiffDirectory {
  littleEndian: boolean;
  /** Offset in the file of the TIFF header; offsets inside the structure count from here. */
  tiff: number;
  /** End of the segment: nothing at or past it belongs to the structure. */
  end: number;
  entries: TiffEntry[];
  /** 16-bit read in the structure's byte order, or -1 past `end`. */
  u16(at: number): number;
  /** 32-bit read in the structure's byte order, or -1 past `end`. */
  u32(at: number): number;
}

/** The TIFF header at `tiff` and its first directory, all within [tiff, end). */
export function readTiffDirectory(bytes: Uint8Array, tiff: number, end: number): TiffDirectory | null {
  if (tiff < 0 || end > bytes.length || tiff + 8 > end) return null;
  const order = String.fromCharCode(bytes[tiff]!, bytes[tiff + 1]!);
  if (order !== "II" && order !== "MM") return null;
  const littleEndian = order === "II";
  const u16 = (at: number) => {
    if (at < tiff || at + 2 > end) return -1;
    return littleEndian ? bytes[at]! | (bytes[at + 1]! << 8) : uint16BE(bytes, at);
  };
  const u32 = (at: number) => {
    if (at < tiff || at + 4 > end) return -1;
    return littleEndian
      ? (bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16)) + bytes[at + 3]! * 0x1000000
      : uint32BE(bytes, at);
  };
  if (u16(tiff + 2) !== 42) return null;
  const directory = tiff + u32(tiff + 4);
  const count = u16(directory);
  if (count < 0 || directory + 2 + count * ENTRY_SIZE > end) return null;
  const entries: TiffEntry[] = [];
  for (let i = 0; i < count; i += 1) {
    const entry = directory + 2 + i * ENTRY_SIZE;
    entries.push({ tag: u16(entry), type: u16(entry + 2), count: u32(entry + 4), valueAt: entry + 8 });
  }
  return { littleEndian, tiff, end, entries, u16, u32 };
}

export function isExifSegment(bytes: Uint8Array, start: number, end: number): boolean {
  return start + EXIF_HEADER.length <= end && EXIF_HEADER.every((byte, i) => bytes[start + i] === byte);
}

/** Where the TIFF structure of an EXIF segment starts. */
export const EXIF_TIFF_OFFSET = EXIF_HEADER.length;

/** One JPEG segment with a length: its marker and the bytes after the length field. */
export interface JpegSegment {
  marker: number;
  start: number;
  end: number;
}

/**
 * Calls `visit` for each segment before the picture data, in file order, until it returns true or
 * the walk ends (entropy-coded data, the end marker, a cut or a byte where a marker is due).
 */
export function walkJpegSegments(bytes: Uint8Array, visit: (segment: JpegSegment) => boolean): void {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return;
  let at = 2;
  while (at + 1 < bytes.length) {
    if (bytes[at] !== 0xff) return;
    const marker = bytes[at + 1]!;
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (marker === 0xda || marker === 0xd9) return;
    if (at + 4 > bytes.length) return;
    const length = (bytes[at + 2]! << 8) | bytes[at + 3]!;
    if (length < 2) return;
    const end = at + 2 + length;
    if (end > bytes.length) return;
    if (visit({ marker, start: at + 4, end })) return;
    at = end;
  }
}
