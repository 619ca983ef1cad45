/** Compressing a PDF's streams (FlateDecode: zlib's deflate). */
import type { PDFContext } from "pdf-lib";
import type { Deflate } from "./wholeFont";

/**
 * The platform's own deflate where it has one (the web view's native compression, many times
 * faster than a script's), else pdf-lib's.
 */
export function deflateFor(context: PDFContext): Deflate {
  if (typeof CompressionStream === "undefined") return async (bytes) => context.flateStream(bytes).getContents();
  return async (bytes) => {
    const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  };
}
