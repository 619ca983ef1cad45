/**
 * An XML part read as it is inflated, through a streaming parser (saxes): the reader of a sheet is
 * handed elements as they open and close, and the text of only the elements it asks for. Text it
 * does not ask for is never gathered, so whitespace or a long text nobody reads costs its parsing
 * alone; text it asks for is bounded, so a cell of 400 MB is refused before it is held. A part that
 * is not well-formed XML refuses the file (`EntryDamaged`, "xml").
 */
import { SaxesParser } from "saxes";
import { decodedPieces, type PartEnd } from "./partText";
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

/**
 * A parser fed the part's text a step at a time, calling the handler; answers how the part ended
 * once it did (null before). Throws `STOP` when the handler stops it, and `Malformed`.
 */
function xmlFeeder(handler: XmlHandler, options: XmlReadOptions): (step: IteratorResult<string, PartEnd>) => PartEnd | null {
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
  return (step) => {
    if (step.done) {
      if (step.value === "ended") parser.close();
      return step.value;
    }
    // A piece of white space alone, where no text is asked for, goes to the parser as one space:
    // a part padded with a gigabyte of it costs its inflating, not its parsing.
    const fed = textDepth < 0 && BLANK.test(step.value) ? " " : step.value;
    parser.write(fed);
    written += fed.length;
    if (textDepth >= 0 && written - textFrom > options.textLimit) {
      handler.tooLong?.();
      throw new Malformed("an element's text is longer than any cell");
    }
    return null;
  };
}

/** What a reading that threw comes to: stopped by its handler, a part not well-formed, or the handler's own error. */
function settled(error: unknown, options: XmlReadOptions): "stopped" {
  if (error === STOP) return "stopped";
  if (error instanceof Malformed) throw new EntryDamaged(options.part, "xml", error.message);
  throw error;
}

/**
 * Reads the XML the chunks hold, calling `handler`; answers whether the handler stopped it before
 * the end. Throws `EntryDamaged` for XML that is not well-formed, and whatever the handler throws.
 */
export function readXml(chunks: Iterable<Uint8Array>, handler: XmlHandler, options: XmlReadOptions): "ended" | "stopped" | "passed" {
  try {
    const feed = xmlFeeder(handler, options);
    const pieces = decodedPieces(chunks, options.byteLimit);
    for (;;) {
      const end = feed(pieces.next());
      if (end) return end;
    }
  } catch (error) {
    return settled(error, options);
  }
}

/**
 * `readXml` over text already decoded, as it comes from another thread; the source bounds the
 * part's bytes and says when they passed the bound.
 */
export async function readXmlText(pieces: AsyncIterator<string, PartEnd>, handler: XmlHandler, options: XmlReadOptions): Promise<"ended" | "stopped" | "passed"> {
  try {
    const feed = xmlFeeder(handler, options);
    for (;;) {
      const end = feed(await pieces.next());
      if (end) return end;
    }
  } catch (error) {
    return settled(error, options);
  } finally {
    // A reading the handler stopped or refused tells the source it is no longer wanted.
    await pieces.return?.("ended");
  }
}
