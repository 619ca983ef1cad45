/**
 * Reads the tags of an XML part as it is inflated, chunk by chunk, so that what a spreadsheet keeps
 * is known before a reader that holds the whole part in memory is handed anything. Text between
 * tags is passed over unless the visitor asks for a whole element; whatever the part holds beyond
 * that (whitespace, elements passed over) costs no more memory than a chunk.
 */

export interface XmlTag {
  /** The name without its namespace prefix. */
  name: string;
  /** The prefix with its colon, or the empty text. */
  prefix: string;
  kind: "open" | "close" | "empty";
  /** The tag as written, attributes included. */
  text: string;
}

/**
 * What the scan does after an open tag: "capture" hands the element's content to `element` once it
 * is complete, "skip" passes over it unseen, "stop" ends the scan; nothing goes on with the next tag.
 */
export type XmlVisit = "capture" | "skip" | "stop" | void;

export interface XmlVisitor {
  tag(tag: XmlTag): XmlVisit;
  /** A captured element's content, between its open and close tags. */
  element?(tag: XmlTag, content: string): "stop" | void;
  /**
   * A captured element grew past the limit: the rest of it is passed over unseen. Without this, the
   * scan throws `XmlElementTooLong`.
   */
  tooLong?(tag: XmlTag): "stop" | void;
  /** Text between tags, in pieces as the chunks cut it (only asked for by a visitor that copies). */
  between?(text: string): void;
}

export interface XmlScanLimits {
  /** The most characters a captured element may hold. */
  element: number;
  /** The most characters one tag may take. */
  tag: number;
}

/** A captured element longer than the limit: what it was is the visitor's to say. */
export class XmlElementTooLong extends Error {
  override readonly name = "XmlElementTooLong";
  constructor(readonly tag: XmlTag) {
    super(`the element ${tag.name} is longer than a reader keeps`);
  }
}

/** The part is not XML a reader can follow (a tag that never ends). */
export class XmlDamaged extends Error {
  override readonly name = "XmlDamaged";
}

