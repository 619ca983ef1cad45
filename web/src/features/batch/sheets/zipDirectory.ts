/**
 * The entries of a zip container (XLSX, ODS), found through its central directory and checked
 * against each entry's local header. Nothing here trusts a size to bound memory: an entry is read
 * as a stream (`zipEntry`), and the sizes and CRC the directory declares are what the inflated
 * bytes are held to.
 */

export interface ZipEntry {
  name: string;
  /** 0 stored, 8 deflated; any other is refused when the entry is read. */
  method: number;
  /** The general-purpose flags: bit 0 encrypted, bit 3 sizes in a descriptor after the data. */
  flags: number;
  /** As the central directory declares them. */
  crc: number;
  compressedSize: number;
  size: number;
  /** Where the entry's compressed bytes begin. */
  dataOffset: number;
  /** What the local header declares; null where it defers them to a data descriptor. */
  local: { crc: number; compressedSize: number; size: number } | null;
}

/** The container cannot be read; `reason` says why, in a developer's words. */
export class ZipDamaged extends Error {
  override readonly name = "ZipDamaged";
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

interface Sizes {
  size: number;
  compressedSize: number;
  offset: number;
}

/** The zip64 extra field's values, present only for the 32-bit fields that were full, in this order. */
function withZip64(reader: Reader, start: number, length: number, sizes: Sizes): Sizes {
  let at = start;
  const end = start + length;
  while (at + 4 <= end && reader.has(at, 4)) {
    const id = reader.u16(at);
    const fieldSize = reader.u16(at + 2);
    if (id === ZIP64_EXTRA) {
      let field = at + 4;
      const fieldEnd = Math.min(at + 4 + fieldSize, end);
      const next = (value: number): number => {
        if (value !== MAX32 || field + 8 > fieldEnd) return value;
        const wide = reader.u64(field);
        field += 8;
        return wide;
      };
      const size = next(sizes.size);
      const compressedSize = next(sizes.compressedSize);
      return { size, compressedSize, offset: next(sizes.offset) };
    }
    at += 4 + fieldSize;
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
function centralDirectory(reader: Reader, end: number): { offset: number; count: number } {
  let count = reader.u16(end + 10);
  let offset = reader.u32(end + 16);
  if (count === MAX16 || offset === MAX32) {
    const locator = end - 20;
    if (!reader.has(locator, 20) || reader.u32(locator) !== ZIP64_LOCATOR) throw new ZipDamaged("the zip64 end record is missing");
    const record = reader.u64(locator + 8);
    if (!reader.has(record, 56) || reader.u32(record) !== ZIP64_EOCD) throw new ZipDamaged("the zip64 end record is damaged");
    count = reader.u64(record + 32);
    offset = reader.u64(record + 48);
  }
  return { offset, count };
}

const UTF8 = new TextDecoder();
const LATIN = new TextDecoder("latin1");

/**
 * Every entry of a zip container; throws `ZipDamaged` when its directory cannot be walked or an
 * entry's local header disagrees with it.
 */
export function zipEntries(bytes: Uint8Array): ZipEntry[] {
  const reader = new Reader(bytes);
  const end = bytes.length >= 22 ? findEndRecord(reader) : null;
  if (end === null) throw new ZipDamaged("the zip directory's end record is missing");
  const directory = centralDirectory(reader, end);
  const entries: ZipEntry[] = [];
  let at = directory.offset;
  for (let i = 0; i < directory.count; i++) {
    if (!reader.has(at, 46) || reader.u32(at) !== CENTRAL) throw new ZipDamaged(`directory entry ${i + 1} is damaged`);
    const flags = reader.u16(at + 8);
    const method = reader.u16(at + 10);
    const nameLength = reader.u16(at + 28);
    const extraLength = reader.u16(at + 30);
    const commentLength = reader.u16(at + 32);
    if (!reader.has(at + 46, nameLength + extraLength)) throw new ZipDamaged(`directory entry ${i + 1} is cut short`);
    const nameBytes = bytes.subarray(at + 46, at + 46 + nameLength);
    // Bit 11: the name is UTF-8; without it, old tools wrote their own code page.
    const name = (flags & 0x800 ? UTF8 : nameBytes.every((b) => b < 0x80) ? UTF8 : LATIN).decode(nameBytes);
    const crc = reader.u32(at + 16);
    const sizes = withZip64(reader, at + 46 + nameLength, extraLength, {
      size: reader.u32(at + 24),
      compressedSize: reader.u32(at + 20),
      offset: reader.u32(at + 42),
    });
    at += 46 + nameLength + extraLength + commentLength;

    const localAt = sizes.offset;
    if (!reader.has(localAt, 30) || reader.u32(localAt) !== LOCAL) throw new ZipDamaged(`the local header of ${name} is missing`);
    const localFlags = reader.u16(localAt + 6);
    const localMethod = reader.u16(localAt + 8);
    const localNameLength = reader.u16(localAt + 26);
    const localExtraLength = reader.u16(localAt + 28);
    if (localMethod !== method) throw new ZipDamaged(`the local header of ${name} names another compression method`);
    const dataOffset = localAt + 30 + localNameLength + localExtraLength;
    if (!reader.has(dataOffset, sizes.compressedSize)) throw new ZipDamaged(`${name} runs past the end of the file`);
    const deferred = (localFlags & 8) !== 0;
    const local = deferred
      ? null
      : withZip64(reader, localAt + 30 + localNameLength, localExtraLength, {
          size: reader.u32(localAt + 22),
          compressedSize: reader.u32(localAt + 18),
          offset: 0,
        });
    const localCrc = reader.u32(localAt + 14);
    if (local && (localCrc !== crc || local.compressedSize !== sizes.compressedSize || local.size !== sizes.size)) {
      throw new ZipDamaged(`the local header of ${name} declares other sizes or another CRC than the directory`);
    }
    entries.push({
      name,
      method,
      flags,
      crc,
      compressedSize: sizes.compressedSize,
      size: sizes.size,
      dataOffset,
      local: local && { crc: localCrc, compressedSize: local.compressedSize, size: local.size },
    });
  }
  return entries;
}
