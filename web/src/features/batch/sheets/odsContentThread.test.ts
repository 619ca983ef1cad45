// An OpenDocument table read on a thread of its own, with the thread played in this one through the
// same serving code and its messages cloned (their buffers moved) as a real thread's are: the rows of
// files spreadsheet programs saved and of hand-written contents, the notices, refusals and damage
// come out as reading the content here gives them; a thread that cannot start leaves the reading to
// this one.
import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it } from "vitest";
import { readOdsContent } from "./odsSheet";
import { serveOdsContent, type OdsContentMessage, type OdsContentRequest } from "./odsContentServe";
import { readOdsContentOffPage, splitOf, type OdsContentThreadFactory } from "./odsContentThread";
import type { PackedGroups } from "./packedRows";
import { MAX_STREAMED_BYTES, ReadRefused } from "./readLimits";
import { libreOfficeStyleOds, writeZip } from "./testdata/zipFiles";
import { zipEntries, type ZipEntry } from "./zipDirectory";
import type { ImportedWorkbook } from "./sheet";
import { EntryDamaged, entryBytes, entryChunks } from "./zipEntry";

interface Played {
  start: OdsContentThreadFactory;
  /** The kinds of the messages the thread posted, in order. */
  posted: string[];
  ended: () => boolean;
}

type Serve = (request: OdsContentRequest, post: (message: OdsContentMessage, transfer?: Transferable[]) => void) => Promise<void>;

/** A thread played here: `breaks` fails it before it serves, or after its first message. */
function playedThread(breaks: "never" | "at-start" | "after-first" = "never", serve: Serve = (request, post) => serveOdsContent(request, post, null)): Played {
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
      void serve(request, post);
    },
    end() {
      ended = true;
    },
  });
  return { start, posted, ended: () => ended };
}

/**
 * A thread played here that splits the content at byte `at`, the thread of its rest played too;
 * `tamper` alters the rest's groups on their way, to show whether they were taken in.
 */
function splitThread(at: number, tamper?: (groups: PackedGroups) => void): Played & { tail: Played } {
  const tail = playedThread();
  const tailStart: OdsContentThreadFactory = (events) =>
    tail.start({
      message: (message) => {
        if (message.kind === "groups") tamper?.(message.groups);
        events.message(message);
      },
      failed: events.failed,
    });
  const head = playedThread("never", (request, post) => serveOdsContent({ ...request, split: { role: "head", at } }, post, null, tailStart));
  return { ...head, tail };
}

/** Reads the content split at `at`: the workbook, or what the reading throws. */
const readSplit = (bytes: Uint8Array, at: number, tamper?: (groups: PackedGroups) => void): Promise<unknown> =>
  readOdsContentOffPage(bytes, contentOf(bytes), 0, MAX_STREAMED_BYTES, splitThread(at, tamper).start).catch((error: unknown) => error);

/** Makes the first number the rest of a split read a million. */
const tamperFirstNumber = (groups: PackedGroups) => {
  groups.cells.numbers[0] = 1_000_000;
};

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

