/**
 * One sheet of a zip workbook (XLSX, XLSM, XLSB, ODS) read without letting SheetJS expand the whole
 * container: its own zip reader inflates every part at once (the other sheets, pictures and pivot
 * caches included) and its sheet reader holds a sheet's whole XML and makes an object of every
 * cell, some 30 MB of the page's memory for every MiB of sheet. Here the library gets a container
 * built part by part, each part inflated within a bound, and reads from it what only it knows: the
 * sheets' names, the styles and number formats, the date system. The chosen sheet and the shared
 * texts it names are streamed past the limits (`xlsxSheet`, `sharedStrings`) and its cells made from
 * what was kept; an OpenDocument file's content is reduced the same way before the library reads it.
 *
 * Which part is the chosen sheet is the library's own answer: it is asked first with every part
 * it might read standing empty, and the parts it reached for are the ones then made.
 */
import type { ParsingOptions, WorkBook } from "@e965/xlsx";
import { scanOdsContent } from "./odsContent";
import { MAX_CELL_CHARS, MAX_PART_BYTES, MAX_STREAMED_BYTES, ReadRefused } from "./readLimits";
import { pickSharedStrings } from "./sharedStrings";
import type { SheetFrame } from "./xlsxConvert";
import { cellNaming, placeOf, rowsWithinText, scanSheet, sharedRefs, type ScannedSheet } from "./xlsxSheet";
import { attribute } from "./xmlStream";
import { inflatePart, upTo, zipStream, type ZipPart } from "./zipSizes";

type Xlsx = typeof import("@e965/xlsx");

/** A container as the library's zip reader makes one. */
interface ZipEntry {
  name: string;
  content: Uint8Array;
}
interface ZipContainer {
  FileIndex: ZipEntry[];
  FullPaths: string[];
}

/**
 * A zip workbook read for one sheet: either the library's own workbook with the sheet in it (an
 * OpenDocument or binary workbook, any other zip), or the workbook around the sheet with the
 * sheet's kept rows beside it, to be converted by the program.
 */
export type ZipSheetRead =
  | { kind: "book"; book: WorkBook; truncated: boolean; rowsRead?: number }
  | { kind: "scanned"; book: WorkBook; sheet: ScannedSheet; keptRows: number; truncated: boolean; frame: SheetFrame };

const CONTENT_TYPES = "[content_types].xml";
const ODS_MANIFEST = "meta-inf/manifest.xml";
const ODS_CONTENT = "content.xml";
const EMPTY = new Uint8Array(0);

const SHEET_TYPE = /(?:work|chart|dialog|macro)sheet/i;
const SHEET_PATH = /(?:^|\/)(?:work|chart|dialog|macro)sheets?\//i;
const WORKBOOK_TYPE = /\.main(?:\+xml)?$/i;
const SHARED_STRINGS_TYPE = /sharedStrings/i;
const WORKBOOK_FALLBACKS = ["xl/workbook.xml", "xl/workbook.bin"];

