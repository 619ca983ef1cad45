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
  /** The deflate level (6 when absent): 1 makes a part of a gigabyte in a second. */
  level?: number;
}

interface Compressed {
  data: Buffer;
  crc: number;
  size: number;
}

async function deflatePart(part: ZipPartSource): Promise<Compressed> {
  const deflate = createDeflateRaw({ level: part.level ?? 6 });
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
/** A sheet part's beginning, up to its first row. */
export const SHEET_START = SHEET_HEAD;
const SHEET_TAIL = "</sheetData></worksheet>";
const SST_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>';
const SST_TAIL = "</t></si></sst>";

const part = (name: string, text: string): ZipPartSource => ({ name, pieces: () => [text] });

/** An XLSX of one sheet: its sheet data and the one shared string, each given in pieces. */
function workbook(sheetData: () => Iterable<string>, sharedString: () => Iterable<string>, level?: number): Promise<Uint8Array> {
  return writeZip([
    part("[Content_Types].xml", CONTENT_TYPES),
    part("_rels/.rels", ROOT_RELS),
    part("xl/workbook.xml", WORKBOOK),
    part("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
    {
      name: "xl/worksheets/sheet1.xml",
      level,
      pieces: function* () {
        yield SHEET_HEAD;
        yield* sheetData();
        yield SHEET_TAIL;
      },
    },
    {
      name: "xl/sharedStrings.xml",
      level,
      pieces: function* () {
        yield SST_HEAD;
        yield* sharedString();
        yield SST_TAIL;
      },
    },
  ]);
}

/** Parts of hundreds of megabytes are deflated fast, a few megabytes on disk all the same. */
const levelFor = (bytes: number) => (bytes > 64 * MIB ? 1 : undefined);

const HEADER_ROW = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Amount</t></is></c></row>';

/** A workbook whose one shared string is `bytes` long: a few hundred kilobytes on disk. */
export function sharedStringWorkbook(bytes: number): Promise<Uint8Array> {
  return workbook(
    () => [HEADER_ROW],
    () => repeated("A", bytes),
    levelFor(bytes),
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
    levelFor(bytes),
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

export interface ExcelStyleSheet {
  name: string;
  /** Rows of the sheet, its header row included. */
  rows: number;
}

const EXCEL_COLUMNS = ["Payee", "Amount", "Due date", "Memo", "Cheque no", "Invoice", "Project", "Contract"] as const;
const PAYEES = ["أحمد علي حسن", "شركة النيل للتجارة", "Acme Trading LLC", "محمود عبد الرحمن", "Cairo Build Co.", "منى إبراهيم", "Delta Supplies", "يوسف خالد"];
const PROJECTS = ["النخيل", "Palm Hills", "المروج", "Green Valley", "الياسمين"];

const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/**
 * A workbook as Excel writes one: every text in the shared strings, cells and rows with their
 * references, amounts and dates through number formats in the styles, a dimension and the parts
 * around the sheet data. Eight columns of cheques on each sheet: payee, amount, due date, memo,
 * cheque number, invoice, project, contract; texts in Arabic and English, most of them different
 * on every row. 30,000 rows take some 12 MiB of parts and 1.6 MB on disk.
 */
export function excelStyleWorkbook(sheets: readonly ExcelStyleSheet[]): Promise<Uint8Array> {
  const strings: string[] = [];
  const known = new Map<string, number>();
  const sst = (text: string) => {
    let index = known.get(text);
    if (index === undefined) {
      index = strings.length;
      strings.push(text);
      known.set(text, index);
    }
    return index;
  };
  const sheetXml = (sheetRows: number): string[] => {
    const rows = sheetRows - 1;
    const lastRef = `H${sheetRows}`;
    const pieces = [
      `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">` +
        `<dimension ref="A1:${lastRef}"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/><sheetData>`,
    ];
    let row = `<row r="1" spans="1:8">`;
    EXCEL_COLUMNS.forEach((title, c) => (row += `<c r="${String.fromCharCode(65 + c)}1" t="s"><v>${sst(title)}</v></c>`));
    pieces.push(row + "</row>");
    let batch = "";
    for (let i = 0; i < rows; i++) {
      const r = i + 2;
      const amount = ((i * 7919) % 250_000) + 100 + (i % 4) * 0.25;
      const serial = 45_658 + (i % 730);
      batch +=
        `<row r="${r}" spans="1:8">` +
        `<c r="A${r}" t="s"><v>${sst(`${PAYEES[i % PAYEES.length]} ${Math.floor(i / PAYEES.length) % 997}`)}</v></c>` +
        `<c r="B${r}" s="1"><v>${amount}</v></c>` +
        `<c r="C${r}" s="2"><v>${serial}</v></c>` +
        `<c r="D${r}" t="s"><v>${sst(`Rent for unit ${i + 1} — قسط ${(i % 12) + 1}`)}</v></c>` +
        `<c r="E${r}"><v>${100_000 + i}</v></c>` +
        `<c r="F${r}" t="s"><v>${sst(`INV-${String(i + 1).padStart(6, "0")}`)}</v></c>` +
        `<c r="G${r}" t="s"><v>${sst(PROJECTS[i % PROJECTS.length]!)}</v></c>` +
        `<c r="H${r}" t="s"><v>${sst(`C-2025-${String(i + 1).padStart(6, "0")}`)}</v></c>` +
        "</row>";
      if (batch.length > 256 * 1024) {
        pieces.push(batch);
        batch = "";
      }
    }
    pieces.push(batch, `</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>`);
    return pieces;
  };
  const sheetParts = sheets.map((sheet) => sheetXml(sheet.rows));
  const sharedStrings = () => {
    const pieces = [
      `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="${strings.length}" uniqueCount="${strings.length}">`,
    ];
    let batch = "";
    for (const text of strings) {
      batch += `<si><t>${escapeXml(text)}</t></si>`;
      if (batch.length > 256 * 1024) {
        pieces.push(batch);
        batch = "";
      }
    }
    pieces.push(batch, "</sst>");
    return pieces;
  };
  const sheetNames = sheets.map(
    (sheet, i) => `<sheet name="${escapeXml(sheet.name)}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`,
  );
  return writeZip([
    part(
      "[Content_Types].xml",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
        sheets.map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>`).join("") +
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' +
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
    ),
    part("_rels/.rels", ROOT_RELS),
    part(
      "xl/workbook.xml",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">' +
        `<workbookPr defaultThemeVersion="166925"/><bookViews><workbookView xWindow="0" yWindow="0" windowWidth="28800" windowHeight="12300"/></bookViews><sheets>${sheetNames.join("")}</sheets><calcPr calcId="191029"/></workbook>`,
    ),
    part(
      "xl/_rels/workbook.xml.rels",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
        sheets.map((_, i) => `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`).join("") +
        `<Relationship Id="rId${sheets.length + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>` +
        `<Relationship Id="rId${sheets.length + 2}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>`,
    ),
    part(
      "xl/styles.xml",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
        '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>' +
        '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>' +
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
        '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>' +
        '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
    ),
    ...sheetParts.map((pieces, i) => ({ name: `xl/worksheets/sheet${i + 1}.xml`, pieces: () => pieces })),
    { name: "xl/sharedStrings.xml", pieces: sharedStrings },
  ]);
}

/**
 * A workbook whose one shared text of `chars` characters is named by `cells` cells, one a row
 * under a header: a few kilobytes on disk, and as many copies of the text as cells once expanded.
 */
export function sharedTextNamedByManyWorkbook(chars: number, cells: number): Promise<Uint8Array> {
  return workbook(
    function* () {
      yield HEADER_ROW.replace('<c r="A1" t="s"><v>0</v></c>', '<c r="A1" t="inlineStr"><is><t>Payee</t></is></c>');
      let batch = "";
      for (let r = 2; r <= cells + 1; r++) {
        batch += `<row><c t="s"><v>0</v></c></row>`;
        if (batch.length > 256 * 1024) {
          yield batch;
          batch = "";
        }
      }
      yield batch;
    },
    () => repeated("A", chars),
  );
}

const STYLES =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
  '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/>' +
  '<xf numFmtId="4" applyNumberFormat="1"/></cellXfs></styleSheet>';

/**
 * The parts around sheets with the given names (at "xl/worksheets/sheet1.xml" and on): no shared
 * strings, no styles.
 */
export function excelParts(...sheetNames: string[]): ZipPartSource[] {
  const sheets = sheetNames.map((name, i) => `<sheet name="${escapeXml(name)}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join("");
  const rels = sheetNames
    .map((_, i) => `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`)
    .join("");
  return [
    part("[Content_Types].xml", CONTENT_TYPES),
    part("_rels/.rels", ROOT_RELS),
    part("xl/workbook.xml", WORKBOOK.replace(/<sheets>.*<\/sheets>/, `<sheets>${sheets}</sheets>`)),
    part("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.replace(/<Relationship .*<\/Relationships>/, `${rels}</Relationships>`)),
  ];
}

/**
 * Cells of every kind the reader meets, written by hand as other writers write them: texts in runs
 * with formatting, entities and Excel's escapes, a text with a phonetic guide, a formula's text
 * result, booleans, errors known and unknown, a formula with and one without its saved result,
 * cells without references, and empty styled cells. With `prefix`, every element carries one (as
 * some libraries write them).
 */
export function oddCellsWorkbook(prefix = ""): Promise<Uint8Array> {
  const x = prefix ? `${prefix}:` : "";
  const ns = prefix ? `xmlns:${prefix}` : "xmlns";
  const sheet =
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><${x}worksheet ${ns}="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><${x}sheetData>` +
    `<${x}row r="1"><${x}c r="A1" t="inlineStr"><${x}is><${x}r><${x}t>Nile </${x}t></${x}r><${x}r><${x}rPr><${x}b/></${x}rPr><${x}t xml:space="preserve">&amp; Co &#1575;</${x}t></${x}r></${x}is></${x}c>` +
    `<${x}c r="B1" t="s"><${x}v>0</${x}v></${x}c><${x}c r="C1" t="s"><${x}v>1</${x}v></${x}c>` +
    `<${x}c r="D1" t="str"><${x}f>A1&amp;"x"</${x}f><${x}v>Nile &amp; x</${x}v></${x}c><${x}c r="E1" t="b"><${x}v>1</${x}v></${x}c>` +
    `<${x}c r="F1" t="e"><${x}v>#DIV/0!</${x}v></${x}c><${x}c r="G1" t="e"><${x}v>#SPILL!</${x}v></${x}c>` +
    `<${x}c r="H1"><${x}f>1+1</${x}f><${x}v>2</${x}v></${x}c><${x}c r="I1" t="n"><${x}f>1+1</${x}f></${x}c><${x}c r="J1" s="1"/></${x}row>` +
    `<${x}row r="3"><${x}c t="inlineStr"><${x}is><${x}t>no reference</${x}t></${x}is></${x}c><${x}c s="2"><${x}v>1234.5</${x}v></${x}c><${x}c s="1"><${x}v>45658</${x}v></${x}c>` +
    `<${x}c r="E3" s="2"/><${x}c r="F3" t="s"><${x}v>0</${x}v></${x}c></${x}row>` +
    `</${x}sheetData></${x}worksheet>`;
  const strings =
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><${x}sst ${ns}="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">` +
    `<${x}si><${x}t>Line_x000D_Two &lt;3&gt;</${x}t></${x}si>` +
    `<${x}si><${x}r><${x}t>漢</${x}t></${x}r><${x}rPh sb="0" eb="1"><${x}t>かん</${x}t></${x}rPh><${x}r><${x}t>字</${x}t></${x}r></${x}si></${x}sst>`;
  return writeZip([
    part(
      "[Content_Types].xml",
      CONTENT_TYPES.replace("</Types>", '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>'),
    ),
    part("_rels/.rels", ROOT_RELS),
    part("xl/workbook.xml", WORKBOOK),
    part(
      "xl/_rels/workbook.xml.rels",
      WORKBOOK_RELS.replace(
        "</Relationships>",
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
      ),
    ),
    part("xl/styles.xml", STYLES),
    part("xl/worksheets/sheet1.xml", sheet),
    part("xl/sharedStrings.xml", strings),
  ]);
}

const ODS_NAMESPACES =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ' +
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" ' +
  'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"';

const isoOfSerial = (serial: number) => new Date(Date.UTC(1899, 11, 30) + serial * 86_400_000).toISOString().slice(0, 10);
const shownDate = (iso: string) => `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)}`;

/**
 * The cheques of `excelStyleWorkbook` (one sheet, `rows` rows with the header) as LibreOffice Calc
 * 7.4 saves them as ODS: its content.xml written the way Calc writes it (a column repeated to 16,384,
 * every cell with its value type twice and its text as shown, each row's empty tail and the sheet's
 * last million empty rows as repeats), beside its styles, meta, settings and manifest. 50,000 rows
 * take 61 MiB of content.xml and some 2 MB on disk, as the file Calc saves of the same table does.
 */
export function libreOfficeStyleOds(rows: number): Promise<Uint8Array> {
  const pieces = function* (): Generator<string> {
    yield `<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content ${ODS_NAMESPACES} office:version="1.3"><office:scripts/><office:automatic-styles>` +
      '<style:style style:name="co1" style:family="table-column"><style:table-column-properties fo:break-before="auto" style:column-width="0.8299in"/></style:style>' +
      '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.2083in" fo:break-before="auto" style:use-optimal-row-height="true"/></style:style>' +
      '<style:style style:name="ta1" style:family="table" style:master-page-name="mp1"><style:table-properties table:display="true" style:writing-mode="lr-tb"/></style:style>' +
      '<number:number-style style:name="N4"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>' +
      '<number:date-style style:name="N144"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>' +
      '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N4"/><style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N144"/>' +
      '</office:automatic-styles><office:body><office:spreadsheet><table:calculation-settings table:case-sensitive="false" table:automatic-find-labels="false" table:use-regular-expressions="false" table:use-wildcards="true"><table:iteration table:maximum-difference="0.0001"/></table:calculation-settings>' +
      '<table:table table:name="Cheques" table:style-name="ta1"><office:forms form:automatic-focus="false" form:apply-design-mode="false"/><table:table-column table:style-name="co1" table:number-columns-repeated="16384" table:default-cell-style-name="Default"/>';
    const text = (value: string) => `<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>${escapeXml(value)}</text:p></table:table-cell>`;
    yield `<table:table-row table:style-name="ro1">${EXCEL_COLUMNS.map(text).join("")}<table:table-cell table:number-columns-repeated="16376"/></table:table-row>`;
    let batch = "";
    for (let i = 0; i < rows - 1; i++) {
      const amount = ((i * 7919) % 250_000) + 100 + (i % 4) * 0.25;
      const iso = isoOfSerial(45_658 + (i % 730));
      const cheque = 100_000 + i;
      batch +=
        '<table:table-row table:style-name="ro1">' +
        text(`${PAYEES[i % PAYEES.length]} ${Math.floor(i / PAYEES.length) % 997}`) +
        `<table:table-cell table:style-name="ce1" office:value-type="float" office:value="${amount}" calcext:value-type="float"><text:p>${amount.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}</text:p></table:table-cell>` +
        `<table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="${iso}" calcext:value-type="date"><text:p>${shownDate(iso)}</text:p></table:table-cell>` +
        text(`Rent for unit ${i + 1} — قسط ${(i % 12) + 1}`) +
        `<table:table-cell office:value-type="float" office:value="${cheque}" calcext:value-type="float"><text:p>${cheque}</text:p></table:table-cell>` +
        text(`INV-${String(i + 1).padStart(6, "0")}`) +
        text(PROJECTS[i % PROJECTS.length]!) +
        text(`C-2025-${String(i + 1).padStart(6, "0")}`) +
        '<table:table-cell table:number-columns-repeated="16376"/></table:table-row>';
      if (batch.length > 256 * 1024) {
        yield batch;
        batch = "";
      }
    }
    yield batch;
    yield `<table:table-row table:style-name="ro1" table:number-rows-repeated="${1_048_576 - rows}"><table:table-cell table:number-columns-repeated="16384"/></table:table-row></table:table>` +
      '<table:named-expressions/></office:spreadsheet></office:body></office:document-content>';
  };
  return writeZip([
    part("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
    part("meta.xml", `<?xml version="1.0" encoding="UTF-8"?>\n<office:document-meta ${ODS_NAMESPACES} office:version="1.3"><office:meta/></office:document-meta>`),
    part("settings.xml", `<?xml version="1.0" encoding="UTF-8"?>\n<office:document-settings ${ODS_NAMESPACES} office:version="1.3"><office:settings/></office:document-settings>`),
    { name: "content.xml", pieces },
    part("styles.xml", `<?xml version="1.0" encoding="UTF-8"?>\n<office:document-styles ${ODS_NAMESPACES} office:version="1.3"><office:styles/></office:document-styles>`),
    part(
      "META-INF/manifest.xml",
      '<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>' +
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>' +
        '<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/></manifest:manifest>',
    ),
  ]);
}
