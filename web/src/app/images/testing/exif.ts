/**
 * Byte builders for JPEG files with EXIF data, for tests: an EXIF segment with an orientation
 * entry, put into a JPEG made elsewhere (a canvas) or into a bare header.
 */

export type ByteOrder = "II" | "MM";

export interface ExifOptions {
  orientation: number;
  order?: ByteOrder;
  /** Entries with other tags before the orientation entry. */
  entriesBefore?: number;
}

function put16(out: number[], value: number, order: ByteOrder): void {
  const hi = (value >> 8) & 0xff;
  const lo = value & 0xff;
  out.push(...(order === "II" ? [lo, hi] : [hi, lo]));
}

function put32(out: number[], value: number, order: ByteOrder): void {
  const bytes = [(value >>> 24) & 0xff, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff];
  out.push(...(order === "II" ? bytes.reverse() : bytes));
}

/** The TIFF header and one directory (entries of type SHORT, count 1), as EXIF holds them. */
export function tiffBytes({ orientation, order = "II", entriesBefore = 0 }: ExifOptions): number[] {
  const out: number[] = [];
  out.push(order.charCodeAt(0), order.charCodeAt(1));
  put16(out, 42, order);
  put32(out, 8, order);
  put16(out, entriesBefore + 1, order);
  const entry = (tag: number, value: number) => {
    put16(out, tag, order);
    put16(out, 3, order);
    put32(out, 1, order);
    put16(out, value, order);
    put16(out, 0, order);
  };
  for (let i = 0; i < entriesBefore; i += 1) entry(0x8000 + i, 7);
  entry(0x0112, orientation);
  put32(out, 0, order); // no next directory
  return out;
}

/** A whole APP1 segment: marker, length and "Exif\0\0" followed by `tiff`. */
export function app1Segment(tiff: number[]): number[] {
  const length = 2 + 6 + tiff.length;
  return [0xff, 0xe1, length >> 8, length & 0xff, 0x45, 0x78, 0x69, 0x66, 0, 0, ...tiff];
}

/** A JPEG header with an EXIF segment and the start of a scan: enough for reading the orientation. */
export function jpegHeader(options: ExifOptions): Uint8Array {
  const app0 = [0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00];
  const scan = [0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00];
  return Uint8Array.from([0xff, 0xd8, ...app0, ...app1Segment(tiffBytes(options)), ...scan, 0x12, 0x34, 0xff, 0xd9]);
}

/** A JPEG file with an EXIF orientation segment put in right after its start marker. */
export function withExifOrientation(jpeg: Uint8Array, options: ExifOptions): Uint8Array {
  if (jpeg[0] !== 0xff || jpeg[1] !== 0xd8) throw new Error("not a JPEG file");
  const segment = app1Segment(tiffBytes(options));
  const out = new Uint8Array(jpeg.length + segment.length);
  out.set(jpeg.subarray(0, 2), 0);
  out.set(segment, 2);
  out.set(jpeg.subarray(2), 2 + segment.length);
  return out;
}
