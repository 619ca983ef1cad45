// Synthetic scans written as real files in Node, for suites that hand the program a file: a PNG
// that states its resolution (pHYs) and a one-page PDF.
import { deflateSync } from "node:zlib";
import { PDFDocument } from "pdf-lib";
import { makeScan, type ScanClassName, type ScanRequest, type SyntheticScan } from "@/app/scan/detect/testing/scanHarness";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
}

/** RGBA pixels as an RGB PNG, with its resolution when `dpi` is given. */
export function encodePng(width: number, height: number, rgba: Uint8Array | Uint8ClampedArray, dpi?: number): Uint8Array {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x += 1) {
      const from = (y * width + x) * 4;
      raw[row + 1 + x * 3] = rgba[from]!;
      raw[row + 2 + x * 3] = rgba[from + 1]!;
      raw[row + 3 + x * 3] = rgba[from + 2]!;
    }
  }
  const chunks = [chunk("IHDR", header)];
  if (dpi !== undefined) {
    const phys = Buffer.alloc(9);
    const perMetre = Math.round(dpi / 0.0254);
    phys.writeUInt32BE(perMetre, 0);
    phys.writeUInt32BE(perMetre, 4);
    phys[8] = 1;
    chunks.push(chunk("pHYs", phys));
  }
  chunks.push(chunk("IDAT", deflateSync(raw)), chunk("IEND", new Uint8Array()));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), ...chunks]);
}

/** A synthetic scan of the class and its PNG file stating the scan's dpi. */
export function scanPng(kind: ScanClassName, request: ScanRequest & { dpi: number }): { scan: SyntheticScan; bytes: Uint8Array } {
  const scan = makeScan(kind, request);
  return { scan, bytes: encodePng(scan.width, scan.height, scan.pixels, request.dpi) };
}

/** A one-page A4 PDF whose page is the PNG picture, edge to edge. */
export async function a4PdfOf(png: Uint8Array): Promise<Uint8Array> {
  const pdf = await PDFDocument.create();
  const page = pdf.addPage([595.28, 841.89]);
  const image = await pdf.embedPng(png);
  page.drawImage(image, { x: 0, y: 0, width: page.getWidth(), height: page.getHeight() });
  return pdf.save();
}