// Row start tags where no row starts (a comment, a CDATA section, an instruction, an attribute
// value), rows in groups and header rows, rows repeated, cut at the rows and at the columns, a
// formula without a value and an error among them, and a second table after.
// Whether the rest is taken in anywhere: not where the first row stands elsewhere than the rows
// after it (among header rows) nor where the table read ends before the split.
const SPLIT_CASES: [string, string[], boolean][] = [
  ["a cell of every kind, repeats and gaps, two tables", EVERY_KIND, true],
  [
    "row tags where no row starts, and rows in a group",
    [
      '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string"><text:p>Payee</text:p></table:table-cell></table:table-row>',
      '<!-- <table:table-row> --><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>',
      '<table:table-row-group><table:table-row><table:table-cell office:value-type="string"><text:p><![CDATA[<table:table-row>]]></text:p></table:table-cell></table:table-row></table:table-row-group>',
      '<?note <table:table-row>?><table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="2"/></table:table-row>',
      '<table:table-row table:style-name="a>b"><table:table-cell office:value-type="string" office:string-value="c &lt;table:table-row&gt;"/></table:table-row>',
      '<table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row></table:table>',
    ],
    true,
  ],
  [
    "header rows first",
    [
      '<table:table table:name="S"><table:table-header-rows><table:table-row><table:table-cell office:value-type="string"><text:p>Payee</text:p></table:table-cell></table:table-row></table:table-header-rows>',
      ...Array.from({ length: 4 }, (_, i) => `<table:table-row><table:table-cell office:value-type="float" office:value="${i}"/></table:table-row>`),
      "</table:table>",
    ],
    false,
  ],
  [
    "a first table that ends before the split",
    [
      '<table:table table:name="A"><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>',
      '<table:table table:name="B">',
      ...Array.from({ length: 8 }, (_, i) => `<table:table-row><table:table-cell office:value-type="float" office:value="${i}"/></table:table-row>`),
      "</table:table>",
    ],
    false,
  ],
  [
    "cells past the columns, a formula without a value and an error",
    [
      '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string"><text:p>h</text:p></table:table-cell></table:table-row>',
      '<table:table-row><table:table-cell table:formula="of:=A1"/><table:table-cell office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell></table:table-row>',
      '<table:table-row><table:table-cell table:number-columns-repeated="300" office:value-type="float" office:value="6"/></table:table-row>',
      '<table:table-row><table:table-cell table:number-columns-repeated="256"/><table:table-cell office:value-type="string" office:string-value="past"/></table:table-row>',
      '<table:table-row><table:table-cell table:formula="of:=A2"/></table:table-row></table:table><table:table table:name="T"/>',
    ],
    true,
  ],
  [
    "rows past the rows read",
    [
      '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string"><text:p>h</text:p></table:table-cell></table:table-row>',
      '<table:table-row table:number-rows-repeated="49997"><table:table-cell/></table:table-row>',
      '<table:table-row table:number-rows-repeated="3"><table:table-cell office:value-type="float" office:value="5"/></table:table-row>',
      '<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p/></table:table-cell></table:table-row>',
      '<table:table-row><table:table-cell office:value-type="float" office:value="7"/></table:table-row></table:table>',
    ],
    true,
  ],
];

/**
 * Reads the content split at each row start tag (the split is sought from where it is asked for, so
 * each is the split once) and at both ends, expecting what reading it whole gives each time; answers
 * at how many splits the rest was taken in from the tail.
 */
async function sweepSplits(bytes: Uint8Array): Promise<number> {
  const here = readHere(bytes, contentOf(bytes));
  expect(here).not.toBeInstanceOf(Error);
  const content = new TextDecoder("latin1").decode(entryBytes(bytes, contentOf(bytes), Number.POSITIVE_INFINITY)!);
  const rows = [...content.matchAll(/<table:table-row/g)].map((match) => match.index);
  // As text: a sheet of 50,000 rows, most of them holes, compares slowly as it stands.
  const expected = JSON.stringify(here);
  let takenOver = 0;
  for (const at of [0, ...rows, content.length]) {
    expect([at, JSON.stringify(await readSplit(bytes, at))]).toEqual([at, expected]);
    // With the rest's first row one row longer on its way, a split whose rest was taken in shows it.
    if (JSON.stringify(await readSplit(bytes, at, (groups) => void (groups.repeats[0]! += 1))) !== expected) takenOver++;
  }
  return takenOver;
}

