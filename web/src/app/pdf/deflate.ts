/** Compressing a PDF's streams (FlateDecode: zlib's deflate). */
import type { PDFContext } from "pdf-lib";
import type { Deflate } from "./wholeFont";

/** One stream through the platform's compressor, its bytes written straight in and read straight out. */
async function compressOnce(bytes: Uint8Array): Promise<Uint8Array> {
  const compressor = new CompressionStream("deflate");
  const writer = compressor.writable.getWriter();
  // Errors surface on the reading side, which the caller awaits.
  writer.write(bytes as Uint8Array<ArrayBuffer>).catch(() => undefined);
  writer.close().catch(() => undefined);
  const reader = compressor.readable.getReader();
  const chunks: Uint8Array[] = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
  }
  if (chunks.length === 1) return chunks[0] as Uint8Array;
  const joined = new Uint8Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    joined.set(chunk, offset);
    offset += chunk.length;
  }
  return joined;
}

/**
 * The platform's own deflate where it has one (the web view's native compression, many times
 * faster than a script's), else pdf-lib's. Streams are compressed one after another: hundreds of
 * compressors open at once, or each fed through a Blob, cost the page several times the compressing.
 */
export function deflateFor(context: PDFContext): Deflate {
  if (typeof CompressionStream === "undefined") return async (bytes) => context.flateStream(bytes).getContents();
  let queue: Promise<unknown> = Promise.resolve();
  return (bytes) => {
    const compressed = queue.then(() => compressOnce(bytes));
    queue = compressed.catch(() => undefined);
    return compressed;
  };
}

/** Compressed bytes kept by the bytes they came from, for several documents to share. */
export type CompressedStreams = WeakMap<Uint8Array, Promise<Uint8Array>>;

/**
 * `deflate` that compresses the same bytes once for every document given the same `kept`: the
 * documents of one print embed the same font files, each several hundred kilobytes.
 */
export function compressingOnce(deflate: Deflate, kept: CompressedStreams): Deflate {
  return (bytes) => {
    let compressed = kept.get(bytes);
    if (!compressed) {
      compressed = deflate(bytes);
      kept.set(bytes, compressed);
      // A failure is not kept: the next document tries again.
      compressed.catch(() => kept.delete(bytes));
    }
    return compressed;
  };
}
