/**
 * The parts of a zip container (XLSX, ODS), found through its own directory, and each part's bytes
 * inflated as a stream. A spreadsheet of a few kilobytes can hold a part that inflates to gigabytes
 * (one shared string, a sheet of whitespace), and the sizes its headers declare bound nothing (a
 * part written as a stream declares none): a part is read as it inflates, never held whole unless
 * it stays within a bound.
 */

export interface ZipPart {
  name: string;
  /** 0 stored, 8 deflated; anything else the reader refuses by itself. */
  method: number;
  /** Where the part's compressed bytes begin, and how many there are. */
  dataOffset: number;
  compressedSize: number;
}

const EOCD = 0x06054b50;
const ZIP64_LOCATOR = 0x07064b50;
const ZIP64_EOCD = 0x06064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const ZIP64_EXTRA = 0x0001;
const MAX32 = 0xffffffff;
const MAX16 = 0xffff;
/** The end record is 22 bytes plus a comment of at most 65,535. */
const EOCD_SEARCH = 22 + MAX16;

class Reader {
  private readonly view: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  has(offset: number, length: number): boolean {
    return offset >= 0 && offset + length <= this.bytes.length;
  }
  u16(offset: number): number {
    return this.view.getUint16(offset, true);
  }
  u32(offset: number): number {
    return this.view.getUint32(offset, true);
  }
  u64(offset: number): number {
    // Sizes past 2^53 are not a spreadsheet: reading them as a huge number refuses them all the same.
    return this.view.getUint32(offset, true) + this.view.getUint32(offset + 4, true) * 2 ** 32;
  }
}

interface EntrySizes {
  usize: number;
  csize: number;
  offset: number;
}

/** The zip64 extra field's values, present only for the 32-bit fields that were full, in this order. */
function withZip64(reader: Reader, start: number, length: number, sizes: EntrySizes): EntrySizes {
  let at = start;
  const end = start + length;
  while (at + 4 <= end && reader.has(at, 4)) {
    const id = reader.u16(at);
    const size = reader.u16(at + 2);
    if (id === ZIP64_EXTRA) {
      let field = at + 4;
      const fieldEnd = Math.min(at + 4 + size, end);
      const next = (value: number): number => {
        if (value !== MAX32 || field + 8 > fieldEnd) return value;
        const wide = reader.u64(field);
        field += 8;
        return wide;
      };
      const usize = next(sizes.usize);
      const csize = next(sizes.csize);
      return { usize, csize, offset: next(sizes.offset) };
    }
    at += 4 + size;
  }
  return sizes;
}

function findEndRecord(reader: Reader): number | null {
  const last = reader.bytes.length - 22;
  for (let at = last; at >= 0 && at >= last - EOCD_SEARCH; at--) {
    if (reader.u32(at) === EOCD) return at;
  }
  return null;
}

/** The central directory's place and number of entries, through the zip64 record when needed. */
function centralDirectory(reader: Reader, end: number): { offset: number; count: number } | null {
  let count = reader.u16(end + 10);
  let offset = reader.u32(end + 16);
  if (count === MAX16 || offset === MAX32) {
    const locator = end - 20;
    if (!reader.has(locator, 20) || reader.u32(locator) !== ZIP64_LOCATOR) return null;
    const record = reader.u64(locator + 8);
    if (!reader.has(record, 56) || reader.u32(record) !== ZIP64_EOCD) return null;
    count = reader.u64(record + 32);
    offset = reader.u64(record + 48);
  }
  return { offset, count };
}

/**
 * Every part of a zip container with its declared sizes, from the central directory and each part's
 * local header; null when the bytes are not a zip whose directory can be walked (the reader then
 * answers for them itself).
 */