// A tag from its "<": an optional slash, a prefix, the name, attributes (quoted values may hold ">").
const TAG = /<(\/?)((?:[A-Za-z_][\w.-]*:)?)([A-Za-z_][\w.-]*)((?:[^>"'/]|\/(?!>)|"[^"]*"|'[^']*')*)(\/?)>/y;

type Mode = { kind: "tags" } | { kind: "inside"; tag: XmlTag; close: string; capture: boolean; content: string };

const LT = 60;

/** Runs `visitor` over the tags of the text the chunks decode to (UTF-8). */
export async function scanXml(chunks: AsyncIterable<Uint8Array>, visitor: XmlVisitor, limits: XmlScanLimits): Promise<void> {
  let decoder = new TextDecoder();
  let carry = "";
  let mode: Mode = { kind: "tags" };
  const iterator = chunks[Symbol.asyncIterator]();
  try {
    for (;;) {
      const next = await iterator.next();
      const ended = next.done === true;
      // A chunk without a "<" where nothing is kept (text between tags, an element passed over)
      // is never decoded: a part padded with a gigabyte of whitespace costs its inflating alone.
      if (!ended && passedOver(next.value)) {
        decoder = new TextDecoder();
        continue;
      }
      const text = carry + (ended ? decoder.decode() : decoder.decode(next.value, { stream: true }));
      const result = scanText(text, ended);
      if (result === "stop" || ended) return;
      carry = result;
    }
  } finally {
    await iterator.return?.();
  }

  /** Whether a chunk holds nothing the scan keeps: no "<" in it, and none waiting before it. */
  function passedOver(chunk: Uint8Array): boolean {
    if (visitor.between && mode.kind === "tags") return false;
    if (mode.kind === "inside" && mode.capture) return false;
    return !carry.includes("<") && chunk.indexOf(LT) < 0;
  }

  /** Scans as far as the text allows; answers what waits for the next chunk, or "stop". */
  function scanText(text: string, ended: boolean): string | "stop" {
    let pos = 0;
    for (;;) {
      if (mode.kind === "inside") {
        const at = text.indexOf(mode.close, pos);
        if (at < 0) {
          // The close tag may be cut by the chunk's end: its first characters wait.
          const keep = Math.max(pos, text.length - (mode.close.length - 1));
          if (mode.capture) {
            mode.content += text.slice(pos, keep);
            if (mode.content.length > limits.element && tooLong(mode) === "stop") return "stop";
          }
          return text.slice(keep);
        }
        const inside = mode;
        const from = pos;
        mode = { kind: "tags" };
        pos = at + inside.close.length;
        if (inside.capture) {
          const content = inside.content + text.slice(from, at);
          if (content.length > limits.element) {
            if (tooLong(inside) === "stop") return "stop";
          } else if (visitor.element?.(inside.tag, content) === "stop") return "stop";
        }
        continue;
      }
      const lt = text.indexOf("<", pos);
      if (visitor.between && (lt < 0 ? text.length : lt) > pos) visitor.between(text.slice(pos, lt < 0 ? text.length : lt));
      // Text between tags is the visitor's or nobody's: only a tag cut by the chunk's end waits.
      if (lt < 0) return "";
      const second = text.charCodeAt(lt + 1);
      if (second === 0x3f /* ? */ || second === 0x21 /* ! */) {
        const end = markupEnd(text, lt);
        if (end < 0) return waitFrom(text, lt, ended);
        pos = end;
        continue;
      }
      TAG.lastIndex = lt;
      const match = TAG.exec(text);
      if (!match) {
        if (text.indexOf(">", lt) < 0 || text.length - lt < limits.tag) return waitFrom(text, lt, ended);
        throw new XmlDamaged("a tag that never ends");
      }
      pos = TAG.lastIndex;
      const tag: XmlTag = {
        name: match[3]!,
        prefix: match[2]!,
        kind: match[1] === "/" ? "close" : match[5] === "/" ? "empty" : "open",
        text: match[0],
      };
      const visit = visitor.tag(tag);
      if (visit === "stop") return "stop";
      if (tag.kind === "open" && (visit === "capture" || visit === "skip")) {
        mode = { kind: "inside", tag, close: `</${tag.prefix}${tag.name}>`, capture: visit === "capture", content: "" };
      }
    }
  }

  /** Ends the capture of an element past the limit: the rest of it is passed over. */
  function tooLong(inside: Extract<Mode, { kind: "inside" }>): "stop" | void {
    if (!visitor.tooLong) throw new XmlElementTooLong(inside.tag);
    inside.capture = false;
    inside.content = "";
    return visitor.tooLong(inside.tag);
  }

  function waitFrom(text: string, at: number, ended: boolean): string {
    if (ended) return "";
    if (text.length - at > limits.tag) throw new XmlDamaged("a tag that never ends");
    return text.slice(at);
  }
}

/** Where a declaration, comment, CDATA section or doctype ends; -1 while it goes on. */
function markupEnd(text: string, at: number): number {
  const close = text.startsWith("<!--", at) ? "-->" : text.startsWith("<![CDATA[", at) ? "]]>" : text.startsWith("<?", at) ? "?>" : ">";
  const end = text.indexOf(close, at + 2);
  return end < 0 ? -1 : end + close.length;
}

const ATTRIBUTE_CACHE = new Map<string, RegExp>();

/** An attribute's value as written (entities left as they are), any namespace prefix; null when absent. */
export function attribute(tagText: string, name: string): string | null {
  let pattern = ATTRIBUTE_CACHE.get(name);
  if (!pattern) {
    pattern = new RegExp(`\\s(?:[\\w.-]+:)?${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`);
    ATTRIBUTE_CACHE.set(name, pattern);
  }
  const match = pattern.exec(tagText);
  return match ? (match[1] ?? match[2] ?? "") : null;
}

const ENTITY = /&(?:#\d+|#x[\da-fA-F]+|[A-Za-z]\w*);/g;

/** How many characters XML text stands for once its entities are read (each one character). */
export function xmlTextLength(text: string): number {
  if (!text.includes("&")) return text.length;
  let length = text.length;
  for (const match of text.matchAll(ENTITY)) length -= match[0].length - 1;
  return length;
}
