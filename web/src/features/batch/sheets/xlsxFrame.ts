/**
 * What an Excel workbook says around its sheets, read from its small parts: where each sheet and
 * the shared texts are, the sheets' names, the date system, and each cell style's number format.
 * Each part is read whole within a bound and checked to its end.
 */
import { MAX_PART_BYTES, ReadRefused } from "./readLimits";
import { attribute, readXml } from "./xmlReader";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

export interface XlsxSheetEntry {
  name: string;
  /** The sheet's part; null for a sheet whose part is missing. */
  part: ZipEntry | null;
}

export interface XlsxFrame {
  sheets: XlsxSheetEntry[];
  sharedStrings: ZipEntry | null;
  date1904: boolean;
  /** Each cell style's number format id, by style index. */
  styleFormats: number[];
  /** The workbook's own number formats by id. */
  formats: Map<number, string>;
  /** The workbook part is binary (XLSB): the library reads it. */
  binary: boolean;
}

const keyOf = (name: string) => name.replace(/\\/g, "/").replace(/^\//, "").toLowerCase();

/** A relationship's target as a part name, from the folder of the part that names it. */
function resolve(from: string, target: string): string {
  if (/^[a-z][a-z0-9+.-]*:/i.test(target)) return "";
  const parts = target.startsWith("/") ? [] : from.split("/").slice(0, -1);
  for (const piece of target.replace(/\\/g, "/").split("/")) {
    if (piece === "" || piece === ".") continue;
    if (piece === "..") parts.pop();
    else parts.push(piece);
  }
  return parts.join("/");
}

function relsOf(part: string): string {
  const slash = part.lastIndexOf("/");
  return `${part.slice(0, slash + 1)}_rels/${part.slice(slash + 1)}.rels`;
}

interface Relationship {
  id: string;
  type: string;
  target: string;
}

export class XlsxParts {
  private readonly byKey: Map<string, ZipEntry>;
  constructor(
    private readonly bytes: Uint8Array,
    entries: readonly ZipEntry[],
  ) {
    this.byKey = new Map(entries.map((entry) => [keyOf(entry.name), entry]));
  }

  get(name: string): ZipEntry | null {
    return this.byKey.get(keyOf(name)) ?? null;
  }

  /** Reads a small part through `open`, whole and checked; a missing part reads as nothing. */
  read(name: string, open: (name: string, attributes: Readonly<Record<string, string>>) => void): void {
    const entry = this.get(name);
    if (!entry) return;
    if (entry.size > MAX_PART_BYTES) throw new ReadRefused({ kind: "part", part: entry.name, limit: MAX_PART_BYTES });
    readXml(entryChunks(this.bytes, entry), { open: (tag, attributes) => void open(tag, attributes), close: () => undefined }, { part: entry.name, textLimit: 0 });
  }

  relationships(part: string): Relationship[] {
    const found: Relationship[] = [];
    this.read(relsOf(part), (tag, attributes) => {
      if (tag !== "Relationship") return;
      const target = attribute(attributes, "Target");
      if (target === null || attribute(attributes, "TargetMode") === "External") return;
      found.push({ id: attribute(attributes, "Id") ?? "", type: attribute(attributes, "Type") ?? "", target: resolve(part, target) });
    });
    return found;
  }
}

const ofType = (type: string, name: string) => type.toLowerCase().endsWith(`/${name.toLowerCase()}`);

/** The workbook part: named by the package's relationships, else its content type, else where Excel puts it. */
function workbookPart(parts: XlsxParts): string | null {
  const office = parts.relationships("").find((rel) => ofType(rel.type, "officeDocument"));
  if (office && parts.get(office.target)) return office.target;
  let byType: string | null = null;
  parts.read("[Content_Types].xml", (tag, attributes) => {
    const type = attribute(attributes, "ContentType") ?? "";
    const name = attribute(attributes, "PartName");
    if (tag === "Override" && name && !byType && /sheet\.main(?:\+xml)?$|\.main$/i.test(type)) byType = keyOf(name);
  });
  if (byType && parts.get(byType)) return byType;
  for (const fallback of ["xl/workbook.xml", "xl/workbook.bin"]) if (parts.get(fallback)) return fallback;
  return null;
}

/** Reads the frame of an Excel workbook; null when the container holds no workbook part. */
export function readXlsxFrame(parts: XlsxParts): XlsxFrame | null {
  const book = workbookPart(parts);
  if (!book) return null;
  const frame: XlsxFrame = { sheets: [], sharedStrings: null, date1904: false, styleFormats: [], formats: new Map(), binary: book.toLowerCase().endsWith(".bin") };
  if (frame.binary) return frame;
  const rels = parts.relationships(book);
  const byId = new Map(rels.map((rel) => [rel.id, rel]));
  parts.read(book, (tag, attributes) => {
    if (tag === "workbookPr") {
      const flag = attribute(attributes, "date1904");
      frame.date1904 = flag === "1" || flag === "true";
    } else if (tag === "sheet") {
      // The relationship's id is the one attribute named "id" in the relationships' namespace.
      const rel = byId.get(attribute(attributes, "id") ?? "");
      frame.sheets.push({ name: attribute(attributes, "name") ?? "", part: rel ? parts.get(rel.target) : null });
    }
  });
  const shared = rels.find((rel) => ofType(rel.type, "sharedStrings"));
  frame.sharedStrings = shared ? parts.get(shared.target) : null;
  const styles = rels.find((rel) => ofType(rel.type, "styles"));
  let inCellXfs = false;
  if (styles) {
    parts.read(styles.target, (tag, attributes) => {
      if (tag === "numFmt") {
        const id = Number(attribute(attributes, "numFmtId"));
        const code = attribute(attributes, "formatCode");
        if (Number.isInteger(id) && code !== null) frame.formats.set(id, code);
      } else if (tag === "cellXfs") inCellXfs = true;
      else if (tag === "cellStyleXfs" || tag === "dxfs") inCellXfs = false;
      else if (tag === "xf" && inCellXfs) frame.styleFormats.push(Number(attribute(attributes, "numFmtId") ?? 0) || 0);
    });
  }
  return frame;
}
