// A part's text read on a thread of its own, with the thread played in this one through the same
// serving code and messages cloned as a real thread clones them: the text, the damage and the
// bound come out as reading it here gives them; the thread runs no more than a few batches ahead;
// a thread that cannot start leaves the reading to this one.
import { beforeAll, describe, expect, it } from "vitest";
import { readOdsContent, readOdsContentText } from "./odsSheet";
import { decodedPieces, type PartEnd } from "./partText";
import { AHEAD, servePartText, type PartTextMessage } from "./partTextServe";
import { partPieces, partText, type PartTextThreadFactory } from "./partTextThread";
import { libreOfficeStyleOds } from "./testdata/zipFiles";
import { zipEntries, type ZipEntry } from "./zipDirectory";
import { EntryDamaged, entryChunks } from "./zipEntry";

interface Played {
  start: PartTextThreadFactory;
  /** Batches posted and not yet handed on, at most, over the reading. */
  mostAhead: () => number;
  /** Batches of text posted so far. */
  posted: () => number;
  ended: () => boolean;
}

/** A thread played here: `breaks` fails it before it serves, or after its first batch. */
function playedThread(breaks: "never" | "at-start" | "after-first" = "never"): Played {
  let credits = AHEAD;
  let waiting: (() => void) | null = null;
  let ahead = 0;
  let mostAhead = 0;
  let ended = false;
  let batches = 0;
  let posted = 0;
  let resume = () => {};
  const resumed = new Promise<void>((resolve) => (resume = resolve));
  const start: PartTextThreadFactory = (events) => ({
    post(message) {
      if ("kind" in message && message.kind === "resume") return resume();
      if ("kind" in message) {
        ahead--;
        credits++;
        waiting?.();
        return;
      }
      if (breaks === "at-start") {
        setTimeout(() => events.failed("could not start"));
        return;
      }
      const post = (answer: PartTextMessage) => {
        if (answer.kind === "text") {
          posted++;
          ahead++;
          mostAhead = Math.max(mostAhead, ahead);
          if (breaks === "after-first" && ++batches === 2) return setTimeout(() => events.failed("broke down"));
        }
        const copy = structuredClone(answer);
        setTimeout(() => !ended && events.message(copy));
      };
      const credit = async () => {
        while (credits === 0) await new Promise<void>((resolve) => (waiting = resolve));
        credits--;
      };
      void servePartText(structuredClone(message), post, credit, () => resumed);
    },
    end() {
      ended = true;
    },
  });
  return { start, mostAhead: () => mostAhead, posted: () => posted, ended: () => ended };
}

async function drain(pieces: AsyncGenerator<string, PartEnd>): Promise<{ text: string; end: PartEnd }> {
  let text = "";
  for (let step = await pieces.next(); ; step = await pieces.next()) {
    if (step.done) return { text, end: step.value };
    text += step.value;
  }
}

/** What reading here gives: the text and how it ended, or the damage thrown. */
function readHere(bytes: Uint8Array, entry: ZipEntry, limit: number): { text: string; end: PartEnd } | EntryDamaged {
  try {
    const pieces = decodedPieces(entryChunks(bytes, entry), limit);
    let text = "";
    for (let step = pieces.next(); ; step = pieces.next()) {
      if (step.done) return { text, end: step.value };
      text += step.value;
    }
  } catch (error) {
    return error as EntryDamaged;
  }
}

let ods: Uint8Array;
let content: ZipEntry;

beforeAll(async () => {
  // Some 4 MB of content: several batches, more than the thread may post ahead.
  ods = await libreOfficeStyleOds(3_000);
  content = zipEntries(ods).find((entry) => entry.name === "content.xml")!;
});

/** The ODS with one byte of its content's packed data changed. */
function flipped(at: number): Uint8Array {
  const bytes = ods.slice();
  bytes[content.dataOffset + at]! ^= 0x5a;
  return bytes;
}

