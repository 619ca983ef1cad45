/** Small picture-file headers built byte by byte, for the readers' tests. */

const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const be16 = (n: number) => [(n >>> 8) & 255, n & 255];
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

export const pngChunk = (type: string, data: number[]) => [...be32(data.length), ...ascii(type), ...data, 0, 0, 0, 0];

export function png(width: number, height: number, chunks: number[][] = []): Uint8Array<ArrayBuffer> {
  const ihdr = pngChunk("IHDR", [...be32(width), ...be32(height), 8, 6, 0, 0, 0]);
  return new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, ...ihdr, ...chunks.flat(), ...pngChunk("IEND", [])]);
}

export const phys = (x: number, y: number, unit: number) => pngChunk("pHYs", [...be32(x), ...be32(y), unit]);

const segment = (marker: number, body: number[]) => [0xff, marker, ...be16(body.length + 2), ...body];

export const jfif = (unit: number, x: number, y: number) => segment(0xe0, [...ascii("JFIF"), 0, 1, 2, unit, ...be16(x), ...be16(y), 0, 0]);

/** An EXIF segment (big-endian TIFF) with X/Y resolution fractions and, when given, a unit. */
export function exif(x: [number, number], y: [number, number], unit?: number): number[] {
  const entries = unit === undefined ? 2 : 3;
  const dirEnd = 8 + 2 + entries * 12 + 4;
  const entry = (tag: number, type: number, value: number[]) => [...be16(tag), ...be16(type), ...be32(1), ...value];
  const tiff = [
    ...ascii("MM"),
    ...be16(42),
    ...be32(8),
    ...be16(entries),
    ...entry(282, 5, be32(dirEnd)),
    ...entry(283, 5, be32(dirEnd + 8)),
    ...(unit === undefined ? [] : entry(296, 3, [...be16(unit), 0, 0])),
    ...be32(0),
    ...be32(x[0]),
    ...be32(x[1]),
    ...be32(y[0]),
    ...be32(y[1]),
  ];
  return segment(0xe1, [...ascii("Exif"), 0, 0, ...tiff]);
}

export const sof = (width: number, height: number) => segment(0xc0, [8, ...be16(height), ...be16(width), 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]);

export function jpeg(...segments: number[][]): Uint8Array<ArrayBuffer> {
  return new Uint8Array([0xff, 0xd8, ...segments.flat(), 0xff, 0xda, 0, 2, 0xff, 0xd9]);
}