const keyOf = (name: string) => name.replace(/\\/g, "/").replace(/^\//, "").toLowerCase();

/** Each part's content type, from `[Content_Types].xml` (overrides, then the defaults by extension). */
function contentTypes(xml: string, parts: readonly ZipPart[]): Map<string, string> {
  const overrides = new Map<string, string>();
  const defaults = new Map<string, string>();
  for (const tag of xml.match(/<(?:[\w.-]+:)?(?:Override|Default)\b[^>]*>/g) ?? []) {
    const type = attribute(tag, "ContentType") ?? "";
    const part = attribute(tag, "PartName");
    if (part !== null) overrides.set(keyOf(part), type);
    const extension = attribute(tag, "Extension");
    if (extension !== null) defaults.set(extension.toLowerCase(), type);
  }
  const types = new Map<string, string>();
  for (const part of parts) {
    const key = keyOf(part.name);
    types.set(key, overrides.get(key) ?? defaults.get(key.slice(key.lastIndexOf(".") + 1)) ?? "");
  }
  return types;
}

async function inflateWithin(bytes: Uint8Array, part: ZipPart): Promise<Uint8Array> {
  const inflated = await inflatePart(bytes, part, MAX_PART_BYTES);
  if (!inflated) throw new ReadRefused({ kind: "part", part: part.name, limit: MAX_PART_BYTES });
  return inflated;
}

/** A container of the given contents; every other part stands empty and says when it is read. */
function container(XLSX: Xlsx, parts: readonly ZipPart[], made: ReadonlyMap<string, Uint8Array>, reached?: string[]): ZipContainer {
  const zip = XLSX.CFB.utils.cfb_new() as unknown as ZipContainer;
  for (const part of parts) {
    const key = keyOf(part.name);
    const content = made.get(key);
    const entry = XLSX.CFB.utils.cfb_add(zip as never, part.name, content ?? EMPTY, { unsafe: true } as never) as unknown as ZipEntry;
    if (content === undefined && reached) {
      Object.defineProperty(entry, "content", {
        configurable: true,
        get() {
          if (!reached.includes(key)) reached.push(key);
          return EMPTY;
        },
      });
    }
  }
  return zip;
}

/** The library's reader of a container it did not open itself (exported, not in its typings). */
type ParseZip = (zip: ZipContainer, options: ParsingOptions) => WorkBook;

function parse(XLSX: Xlsx, zip: ZipContainer, options: ParsingOptions, index?: number): WorkBook {
  const parseZip = (XLSX as unknown as { parse_zip: ParseZip }).parse_zip;
  // The library writes into the options it is given.
  return parseZip(zip, index === undefined ? { ...options } : { ...options, sheets: index });
}

const encode = (text: string) => new TextEncoder().encode(text);
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

/**
 * Reads sheet `index` of a zip workbook. Throws `ReadRefused` past the limits, and whatever the
 * library throws for a file it cannot read.
 */
export async function readZipSheet(XLSX: Xlsx, bytes: Uint8Array, parts: readonly ZipPart[], index: number, options: ParsingOptions): Promise<ZipSheetRead> {
  const byKey = new Map(parts.map((part) => [keyOf(part.name), part]));
  if (byKey.has(ODS_MANIFEST) && byKey.has(ODS_CONTENT)) return readOdsSheet(XLSX, bytes, parts, byKey, index, options);
  const typesPart = byKey.get(CONTENT_TYPES);
  const made = new Map<string, Uint8Array>();
  // Anything else (a Numbers file, a zip of other things) is read whole, each part within the bound.
  if (!typesPart) {
    for (const part of parts) made.set(keyOf(part.name), await inflateWithin(bytes, part));
    return { kind: "book", book: parse(XLSX, container(XLSX, parts, made), options, index), truncated: false };
  }

  const typesBytes = await inflateWithin(bytes, typesPart);
  made.set(CONTENT_TYPES, typesBytes);
  const types = contentTypes(decode(typesBytes), parts);
  for (const [key, type] of types) {
    if (key.endsWith(".rels") || WORKBOOK_TYPE.test(type) || WORKBOOK_FALLBACKS.includes(key)) made.set(key, await inflateWithin(bytes, byKey.get(key)!));
  }

  // Asked with every other part empty, the library reaches for what this sheet needs.
  const reached: string[] = [];
  const probe = parse(XLSX, container(XLSX, parts, made, reached), options, index);
  const sheetName = probe.SheetNames[index] ?? "";
  const isSheet = (key: string) => SHEET_TYPE.test(types.get(key) ?? "") || SHEET_PATH.test(key);
  const sheetKey = reached.find(isSheet);
  const sharedKey = reached.find((key) => SHARED_STRINGS_TYPE.test(types.get(key) ?? ""));
  for (const key of reached) {
    if (key !== sheetKey && key !== sharedKey && !isSheet(key)) made.set(key, await inflateWithin(bytes, byKey.get(key)!));
  }

  const sheetPart = sheetKey ? byKey.get(sheetKey) : undefined;
  const sharedPart = sharedKey ? byKey.get(sharedKey) : undefined;
  if (!sheetPart || !sheetKey!.endsWith(".xml")) {
    // A binary sheet (XLSB) is the library's to read; it is only held within the bound.
    if (sheetPart) made.set(sheetKey!, await inflateWithin(bytes, sheetPart));
    if (sharedPart) made.set(sharedKey!, await inflateWithin(bytes, sharedPart));
    return { kind: "book", book: parse(XLSX, container(XLSX, parts, made), options, index), truncated: false };
  }

  const sheetStream = upTo(zipStream(bytes, sheetPart), MAX_STREAMED_BYTES);
  const scanned = await scanSheet(sheetStream.chunks, sheetName);
  if (sheetStream.passed() && !scanned.truncated) {
    // Read as far as a sheet is read: what was kept is the sheet, cut there.
    scanned.truncated = true;
    scanned.cutAt = scanned.lastRow + 1;
  }
  const refs = sharedRefs(scanned);
  const picked = sharedPart ? await pickShared(bytes, sharedPart, refs) : null;
  if (picked && picked.tooLong >= 0) throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: cellNaming(scanned, picked.tooLong), limit: MAX_CELL_CHARS });
  const keptRows = rowsWithinText(scanned, (fileIndex) => picked?.lengths[placeOf(refs, fileIndex)] ?? 0);
  const truncated = scanned.truncated || keptRows < scanned.rows.length;
  // The library reads the workbook around the sheet: an empty sheet in its place, no texts.
  made.set(sheetKey!, encode('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>'));
  if (sharedKey) made.delete(sharedKey);
  const book = parse(XLSX, container(XLSX, parts, made), options, index) as WorkBook & FrameParts;
  return {
    kind: "scanned",
    book,
    sheet: scanned,
    keptRows,
    truncated,
    frame: {
      texts: [...(picked?.texts ?? Array.from(refs, () => "")), ...scanned.texts],
      refs,
      styles: book.Styles?.CellXf,
      formatTable: book.SSF ?? {},
    },
  };
}