describe("a part's text from its own thread", () => {
  it.each([
    ["whole", () => ods, Number.POSITIVE_INFINITY, "ended"],
    ["cut at the bound on its bytes", () => ods, 1_000_000, "passed"],
    ["damaged near its start", () => flipped(40), Number.POSITIVE_INFINITY, "damaged"],
    ["damaged near its end", () => flipped(content.compressedSize - 200), Number.POSITIVE_INFINITY, "damaged"],
  ])("comes out as read here: %s", async (_, bytesOf, limit, outcome) => {
    const bytes = bytesOf();
    const here = readHere(bytes, content, limit);
    expect(here instanceof EntryDamaged ? "damaged" : here.end).toBe(outcome);
    const played = playedThread();
    const there = await drain(partText(bytes, content, limit, played.start)).catch((error: unknown) => error);
    if (here instanceof EntryDamaged) {
      expect(there).toBeInstanceOf(EntryDamaged);
      expect([(there as EntryDamaged).part, (there as EntryDamaged).reason, (there as EntryDamaged).detail]).toEqual([here.part, here.reason, here.detail]);
    } else {
      expect(there).toEqual(here);
    }
    expect(played.ended()).toBe(true);
    expect(played.mostAhead()).toBeLessThanOrEqual(AHEAD);
  });

  it("reads the table the page's parser makes of it as reading it here does", async () => {
    const played = playedThread();
    const there = await readOdsContentText(partText(ods, content, Number.POSITIVE_INFINITY, played.start), content.name, 0);
    expect(there).toEqual(readOdsContent(entryChunks(ods, content), content.name, 0));
    expect(there.sheets[0]!.cells).toHaveLength(3_000);
  });

  it("is read here when the thread cannot start, and fails when it breaks down midway", async () => {
    const here = readHere(ods, content, Number.POSITIVE_INFINITY);
    expect(await drain(partText(ods, content, Number.POSITIVE_INFINITY, playedThread("at-start").start))).toEqual(here);
    const broken = playedThread("after-first");
    await expect(drain(partText(ods, content, Number.POSITIVE_INFINITY, broken.start))).rejects.toThrow(/the reading thread failed: broke down/);
    expect(broken.ended()).toBe(true);
  });

  it("ends the thread when the reader stops early", async () => {
    const played = playedThread();
    const pieces = partText(ods, content, Number.POSITIVE_INFINITY, played.start);
    expect((await pieces.next()).done).toBe(false);
    await pieces.return("ended");
    expect(played.ended()).toBe(true);
  });

  it("hands a split's head its text to the split, its rows marked, and the rest only when asked; its tail the opening, then from the split on", async () => {
    const whole = (readHere(ods, content, Number.POSITIVE_INFINITY) as { text: string }).text;
    const at = Math.floor(content.size * 0.6);
    const played = playedThread();
    const head = partPieces(ods, content, Number.POSITIVE_INFINITY, { role: "head", at }, played.start);
    let text = "";
    const marks: [string, number][] = [];
    for (let step = await head.next(); !step.done; step = await head.next()) {
      const piece = step.value;
      if (typeof piece === "string") {
        text += piece;
        continue;
      }
      if (piece.mark !== "row") throw new Error(`a head is marked ${piece.mark}`);
      marks.push([piece.at, text.length]);
      text += piece.text;
      expect(piece.text).toMatch(/^<table:table-row[^>]*>$/);
      if (piece.at !== "split") continue;
      const posted = played.posted();
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(played.posted()).toBe(posted);
    }
    expect(text).toBe(whole);
    const [[first, firstAt], [split, splitAt]] = marks as [[string, number], [string, number]];
    expect([first, firstAt, split]).toEqual(["first", whole.indexOf("<table:table-row"), "split"]);
    expect(new TextEncoder().encode(whole.slice(0, splitAt)).length).toBeGreaterThanOrEqual(at);

    const tail = partPieces(ods, content, Number.POSITIVE_INFINITY, { role: "tail", at }, playedThread().start);
    const parts = [""];
    for (let step = await tail.next(); !step.done; step = await tail.next()) {
      if (typeof step.value === "string") parts[parts.length - 1] += step.value;
      else parts.push(step.value.mark === "splice" ? "" : `(${step.value.mark})`);
    }
    expect(parts).toEqual([whole.slice(0, firstAt), whole.slice(splitAt)]);
  });
});
