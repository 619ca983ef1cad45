/**
 * The shared texts a sheet names, picked from the workbook's shared-strings part as it inflates.
 * The part holds the texts of every sheet (a ledger beside the cheques may hold millions); only the
 * ones the kept rows name are gathered, and the reading stops after the last of them. A named text
 * longer than a cell can be is refused before it is held.
 */
import { MAX_CELL_CHARS, MAX_STREAMED_BYTES, ReadRefused } from "./readLimits";
import { readXml } from "./xmlReader";
import { ELEMENT_CHARS, excelText } from "./xlsxSheet";
import type { ZipEntry } from "./zipDirectory";
import { entryChunks } from "./zipEntry";

/**
 * The texts at the indexes `named` holds (each with the first cell naming it, for a refusal),
 * trimmed; a text the part does not have reads as empty.
 */
export function pickSharedStrings(bytes: Uint8Array, entry: ZipEntry, named: ReadonlyMap<number, string>, sheetName: string): Map<number, string> {
  const texts = new Map<number, string>();
  if (named.size === 0) return texts;
  let last = -1;
  for (const key of named.keys()) if (key > last) last = key;
  let index = -1;
  let depth = 0;
  let wanted = false;
  let text = "";
  let inText = 0;
  let phonetic = 0;
  const refuse = (): never => {
    throw new ReadRefused({ kind: "cell", sheet: sheetName, cell: named.get(index) ?? "", limit: MAX_CELL_CHARS });
  };
  const ended = readXml(
    entryChunks(bytes, entry),
    {
      open(name) {
        depth++;
        // Items are the root's children, "si" (or the older "sstItem").
        if (depth === 2 && (name === "si" || name === "sstItem")) {
          index++;
          if (index > last) return "stop";
          wanted = named.has(index);
          text = "";
          return wanted ? "text" : undefined;
        }
        if (!wanted) return;
        if (name === "t") inText++;
        else if (name === "rPh") phonetic++;
      },
      close(name) {
        depth--;
        if (depth === 1 && wanted) {
          wanted = false;
          const kept = excelText(text);
          if (kept.length > MAX_CELL_CHARS) refuse();
          texts.set(index, kept);
          return;
        }
        if (name === "t") inText = Math.max(0, inText - 1);
        else if (name === "rPh") phonetic = Math.max(0, phonetic - 1);
      },
      text(piece) {
        if (inText > 0 && phonetic === 0) text += piece;
      },
      tooLong: refuse,
    },
    { part: entry.name, textLimit: ELEMENT_CHARS, byteLimit: MAX_STREAMED_BYTES },
  );
  if (ended === "passed") throw new ReadRefused({ kind: "part", part: entry.name, limit: MAX_STREAMED_BYTES });
  return texts;
}
