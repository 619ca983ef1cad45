/**
 * Zip containers written at test time, in Node, part by part and piece by piece, so that a part
 * that inflates to a gigabyte costs a test a few megabytes: the spreadsheets that would exhaust the
 * page's memory (one huge shared string, a sheet of whitespace, millions of rows), and headers that
 * lie about their sizes.
 */
import { once } from "node:events";
import { createDeflateRaw, crc32 } from "node:zlib";

export interface ZipPartSource {
  name: string;
  /** The part's bytes, in pieces. */
  pieces: () => Iterable<Uint8Array | string>;
  /** Sizes the headers declare instead of the true one. */
  declared?: { central?: number; local?: number };
  /** Written as a stream is: sizes after the data, none in the local header. */
  descriptor?: boolean;
}

interface Compressed {
  data: Buffer;
  crc: number;
  size: number;
}

async function deflatePart(part: ZipPartSource): Promise<Compressed> {
  const deflate = createDeflateRaw({ level: 6 });
  const out: Buffer[] = [];
  deflate.on("data", (chunk: Buffer) => out.push(chunk));
  let crc = 0;
  let size = 0;
  for (const piece of part.pieces()) {
    const bytes = typeof piece === "string" ? Buffer.from(piece, "utf8") : Buffer.from(piece);
    crc = crc32(bytes, crc);
    size += bytes.length;
    if (!deflate.write(bytes)) await once(deflate, "drain");
  }
  deflate.end();
  await once(deflate, "end");
  return { data: Buffer.concat(out), crc, size };
}

function header(fields: [number, 2 | 4][]): Buffer {
  const buffer = Buffer.alloc(fields.reduce((sum, [, width]) => sum + width, 0));
  let at = 0;
  for (const [value, width] of fields) {
    if (width === 2) buffer.writeUInt16LE(value, at);
    else buffer.writeUInt32LE(value >>> 0, at);
    at += width;
  }
  return buffer;
}

/** A zip container of deflated parts. */
export async function writeZip(parts: readonly ZipPartSource[]): Promise<Uint8Array> {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const part of parts) {
    const name = Buffer.from(part.name, "utf8");
    const { data, crc, size } = await deflatePart(part);
    const flags = part.descriptor ? 8 : 0;
    const localSize = part.descriptor ? 0 : (part.declared?.local ?? size);
    const local = Buffer.concat([
      header([
        [0x04034b50, 4],
        [20, 2],
        [flags, 2],
        [8, 2],
        [0, 2],
        [0, 2],
        [part.descriptor ? 0 : crc, 4],
        [part.descriptor ? 0 : data.length, 4],
        [localSize, 4],
        [name.length, 2],
        [0, 2],
      ]),
      name,
      data,
      part.descriptor ? header([[0x08074b50, 4], [crc, 4], [data.length, 4], [part.declared?.central ?? size, 4]]) : Buffer.alloc(0),
    ]);
    centrals.push(
      Buffer.concat([
        header([
          [0x02014b50, 4],
          [20, 2],
          [20, 2],
          [flags, 2],
          [8, 2],
          [0, 2],
          [0, 2],
          [crc, 4],
          [data.length, 4],
          [part.declared?.central ?? size, 4],
          [name.length, 2],
          [0, 2],
          [0, 2],
          [0, 2],
          [0, 2],
          [0, 4],
          [offset, 4],
        ]),
        name,
      ]),
    );
    locals.push(local);
    offset += local.length;
  }
  const directory = Buffer.concat(centrals);
  const end = header([
    [0x06054b50, 4],
    [0, 2],
    [0, 2],
    [parts.length, 2],
    [parts.length, 2],
    [directory.length, 4],
    [offset, 4],
    [0, 2],
  ]);
  return new Uint8Array(Buffer.concat([...locals, directory, end]));
}

const MIB = 1024 * 1024;

/** `count` bytes of `text` repeated, in pieces of about a megabyte. */
function* repeated(text: string, count: number): Generator<string> {
  const piece = text.repeat(Math.max(1, Math.floor(MIB / text.length)));
  let left = count;
  while (left >= piece.length) {
    yield piece;
    left -= piece.length;
  }
  if (left > 0) yield piece.slice(0, left);
}

const CONTENT_TYPES =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
  '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
  '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
  '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>';
const ROOT_RELS =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
  '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>';
const WORKBOOK =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Cheques" sheetId="1" r:id="rId1"/></sheets></workbook>';
const WORKBOOK_RELS =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
  '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>' +
  '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>';
const SHEET_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>';
const SHEET_TAIL = "</sheetData></worksheet>";
const SST_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>';
const SST_TAIL = "</t></si></sst>";

const part = (name: string, text: string): ZipPartSource => ({ name, pieces: () => [text] });

/** An XLSX of one sheet: its sheet data and the one shared string, each given in pieces. */
function workbook(sheetData: () => Iterable<string>, sharedString: () => Iterable<string>): Promise<Uint8Array> {
  return writeZip([
    part("[Content_Types].xml", CONTENT_TYPES),
    part("_rels/.rels", ROOT_RELS),
    part("xl/workbook.xml", WORKBOOK),
    part("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
    {
      name: "xl/worksheets/sheet1.xml",
      pieces: function* () {
        yield SHEET_HEAD;
        yield* sheetData();
        yield SHEET_TAIL;
      },
    },
    {
      name: "xl/sharedStrings.xml",
      pieces: function* () {
        yield SST_HEAD;
        yield* sharedString();
        yield SST_TAIL;
      },
    },
  ]);
}

const HEADER_ROW = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Amount</t></is></c></row>';

/** A workbook whose one shared string is `bytes` long: a few hundred kilobytes on disk. */
export function sharedStringWorkbook(bytes: number): Promise<Uint8Array> {
  return workbook(
    () => [HEADER_ROW],
    () => repeated("A", bytes),
  );
}

/** A workbook whose sheet holds `bytes` of whitespace between its rows. */
export function whitespaceWorkbook(bytes: number): Promise<Uint8Array> {
  return workbook(
    function* () {
      yield HEADER_ROW;
      yield* repeated(" ", bytes);
    },
    () => ["Payee"],
  );
}

/** A workbook of `rows` rows after its header, an amount in each (rows numbered in order, as a reader counts them). */
export function tallRowsWorkbook(rows: number): Promise<Uint8Array> {
  const row = "<row><c><v>100</v></c></row>";
  return workbook(
    function* () {
      yield HEADER_ROW;
      yield* repeated(row, rows * row.length);
    },
    () => ["Payee"],
  );
}
