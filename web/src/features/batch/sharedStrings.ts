/**
 * The shared texts a sheet names, picked from the workbook's shared-strings part as it is inflated.
 * The part holds the texts of every sheet (a ledger beside the cheques may hold millions); only the
 * ones the kept rows name are read, each once, however many cells name it. A named text longer than
 * a cell can be is never held: it is passed over and marked.
 */
import { MAX_CELL_CHARS } from "./readLimits";
import { ELEMENT_CHARS, TAG_CHARS } from "./xlsxSheet";
import { richText } from "./xmlText";
import { scanXml } from "./xmlStream";

export interface PickedStrings {
  /** Each picked text, in the order of `refs`; empty for one the part does not have. */
  texts: string[];
  /** Each picked text's characters. */
  lengths: Int32Array;
  /**
   * A named text longer than a cell can be, by its file index: the picking stopped there (the
   * cells naming it refuse the file); -1 when there was none.
   */
  tooLong: number;
}

/**
 * Receives each shared text in the part's order: whether it is read, passed over or the picking
 * stops; the content of one read; the index of one read that grew past what a text can be.
 */
type ItemVisit = { item(index: number): "read" | "pass" | "stop"; content(index: number, xml: string): void; tooLong(index: number): void };

/** Picks the texts at `refs` (file indexes, ascending, each once). */
export async function pickSharedStrings(chunks: () => AsyncIterable<Uint8Array>, refs: Uint32Array): Promise<PickedStrings> {
  const picked: PickedStrings = { texts: new Array<string>(refs.length).fill(""), lengths: new Int32Array(refs.length), tooLong: -1 };
  if (refs.length === 0) return picked;
  let wanted = 0;
  const visit: ItemVisit = {
    item(index) {
      if (picked.tooLong >= 0) return "stop";
      while (wanted < refs.length && refs[wanted]! < index) wanted++;
      if (wanted >= refs.length) return "stop";
      return refs[wanted] === index ? "read" : "pass";
    },
    content(index, xml) {
      const text = richText(xml);
      if (text.length > MAX_CELL_CHARS) picked.tooLong = index;
      else {
        picked.texts[wanted] = text;
        picked.lengths[wanted] = text.length;
      }
    },
    tooLong(index) {
      picked.tooLong = index;
    },
  };
  if (!(await itemsByPosition(chunks(), visit))) await itemsByTags(chunks(), visit);
  return picked;
}

// The part's root, and the prefix it is written with.
const ROOT = /<([\w.-]+:)?sst\b/;
const OPEN = "<si>";
const LT = 60;
const CLOSE = "</si>";

/**
 * The items of a part written as Excel writes it (`<sst>` of `<si>` without a prefix), found by
 * position. False, having read nothing, for a part written otherwise.
 */
async function itemsByPosition(chunks: AsyncIterable<Uint8Array>, visit: ItemVisit): Promise<boolean> {
  let decoder = new TextDecoder();
  let carry = "";
  let checked = false;
  let index = -1;
  // Inside an item: its content so far, or null when it is passed over.
  let inside: string | null | undefined;
  for await (const chunk of chunks) {
    // A chunk without a "<" inside a text passed over is never decoded (a text of 400 MB is).
    if (checked && inside === null && !carry.includes("<") && chunk.indexOf(LT) < 0) {
      decoder = new TextDecoder();
      continue;
    }
    let text = carry + decoder.decode(chunk, { stream: true });
    if (!checked) {
      const root = ROOT.exec(text);
      if (!root && text.length < TAG_CHARS) {
        carry = text;
        continue;
      }
      if (!root || root[1] !== undefined || text.includes("<sstItem")) return false;
      checked = true;
    }
    let pos = 0;
    for (;;) {
      if (inside !== undefined) {
        const end = text.indexOf(CLOSE, pos);
        if (end < 0) {
          const keep = Math.max(pos, text.length - (CLOSE.length - 1));
          if (inside !== null) {
            inside += text.slice(pos, keep);
            if (inside.length > ELEMENT_CHARS) {
              visit.tooLong(index);
              return true;
            }
          }
          text = text.slice(keep);
          pos = 0;
          break;
        }
        if (inside !== null) visit.content(index, inside + text.slice(pos, end));
        inside = undefined;
        pos = end + CLOSE.length;
        continue;
      }
      const open = text.indexOf(OPEN, pos);
      if (open < 0) {
        // Keep what could be the start of an item cut by the chunk's end.
        const lt = text.lastIndexOf("<");
        text = lt >= pos && text.length - lt < OPEN.length ? text.slice(lt) : "";
        pos = 0;
        break;
      }
      index++;
      const next = visit.item(index);
      if (next === "stop") return true;
      inside = next === "read" ? "" : null;
      pos = open + OPEN.length;
    }
    carry = text;
  }
  return checked;
}

/** The same by the general XML reader: items with a prefix, attributes, or the older name. */
async function itemsByTags(chunks: AsyncIterable<Uint8Array>, visit: ItemVisit): Promise<void> {
  let index = -1;
  await scanXml(
    chunks,
    {
      tag(tag) {
        // The library counts a text by its close tag: a self-closed one is none.
        if (tag.kind !== "open" || (tag.name !== "si" && tag.name !== "sstItem")) return;
        index++;
        const next = visit.item(index);
        return next === "stop" ? "stop" : next === "read" ? "capture" : "skip";
      },
      element(_tag, content) {
        visit.content(index, content);
      },
      tooLong() {
        visit.tooLong(index);
        return "stop";
      },
    },
    { element: ELEMENT_CHARS, tag: TAG_CHARS },
  );
}