describe("a large OpenDocument table split between two threads", () => {
  it.each(SPLIT_CASES)("gives what reading here gives wherever it is split: %s", async (_, body, takesOver) => {
    expect((await sweepSplits(await odsOf(...body))) > 0).toBe(takesOver);
  });

  it.each([
    ["libreoffice.ods", true],
    ["gnumeric.ods", true],
    ["pandas.ods", true],
  ])("gives what reading here gives of %s as its program saved it, wherever it is split", async (name, takesOver) => {
    const bytes = new Uint8Array(readFileSync(new URL(`./testdata/programs/${name}`, import.meta.url)));
    expect((await sweepSplits(bytes)) > 0).toBe(takesOver);
  });

  it("cuts the table where reading it here cuts it when the rest holds more cells than a sheet", async () => {
    const bytes = await odsOf(
      '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>',
      '<table:table-row table:number-rows-repeated="8100"><table:table-cell table:number-columns-repeated="250" office:value-type="float" office:value="3"/></table:table-row>',
      '<table:table-row><table:table-cell office:value-type="float" office:value="4"/></table:table-row></table:table>',
    );
    const here = readHere(bytes, contentOf(bytes)) as ImportedWorkbook;
    expect(here.issues).toEqual([expect.objectContaining({ code: "sheet-truncated", cut: ["cells"] })]);
    // Split at the rows that pass what a sheet holds.
    expect(await readSplit(bytes, 200)).toEqual(here);
  });

  it("takes the rest of a LibreOffice table in from the thread that read it, and ends both threads", async () => {
    const entry = contentOf(large);
    const split = splitThread(Math.floor(entry.size * 0.6));
    expect(await readOdsContentOffPage(large, entry, 0, MAX_STREAMED_BYTES, split.start)).toEqual(readHere(large, entry));
    expect(split.tail.posted).toContain("groups");
    expect(split.tail.posted.at(-1)).toBe("tail-end");
    expect([split.ended(), split.tail.ended()]).toEqual([true, true]);
    // The rest as the tail read it is what the page gets.
    const tampered = (await readSplit(large, Math.floor(entry.size * 0.6), tamperFirstNumber)) as ImportedWorkbook;
    expect(tampered.sheets[0]!.cells.flat().some((cell) => cell.kind === "number" && cell.value === 1_000_000)).toBe(true);
  });

  it("reads on itself where the split is not at a row of the table it reads", async () => {
    const [, body] = SPLIT_CASES[1]!;
    const bytes = await odsOf(...body);
    const content = new TextDecoder().decode(entryBytes(bytes, contentOf(bytes), Number.POSITIVE_INFINITY)!);
    for (const where of ["<!-- <table:table-row>", "<![CDATA[<table:table-row>", "<?note <table:table-row>", '<table:table-row table:style-name="a>b">']) {
      const at = new TextEncoder().encode(content.slice(0, content.indexOf(where))).length;
      expect([where, await readSplit(bytes, at, tamperFirstNumber)]).toEqual([where, readHere(bytes, contentOf(bytes))]);
    }
  });

  it.each([
    ["XML that is not well-formed after the split", ['<table:table table:name="S">', '<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>'.repeat(20), "<table:table-row></table:table>"], EntryDamaged],
    ["a cell longer than a cell can be after the split", ['<table:table table:name="S">', '<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>'.repeat(20), '<table:table-row><table:table-cell office:value-type="string"><text:p>', "x".repeat(40_000), "</text:p></table:table-cell></table:table-row></table:table>"], ReadRefused],
  ])("refuses as reading here does: %s", async (_, body, kind) => {
    const bytes = await odsOf(...body);
    const here = readHere(bytes, contentOf(bytes));
    expect(here).toBeInstanceOf(kind);
    for (const share of [0.3, 0.6, 0.9]) {
      const there = await readSplit(bytes, Math.floor(contentOf(bytes).size * share));
      expect({ ...(there as object), message: (there as Error).message }).toEqual({ ...(here as object), message: (here as Error).message });
    }
  });

  it("refuses a damaged zip as reading here does", async () => {
    const bytes = large.slice();
    const entry = contentOf(large);
    bytes[entry.dataOffset + entry.compressedSize - 40]! ^= 0x5a;
    const here = readHere(bytes, entry);
    expect(here).toBeInstanceOf(EntryDamaged);
    const there = await readSplit(bytes, Math.floor(entry.size * 0.6));
    expect({ ...(there as object), message: (there as Error).message }).toEqual({ ...(here as object), message: (here as Error).message });
  });

  it("splits only the first table of a large content, on a machine with a second core", () => {
    const entry = { ...contentOf(large), size: 60_000_000 };
    expect(splitOf(entry, 0, 8)).toEqual({ role: "head", at: 36_000_000 });
    expect([splitOf(entry, 1, 8), splitOf(entry, 0, 1), splitOf({ ...entry, size: 1_000_000 }, 0, 8)]).toEqual([undefined, undefined, undefined]);
  });
});
