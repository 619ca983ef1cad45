/**
 * An XML part read as it is inflated, through a streaming parser (saxes): the reader of a sheet is
 * handed elements as they open and close, and the text of only the elements it asks for. Text it
 * does not ask for is never gathered, so whitespace or a long text nobody reads costs its parsing
 * alone; text it asks for is bounded, so a cell of 400 MB is refused before it is held. A part that
 * is not well-formed XML refuses the file (`EntryDamaged`, "xml").
 */
import { SaxesParser } from "saxes";
import { decodedPieces, type PartEnd, type PartPiece } from "./partText";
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

/**
 * What a reading split between two threads asks of its reader (see `SplitPlan`). The head reader's
 * parser checks that each marked row start is a row's start tag where it stands (not text in a
 * comment, say), and that where the split is it stands as it did at the first row: then the tail
 * reader's parse, which went from the document's opening straight on to the split, is the parse of
 * the rest.
 */
export interface SplitHooks {
  /** The reader's state as far as a parse from this point on depends on it, as a key. */
  context(): string;
  /** (head) At a split found sound: whether the tail reader's reading was taken over (the reading ends here). */
  atSplit(): Promise<boolean>;
  /** (tail) The text from the split on follows. */
  splice(): void;
  /** (tail) No split was found. */
  unsplit(): void;
}

const STOP = Symbol("stop");
class Malformed extends Error {}

const BLANK = /^[ \t\r\n]*$/;

/** A tag as the parser hands it over. */
interface Tag {
  name: string;
  attributes: unknown;
  isSelfClosing: boolean;
}

interface XmlFeeder {
  /** Parses the next step of the text; answers how the part ended once it did (null before). */
  feed(step: IteratorResult<string, PartEnd>): PartEnd | null;
  /**
   * Parses a marked row start tag with its events held back: answers the parser's and the reader's
   * state before it, as a key, when it is one row's start tag and nothing else (null when not).
   */
  probe(text: string, context: () => string): string | null;
  /** Hands the held events on, as the parse goes on. */
  release(): void;
}

/**
 * A parser fed the part's text a step at a time, calling the handler. Throws `STOP` when the
 * handler stops it, and `Malformed`.
 */
function xmlFeeder(handler: XmlHandler, options: XmlReadOptions): XmlFeeder {
  const parser = new SaxesParser({ position: false });
  let depth = 0;
  let textDepth = -1;
  let textFrom = 0;
  let written = 0;
  // The open elements' names, for a split's check alone.
  const open: string[] = [];
  let held: { tag: Tag; opens: boolean }[] | null = null;
  const onText = (text: string) => handler.text?.(text);
  const opened = (tag: Tag) => {
    depth++;
    open.push(tag.name);
    const asked = handler.open(localName(tag.name), tag.attributes as XmlAttributes, tag.isSelfClosing);
    if (asked === "stop") throw STOP;
    if (asked === "text" && textDepth < 0 && !tag.isSelfClosing) {
      textDepth = depth;
      textFrom = parser.position;
      parser.on("text", onText);
      parser.on("cdata", onText);
    }
  };
  const closed = (tag: Tag) => {
    if (depth === textDepth) {
      textDepth = -1;
      parser.off("text");
      parser.off("cdata");
    }
    depth--;
    open.pop();
    if (handler.close(localName(tag.name)) === "stop") throw STOP;
  };
  parser.on("error", (error) => {
    throw new Malformed(error.message);
  });
  parser.on("opentag", (tag) => (held ? held.push({ tag, opens: true }) : opened(tag)));
  parser.on("closetag", (tag) => (held ? held.push({ tag, opens: false }) : closed(tag)));
  const write = (text: string) => {
    parser.write(text);
    written += text.length;
    if (textDepth >= 0 && written - textFrom > options.textLimit) {
      handler.tooLong?.();
      throw new Malformed("an element's text is longer than any cell");
    }
  };
  return {
    feed(step) {
      if (step.done) {
        if (step.value === "ended") parser.close();
        return step.value;
      }
      // A piece of white space alone, where no text is asked for, goes to the parser as one space:
      // a part padded with a gigabyte of it costs its inflating, not its parsing.
      write(textDepth < 0 && BLANK.test(step.value) ? " " : step.value);
      return null;
    },
    probe(text, context) {
      const key = `${open.join(" ")}|${textDepth}|${context()}`;
      held = [];
      write(text);
      const [only, ...more] = held;
      return only?.opens && !only.tag.isSelfClosing && localName(only.tag.name) === "table-row" && more.length === 0 ? key : null;
    },
    release() {
      const events = held ?? [];
      held = null;
      for (const { tag, opens } of events) (opens ? opened : closed)(tag);
    },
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
    const feeder = xmlFeeder(handler, options);
    const pieces = decodedPieces(chunks, options.byteLimit);
    for (;;) {
      const end = feeder.feed(pieces.next());
      if (end) return end;
    }
  } catch (error) {
    return settled(error, options);
  }
}

/**
 * `readXml` over text already decoded, as it comes from another thread; the source bounds the
 * part's bytes and says when they passed the bound. A split reading's marks among the pieces go to
 * `split`; a head reading whose rest the tail reader took over ends at its split ("ended").
 */
export async function readXmlText(
  pieces: AsyncIterator<PartPiece, PartEnd>,
  handler: XmlHandler,
  options: XmlReadOptions,
  split?: SplitHooks,
): Promise<"ended" | "stopped" | "passed"> {
  try {
    const feeder = xmlFeeder(handler, options);
    let first: string | null = null;
    for (;;) {
      const step = await pieces.next();
      if (step.done || typeof step.value === "string") {
        const end = feeder.feed(step as IteratorResult<string, PartEnd>);
        if (end) return end;
        continue;
      }
      const mark = step.value;
      if (!split) throw new Error("a split reading's text came to a reader of the whole");
      if (mark.mark === "splice") split.splice();
      else if (mark.mark === "unsplit") split.unsplit();
      else {
        const key = feeder.probe(mark.text, split.context);
        if (mark.at === "first") first = key;
        else if (key !== null && key === first && (await split.atSplit())) return "ended";
        feeder.release();
      }
    }
  } catch (error) {
    return settled(error, options);
  } finally {
    // A reading the handler stopped or refused, or one taken over at its split, tells the source it
    // is no longer wanted.
    await pieces.return?.("ended");
  }
}