/** The shared texts named, read within the bound; a part past it before they were all found is refused. */
async function pickShared(bytes: Uint8Array, part: ZipPart, refs: Uint32Array) {
  let stream: ReturnType<typeof upTo> | null = null;
  const picked = await pickSharedStrings(() => (stream = upTo(zipStream(bytes, part), MAX_STREAMED_BYTES)).chunks, refs);
  if ((stream as ReturnType<typeof upTo> | null)?.passed()) throw new ReadRefused({ kind: "part", part: part.name, limit: MAX_STREAMED_BYTES });
  return picked;
}

/** What the library's workbook carries beyond its typings. */
interface FrameParts {
  Styles?: { CellXf?: Array<{ numFmtId?: unknown }> };
  SSF?: Record<number, string>;
}

/** An OpenDocument spreadsheet: its content reduced to the chosen table, the others left as names. */
async function readOdsSheet(
  XLSX: Xlsx,
  bytes: Uint8Array,
  parts: readonly ZipPart[],
  byKey: ReadonlyMap<string, ZipPart>,
  index: number,
  options: ParsingOptions,
): Promise<ZipSheetRead> {
  const made = new Map<string, Uint8Array>();
  for (const key of [ODS_MANIFEST, "styles.xml", "meta.xml", "mimetype"]) {
    const part = byKey.get(key);
    if (part) made.set(key, await inflateWithin(bytes, part));
  }
  const contentPart = byKey.get(ODS_CONTENT)!;
  const stream = upTo(zipStream(bytes, contentPart), MAX_STREAMED_BYTES);
  const content = await scanOdsContent(stream.chunks, index);
  if (stream.passed()) throw new ReadRefused({ kind: "part", part: contentPart.name, limit: MAX_STREAMED_BYTES });
  made.set(ODS_CONTENT, encode(content.xml));
  const book = parse(XLSX, container(XLSX, parts, made), options);
  return { kind: "book", book, truncated: content.truncated, ...(content.cutAt === null ? {} : { rowsRead: content.cutAt }) };
}
