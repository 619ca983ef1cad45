/**
 * One zip entry's bytes, inflated as a stream and held to what the directory declares: never more
 * bytes than its size, and once read to the end, exactly that size and its CRC-32 (of the central
 * directory and of the local header). A damaged entry, one packed with a method no spreadsheet uses,
 * or an encrypted one refuses the file (`EntryDamaged`); nothing is read as a shorter part.
 */
import { Inflate } from "fflate";
import { crc32 } from "./crc32";
import type { ZipEntry } from "./zipDirectory";

export type DamageReason = "crc" | "size" | "inflate" | "method" | "encrypted" | "directory" | "xml";

/** An entry that cannot be read as it stands. */
export class EntryDamaged extends Error {
  override readonly name = "EntryDamaged";
  constructor(
    readonly part: string,
    readonly reason: DamageReason,
    readonly detail = "",
  ) {
    super(`${part}: ${reason}${detail ? ` (${detail})` : ""}`);
  }
}

/**
 * Compressed bytes handed to the inflater at a time. Deflate makes at most some 1,032 bytes of one:
 * an entry that inflates a thousandfold (a gigabyte of whitespace) comes out in chunks of at most
 * 8 MB, read one at a time.
 */
const INPUT_PIECE = 8 * 1024;
const STORED_CHUNK = 64 * 1024;

/**
 * The entry's inflated bytes, chunk by chunk. A reader that stops early (a sheet cut at the limits)
 * leaves the rest uninflated, and its CRC unchecked: what it kept was checked by its own reading.
 */
export function* entryChunks(bytes: Uint8Array, entry: ZipEntry): Generator<Uint8Array, void, undefined> {
  if (entry.flags & 1) throw new EntryDamaged(entry.name, "encrypted");
  const packed = bytes.subarray(entry.dataOffset, entry.dataOffset + entry.compressedSize);
  let crc = 0;
  let size = 0;
  const take = (chunk: Uint8Array) => {
    size += chunk.length;
    if (size > entry.size) throw new EntryDamaged(entry.name, "size", `more than the ${entry.size} bytes declared`);
    crc = crc32(chunk, crc);
  };
  if (entry.method === 0) {
    for (let at = 0; at < packed.length; at += STORED_CHUNK) {
      const chunk = packed.subarray(at, at + STORED_CHUNK);
      take(chunk);
      yield chunk;
    }
  } else if (entry.method === 8) {
    const out: Uint8Array[] = [];
    const inflater = new Inflate((chunk) => out.push(chunk));
    for (let at = 0; at < packed.length || at === 0; at += INPUT_PIECE) {
      const last = at + INPUT_PIECE >= packed.length;
      try {
        inflater.push(packed.subarray(at, at + INPUT_PIECE), last);
      } catch (error) {
        throw new EntryDamaged(entry.name, "inflate", error instanceof Error ? error.message : String(error));
      }
      for (const chunk of out) {
        take(chunk);
        yield chunk;
      }
      out.length = 0;
      if (last) break;
    }
  } else {
    throw new EntryDamaged(entry.name, "method", String(entry.method));
  }
  if (size !== entry.size) throw new EntryDamaged(entry.name, "size", `${size} bytes where ${entry.size} are declared`);
  if (crc !== entry.crc || (entry.local && crc !== entry.local.crc)) throw new EntryDamaged(entry.name, "crc");
}

/** An entry inflated whole (checked to its end), or null once it passes `limit` bytes. */
export function entryBytes(bytes: Uint8Array, entry: ZipEntry, limit: number): Uint8Array | null {
  if (entry.size > limit) return null;
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (const chunk of entryChunks(bytes, entry)) {
    chunks.push(chunk);
    total += chunk.length;
  }
  const whole = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}
