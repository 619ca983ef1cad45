import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { jpegOrientation, withUprightOrientation } from "./jpegOrientation";
import { app1Segment, jpegHeader, tiffBytes, type ByteOrder } from "./testing/exif";

const SOI = [0xff, 0xd8];
const SCAN = [0xff, 0xda, 0x00, 0x04, 0x00, 0x00];
const jpeg = (...parts: number[][]) => Uint8Array.from([...SOI, ...parts.flat(), ...SCAN]);
/** A segment of any marker around `data`, its length counted as JPEG counts it. */
const segment = (marker: number, data: number[]) => [0xff, marker, (data.length + 2) >> 8, (data.length + 2) & 0xff, ...data];

describe("jpegOrientation", () => {
  it.each([
    [6, "II"],
    [3, "II"],
    [8, "II"],
    [6, "MM"],
    [3, "MM"],
    [8, "MM"],
  ] as [number, ByteOrder][])("reads orientation %i in %s byte order", (orientation, order) => {
    expect(jpegOrientation(jpegHeader({ orientation, order }))).toBe(orientation);
    expect(jpegOrientation(jpegHeader({ orientation, order, entriesBefore: 4 }))).toBe(orientation);
  });

  it.each([
    ["an empty file", new Uint8Array()],
    ["a PNG", Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])],
    ["a start marker alone", Uint8Array.from(SOI)],
    ["no EXIF at all", jpeg(segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0]))],
    ["orientation 0", jpegHeader({ orientation: 0 })],
    ["orientation 9", jpegHeader({ orientation: 9, order: "MM" })],
    ["a segment length of 0", jpeg([0xff, 0xe1, 0x00, 0x00], app1Segment(tiffBytes({ orientation: 6 })))],
    ["a segment length of 1", jpeg([0xff, 0xe1, 0x00, 0x01], app1Segment(tiffBytes({ orientation: 6 })))],
    ["a segment longer than the file", Uint8Array.from([...SOI, 0xff, 0xe1, 0xff, 0xf0, ...app1Segment(tiffBytes({ orientation: 6 })).slice(4)])],
    ["byte order XX", jpeg(app1Segment([0x58, 0x58, ...tiffBytes({ orientation: 6 }).slice(2)]))],
    ["no 42", jpeg(app1Segment([0x49, 0x49, 43, 0, ...tiffBytes({ orientation: 6 }).slice(4)]))],
    ["a marker not starting with FF", Uint8Array.from([...SOI, 0x00, 0xe1, ...app1Segment(tiffBytes({ orientation: 6 })).slice(2)])],
    ["EXIF after the start of the scan", Uint8Array.from([...SOI, ...SCAN, ...app1Segment(tiffBytes({ orientation: 6 }))])],
  ])("gives 1 for %s", (_name, bytes) => {
    expect(jpegOrientation(bytes)).toBe(1);
  });

  it("skips fill bytes and segments that are not EXIF", () => {
    const xmp = segment(0xe1, [...new TextEncoder().encode("http://ns.adobe.com/xap/1.0/"), 0]);
    expect(jpegOrientation(jpeg([0xff, 0xff], xmp, [0xff, 0xff, 0xff], app1Segment(tiffBytes({ orientation: 5 }))))).toBe(5);
  });

  it("never reads a directory outside its segment, even when the file holds one there", () => {
    // The first directory's offset points past the EXIF segment into the next one, which holds a
    // directory with orientation 6 at exactly that place.
    const header = tiffBytes({ orientation: 6, order: "II" }).slice(0, 8);
    const stray = tiffBytes({ orientation: 6, order: "II" }).slice(8);
    const exifLength = 2 + 6 + header.length;
    const offsetInFile = 4 + exifLength + 4; // past the APP2 marker and length
    const tiffStart = 2 + 4 + 6; // SOI, APP1 marker and length, "Exif\0\0"
    const relative = offsetInFile - tiffStart;
    header[4] = relative & 0xff;
    header[5] = relative >> 8;
    const bytes = jpeg(app1Segment(header), segment(0xe2, stray));
    expect(bytes.slice(offsetInFile, offsetInFile + 2)).toEqual(Uint8Array.from([1, 0])); // one entry
    expect(jpegOrientation(bytes)).toBe(1);
  });

  it("refuses an entry count that runs past the segment", () => {
    const tiff = tiffBytes({ orientation: 6, order: "MM" });
    tiff[9] = 2; // two entries announced; the segment ends 8 bytes short of the second
    expect(jpegOrientation(jpeg(app1Segment(tiff)))).toBe(1);
  });

  it("gives 1 for a valid header cut at any byte before its EXIF segment ends", () => {
    const bytes = jpegHeader({ orientation: 6, order: "MM" });
    const exifEnd = 2 + 18 + app1Segment(tiffBytes({ orientation: 6 })).length;
    for (let cut = 0; cut < bytes.length; cut += 1) {
      expect(jpegOrientation(bytes.subarray(0, cut)), `cut at ${cut}`).toBe(cut < exifEnd ? 1 : 6);
    }
  });

  const validHeaders = fc
    .record({ orientation: fc.integer({ min: 0, max: 0xffff }), order: fc.constantFrom<ByteOrder>("II", "MM"), entriesBefore: fc.nat(6) })
    .map(jpegHeader);
  const mutated = fc
    .tuple(
      validHeaders,
      fc.array(fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 })), { maxLength: 6 }),
      fc.option(fc.nat(), { nil: undefined }),
    )
    .map(([bytes, writes, cut]) => {
      const copy = bytes.slice();
      for (const [at, value] of writes) copy[at % copy.length] = value;
      return cut === undefined ? copy : copy.subarray(0, cut % (copy.length + 1));
    });
  const random = fc.uint8Array({ maxLength: 96 }).map((tail) => Uint8Array.from([...SOI, ...tail]));

  it("answers 1 to 8 and never throws, whatever the bytes", () => {
    fc.assert(
      fc.property(fc.oneof(mutated, random, fc.uint8Array({ maxLength: 64 })), (bytes) => {
        const orientation = jpegOrientation(bytes);
        expect(Number.isInteger(orientation) && orientation >= 1 && orientation <= 8).toBe(true);
        const upright = withUprightOrientation(bytes);
        expect(upright.length).toBe(bytes.length);
        expect(jpegOrientation(upright)).toBe(1);
      }),
      { numRuns: 3000 },
    );
  });
});

describe("withUprightOrientation", () => {
  it.each(["II", "MM"] as ByteOrder[])("sets orientation 1 in %s order, changing nothing else", (order) => {
    const bytes = jpegHeader({ orientation: 6, order, entriesBefore: 2 });
    const upright = withUprightOrientation(bytes);
    expect(jpegOrientation(upright)).toBe(1);
    expect(jpegOrientation(bytes)).toBe(6);
    expect(upright).toEqual(jpegHeader({ orientation: 1, order, entriesBefore: 2 }));
  });

  it("hands back the same bytes when there is nothing to clear", () => {
    for (const bytes of [jpegHeader({ orientation: 1 }), jpegHeader({ orientation: 9 }), Uint8Array.from([1, 2, 3])]) {
      expect(withUprightOrientation(bytes)).toBe(bytes);
    }
  });
});
