// An OpenDocument table read on a thread of its own, with the thread played in this one through the
// same serving code and its messages cloned (their buffers moved) as a real thread's are: the rows of
// files spreadsheet programs saved and of hand-written contents, the notices, refusals and damage
// come out as reading the content here gives them; a thread that cannot start leaves the reading to
// this one.
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it } from "vitest";
import { readOdsContent } from "./odsSheet";
import { serveOdsContent, type OdsContentMessage } from "./odsContentServe";
import { readOdsContentOffPage, type OdsContentThreadFactory } from "./odsContentThread";
import { MAX_STREAMED_BYTES, ReadRefused } from "./readLimits";
import { libreOfficeStyleOds, writeZip } from "./testdata/zipFiles";
import { zipEntries, type ZipEntry } from "./zipDirectory";
import { EntryDamaged, entryChunks } from "./zipEntry";

interface Played {
  start: OdsContentThreadFactory;
  /** The kinds of the messages the thread posted, in order. */
  posted: string[];
  ended: () => boolean;
}

/** A thread played here: `breaks` fails it before it serves, or after its first message. */
function playedThread(breaks: "never" | "at-start" | "after-first" = "never"): Played {
  const posted: string[] = [];
  let ended = false;
  const start: OdsContentThreadFactory = (events) => ({
    post(message, transfer = []) {
      if (breaks === "at-start") {
        setTimeout(() => events.failed("could not start"));
        return;
      }
      const request = structuredClone(message, { transfer });
      const post = (answer: OdsContentMessage, moved: Transferable[] = []) => {
        posted.push(answer.kind);
        if (breaks === "after-first" && posted.length === 2) return setTimeout(() => events.failed("broke down"));
        const copy = structuredClone(answer, { transfer: moved });
        setTimeout(() => !ended && events.message(copy));
      };
      void serveOdsContent(request, post, null);
    },
    end() {
      ended = true;
    },
  });
  return { start, posted, ended: () => ended };
}

/** What reading the content here gives: the workbook, or what it throws. */
function readHere(bytes: Uint8Array, entry: ZipEntry, index = 0): unknown {
  try {
    return readOdsContent(entryChunks(bytes, entry), entry.name, index);
  } catch (error) {
    return error;
  }
}

const contentOf = (bytes: Uint8Array) => zipEntries(bytes).find((entry) => entry.name === "content.xml")!;

/** An OpenDocument spreadsheet of the content's body, its tables inside. */
function odsOf(...body: string[]): Promise<Uint8Array> {
  return writeZip([
    { name: "mimetype", pieces: () => ["application/vnd.oasis.opendocument.spreadsheet"] },
    { name: "META-INF/manifest.xml", pieces: () => ['<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>'] },
    {
      name: "content.xml",
      pieces: () => [
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"><office:body><office:spreadsheet>',
        ...body,
        "</office:spreadsheet></office:body></office:document-content>",
      ],
    },
  ]);
}

// A cell of every kind, rows and cells repeated, rows left out, a formula with no value, an error,
// and a second table read by name only.
const EVERY_KIND = [
  '<table:table table:name="كشف \'أ\'"><table:table-row>',
  '<table:table-cell office:value-type="string"><text:p>أحمد<text:s text:c="2"/>علي</text:p></table:table-cell>',
  '<table:table-cell office:value-type="float" office:value="1500.5"><text:p>1,500.50</text:p></table:table-cell>',
  '<table:table-cell office:value-type="float" office:value="7"/>',
  '<table:table-cell office:value-type="date" office:date-value="2025-03-16T12:00:00"><text:p>16/03/2025</text:p></table:table-cell>',
  '<table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>',
  "</table:table-row>",
  '<table:table-row table:number-rows-repeated="3"><table:table-cell/></table:table-row>',
  '<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"/><table:table-cell table:number-columns-repeated="3" office:value-type="percentage" office:value="0.25"><text:p>25%</text:p></table:table-cell></table:table-row>',
  '<table:table-row><table:table-cell table:formula="of:=A1"/><table:table-cell office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>',
  '<table:table-cell office:value-type="time" office:time-value="PT12H30M00S"><text:p>12:30</text:p></table:table-cell></table:table-row>',
  '</table:table><table:table table:name="Other"><table:table-row><table:table-cell office:value-type="string"><text:p>y</text:p></table:table-cell></table:table-row></table:table>',
];

