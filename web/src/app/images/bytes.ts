/**
 * Big-endian integers inside a file's bytes (PNG chunks, JPEG segments, Motorola-order TIFF). The
 * top byte is multiplied, not shifted: a shift into bit 31 would turn the number negative.
 */
export const uint32BE = (bytes: Uint8Array, at: number): number =>
  ((bytes[at + 1]! << 16) | (bytes[at + 2]! << 8) | bytes[at + 3]!) + bytes[at]! * 0x1000000;

export const uint16BE = (bytes: Uint8Array, at: number): number => (bytes[at]! << 8) | bytes[at + 1]!;
