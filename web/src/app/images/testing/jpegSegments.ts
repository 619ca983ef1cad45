/**
 * A JPEG file's structure without a real picture, for tests of what reads the structure: segments
 * with lengths, scans with entropy-coded data (stuffed bytes and restarts inside) and the end.
 */

const segment = (marker: number, body: number[]): number[] => [0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff, ...body];

/** Entropy-coded data as a scan holds it: a stuffed FF, a restart marker and fill bytes before the next marker. */
const scanData = [0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56, 0xff, 0xd7, 0x78, 0xff, 0xff];

export interface JpegParts {
  /** An EXIF segment whose thumbnail holds its own end marker. */
  thumbnail?: boolean;
  /** Two scans with a table segment between them, as a progressive JPEG has. */
  progressive?: boolean;
  /** Bytes after the end marker. */
  trailing?: number[];
}

export function jpegStructure({ thumbnail = false, progressive = false, trailing = [] }: JpegParts = {}): Uint8Array<ArrayBuffer> {
  const bytes = [
    0xff,
    0xd8,
    ...segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 1, 0, 72, 0, 72, 0, 0]),
    ...(thumbnail ? segment(0xe1, [0x45, 0x78, 0x69, 0x66, 0, 0, 0xff, 0xd8, 0xff, 0xd9]) : []),
    ...segment(0xdb, [0, ...Array.from({ length: 64 }, (_, i) => i + 1)]),
    ...segment(progressive ? 0xc2 : 0xc0, [8, 0, 16, 0, 16, 1, 1, 0x11, 0]),
    ...segment(0xc4, [0, ...Array.from({ length: 16 }, () => 0)]),
    ...segment(0xda, [1, 1, 0, 0, 63, 0]),
    ...scanData,
    ...(progressive ? [...segment(0xc4, [0x10, ...Array.from({ length: 16 }, () => 0)]), ...segment(0xda, [1, 1, 0, 1, 63, 0]), ...scanData] : []),
    0xff,
    0xd9,
    ...trailing,
  ];
  return new Uint8Array(bytes);
}