let large: Uint8Array;

beforeAll(async () => {
  // Some 4 MB of content: its rows come in more than one batch.
  large = await libreOfficeStyleOds(3_000);
});

describe("an OpenDocument table read on its own thread", () => {
  it("comes out as read here, in batches, and ends the thread", async () => {
    const played = playedThread();
    const there = await readOdsContentOffPage(large, contentOf(large), 0, MAX_STREAMED_BYTES, played.start);
    expect(there).toEqual(readHere(large, contentOf(large)));
    expect(there.sheets[0]!.cells).toHaveLength(3_000);
    expect(played.posted.filter((kind) => kind === "rows").length).toBeGreaterThan(1);
    expect(played.posted.at(-1)).toBe("end");
    expect(played.ended()).toBe(true);
  });

  it.each(["libreoffice.ods", "gnumeric.ods", "pandas.ods"])("gives what reading here gives of %s as its program saved it", async (name) => {
    const bytes = new Uint8Array(readFileSync(new URL(`./testdata/programs/${name}`, import.meta.url)));
    const here = readHere(bytes, contentOf(bytes));
    expect(here).not.toBeInstanceOf(Error);
    expect(await readOdsContentOffPage(bytes, contentOf(bytes), 0, MAX_STREAMED_BYTES, playedThread().start)).toEqual(here);
  });

  it.each([
    ["a cell of every kind, repeats and gaps, its first table", EVERY_KIND, 0],
    ["the same content, its second table", EVERY_KIND, 1],
    [
      "repeats asking for a billion cells, cut to a sheet's limits",
      [
        '<table:table table:name="S"><table:table-row table:number-rows-repeated="1000000">',
        '<table:table-cell table:number-columns-repeated="1000" office:value-type="string"><text:p>x</text:p></table:table-cell>',
        "</table:table-row></table:table>",
      ],
      0,
    ],
  ])("gives what reading here gives: %s", async (_, body, index) => {
    const bytes = await odsOf(...body);
    const here = readHere(bytes, contentOf(bytes), index);
    expect(here).not.toBeInstanceOf(Error);
    expect(await readOdsContentOffPage(bytes, contentOf(bytes), index, MAX_STREAMED_BYTES, playedThread().start)).toEqual(here);
  });

  it.each([
    ["a cell longer than a cell can be", () => odsOf('<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string"><text:p>', "x".repeat(40_000), "</text:p></table:table-cell></table:table-row></table:table>"), ReadRefused],
    ["XML that is not well-formed", () => odsOf('<table:table table:name="S"><table:table-row></table:table>'), EntryDamaged],
    ["a damaged zip", async () => {
      const bytes = large.slice();
      bytes[contentOf(large).dataOffset + 40]! ^= 0x5a;
      return bytes;
    }, EntryDamaged],
  ])("refuses as reading here does: %s", async (_, bytesOf, kind) => {
    const bytes = await bytesOf();
    const here = readHere(bytes, contentOf(bytes));
    expect(here).toBeInstanceOf(kind);
    const played = playedThread();
    const there = await readOdsContentOffPage(bytes, contentOf(bytes), 0, MAX_STREAMED_BYTES, played.start).catch((error: unknown) => error);
    expect(there).toBeInstanceOf(kind);
    expect({ ...(there as object), message: (there as Error).message }).toEqual({ ...(here as object), message: (here as Error).message });
    expect(played.ended()).toBe(true);
  });

  it("is read here when the thread cannot start, and fails when it breaks down midway", async () => {
    const entry = contentOf(large);
    expect(await readOdsContentOffPage(large, entry, 0, MAX_STREAMED_BYTES, playedThread("at-start").start)).toEqual(readHere(large, entry));
    const broken = playedThread("after-first");
    await expect(readOdsContentOffPage(large, entry, 0, MAX_STREAMED_BYTES, broken.start)).rejects.toThrow(/the reading thread failed: broke down/);
    expect(broken.ended()).toBe(true);
  });
});
