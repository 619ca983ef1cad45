/**
 * An XML part read as it is inflated, through a streaming parser (saxes): the reader of a sheet is
 * handed elements as they open and close, and the text of only the elements it asks for. Text it
 * does not ask for is never gathered, so whitespace or a long text nobody reads costs its parsing
 * alone; text it asks for is bounded, so a cell of 400 MB is refused before it is held. A part that
 * is not well-formed XML refuses the file (`EntryDamaged`, "xml").
 */
import { SaxesParser } from "saxes";
import { EntryDamaged } from "./zipEntry";

export type XmlAttributes = Readonly<Record<string, string>>;

export interface XmlHandler {
  /**
   * An element opens (`name` without its namespace prefix). "text" hands the text inside it
   * (its children's included) to `text` until it closes; "stop" ends the reading.
   */
  open(name: string, attributes: XmlAttributes, selfClosing: boolean): "text" | "stop" | void;
  close(name: string): "stop" | void;
  text?(text: string): void;
  /** The element whose text was asked for holds more than `textLimit` characters; throws. */
  tooLong?(): void;
}

export interface XmlReadOptions {
  /** The part's name, for a refusal. */
  part: string;
  /** The most characters of text asked for in one element. */
  textLimit: number;
  /** The most bytes read of the part: past them the reading ends where it is ("passed"). */
  byteLimit?: number;
}

/** The name without its namespace prefix. */
export const localName = (name: string): string => {
  const colon = name.indexOf(":");
  return colon < 0 ? name : name.slice(colon + 1);
};

/** An attribute by its name without prefix (any prefix, or none); null when absent. */
export function attribute(attributes: XmlAttributes, name: string): string | null {
  const plain = attributes[name];
  if (plain !== undefined) return plain;
  const suffix = `:${name}`;
  for (const key in attributes) if (key.endsWith(suffix)) return attributes[key]!;
  return null;
}

const STOP = Symbol("stop");
class Malformed extends Error {}

const BLANK = /^[ \t\r\n]*$/;

/** Bytes decoded and handed to the parser at a time: the bound on asked-for text is checked between them. */
const PIECE = 64 * 1024;

/** The text decoder for a part, by its first bytes and its declaration: UTF-8, UTF-16, or as declared. */
function decoderFor(head: Uint8Array): TextDecoder {
  if (head[0] === 0xff && head[1] === 0xfe) return new TextDecoder("utf-16le");
  if (head[0] === 0xfe && head[1] === 0xff) return new TextDecoder("utf-16be");
  if (head[0] === 0x3c && head[1] === 0x00) return new TextDecoder("utf-16le");
  if (head[0] === 0x00 && head[1] === 0x3c) return new TextDecoder("utf-16be");
  const declared = /^(?:\uFEFF)?<\?xml[^>]*?\sencoding\s*=\s*["']([A-Za-z0-9._-]+)["']/.exec(new TextDecoder("latin1").decode(head.subarray(0, 256)));
  const label = declared?.[1]?.toLowerCase();
  if (label && label !== "utf-8" && label !== "utf8") {
    try {
      return new TextDecoder(label);
    } catch {
      // An encoding the platform does not know: read as UTF-8, as most such files are.
    }
  }
  return new TextDecoder("utf-8");
}

/**
 * Reads the XML the chunks hold, calling `handler`; answers whether the handler stopped it before
 * the end. Throws `EntryDamaged` for XML that is not well-formed, and whatever the handler throws.
 */
export function readXml(chunks: Iterable<Uint8Array>, handler: XmlHandler, options: XmlReadOptions): "ended" | "stopped" | "passed" {
  const parser = new SaxesParser({ position: false });
  let depth = 0;
  let textDepth = -1;
  let textFrom = 0;
  let written = 0;
  const onText = (text: string) => handler.text?.(text);
  parser.on("error", (error) => {
    throw new Malformed(error.message);
  });
  parser.on("opentag", (tag) => {
    depth++;
    const asked = handler.open(localName(tag.name), tag.attributes as XmlAttributes, tag.isSelfClosing);
    if (asked === "stop") throw STOP;
    if (asked === "text" && textDepth < 0 && !tag.isSelfClosing) {
      textDepth = depth;
      textFrom = parser.position;
      parser.on("text", onText);
      parser.on("cdata", onText);
    }
  });
  parser.on("closetag", (tag) => {
    if (depth === textDepth) {
      textDepth = -1;
      parser.off("text");
      parser.off("cdata");
    }
    depth--;
    if (handler.close(localName(tag.name)) === "stop") throw STOP;
  });
  let decoder: TextDecoder | null = null;
  let bytes = 0;
  const byteLimit = options.byteLimit ?? Number.POSITIVE_INFINITY;
  try {
    for (const chunk of chunks) {
      bytes += chunk.length;
      if (bytes > byteLimit) return "passed";
      decoder ??= decoderFor(chunk);
      // Decoded a piece at a time: an inflated chunk of hundreds of kilobytes is never one string that
      // every text cut from it keeps alive until the last of them goes.
      for (let from = 0; from < chunk.length; from += PIECE) {
        const piece = decoder.decode(chunk.subarray(from, from + PIECE), { stream: true });
        // Bytes of one character split across chunks decode to nothing until its last byte comes.
        if (piece === "") continue;
        // A piece of white space alone, where no text is asked for, goes to the parser as one space:
        // a part padded with a gigabyte of it costs its inflating, not its parsing.
        const fed = textDepth < 0 && BLANK.test(piece) ? " " : piece;
        parser.write(fed);
        written += fed.length;
        if (textDepth >= 0 && written - textFrom > options.textLimit) {
          handler.tooLong?.();
          throw new Malformed("an element's text is longer than any cell");
        }
      }
    }
    if (decoder) parser.write(decoder.decode());
    parser.close();
    return "ended";
  } catch (error) {
    if (error === STOP) return "stopped";
    if (error instanceof Malformed) throw new EntryDamaged(options.part, "xml", error.message);
    throw error;
  }
}