export function zipParts(bytes: Uint8Array): ZipPart[] | null {
  if (bytes.length < 22) return null;
  const reader = new Reader(bytes);
  const end = findEndRecord(reader);
  if (end === null) return null;
  const directory = centralDirectory(reader, end);
  if (!directory) return null;
  const parts: ZipPart[] = [];
  let at = directory.offset;
  for (let i = 0; i < directory.count; i++) {
    if (!reader.has(at, 46) || reader.u32(at) !== CENTRAL) return null;
    const method = reader.u16(at + 10);
    const nameLength = reader.u16(at + 28);
    const extraLength = reader.u16(at + 30);
    const commentLength = reader.u16(at + 32);
    if (!reader.has(at + 46, nameLength + extraLength)) return null;
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const central = withZip64(reader, at + 46 + nameLength, extraLength, {
      usize: reader.u32(at + 24),
      csize: reader.u32(at + 20),
      offset: reader.u32(at + 42),
    });
    at += 46 + nameLength + extraLength + commentLength;

    const localAt = central.offset;
    if (!reader.has(localAt, 30) || reader.u32(localAt) !== LOCAL) return null;
    const localName = reader.u16(localAt + 26);
    const localExtra = reader.u16(localAt + 28);
    parts.push({
      name,
      method,
      dataOffset: localAt + 30 + localName + localExtra,
      compressedSize: central.csize,
    });
  }
  return parts;
}

const STORED_CHUNK = 64 * 1024;
/**
 * Compressed bytes handed to the inflater at a time. Deflate makes at most some 1,032 bytes of one,
 * and the inflater hands out what a piece makes at once: a part that inflates a thousandfold (a
 * gigabyte of whitespace, one text of 400 MB) comes out in chunks of at most 2 MB, read one at a time.
 */
const INPUT_PIECE = 2 * 1024;

/**
 * A part's inflated bytes, chunk by chunk, never held whole. A damaged stream ends where the damage
 * begins: what came out before it is all there is (the reader refuses the rest).
 */
export async function* zipStream(bytes: Uint8Array, part: ZipPart): AsyncGenerator<Uint8Array> {
  const end = Math.min(bytes.length, part.dataOffset + part.compressedSize);
  const stored = bytes.subarray(part.dataOffset, end);
  if (part.method !== 8) {
    // A stored part is handed out in chunks all the same: a reader of the stream holds one at a time.
    for (let at = 0; at < stored.length; at += STORED_CHUNK) yield stored.subarray(at, at + STORED_CHUNK);
    return;
  }
  const inflater = new DecompressionStream("deflate-raw");
  const writer = inflater.writable.getWriter();
  const reader = inflater.readable.getReader();
  // A piece goes in once the inflater has taken the one before, and it takes the next only once
  // what it made was read: what is inflated and not read stays within what one piece makes.
  const feeding = (async () => {
    for (let at = 0; at < stored.length; at += INPUT_PIECE) {
      await writer.ready;
      await writer.write(stored.slice(at, at + INPUT_PIECE));
    }
    await writer.close();
  })().catch(() => undefined);
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      yield value;
    }
  } catch {
    return;
  } finally {
    await reader.cancel().catch(() => undefined);
    await feeding;
  }
}

/**
 * A part inflated whole, or null once it passes `limit` bytes (nothing more is inflated then): for
 * the small parts a reader needs beside the sheets (the workbook, its styles, its relationships).
 */
export async function inflatePart(bytes: Uint8Array, part: ZipPart, limit: number): Promise<Uint8Array | null> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  for await (const chunk of zipStream(bytes, part)) {
    total += chunk.byteLength;
    if (total > limit) return null;
    chunks.push(chunk);
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.byteLength;
  }
  return out;
}

/** A part's chunks up to `limit` bytes, and whether it went on past them (it is not inflated further). */
export function upTo(chunks: AsyncIterable<Uint8Array>, limit: number): { chunks: AsyncIterable<Uint8Array>; passed: () => boolean } {
  let passed = false;
  async function* bounded(): AsyncGenerator<Uint8Array> {
    let total = 0;
    for await (const chunk of chunks) {
      total += chunk.byteLength;
      if (total > limit) {
        passed = true;
        return;
      }
      yield chunk;
    }
  }
  return { chunks: bounded(), passed: () => passed };
}
