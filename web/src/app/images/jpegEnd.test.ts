import { describe, expect, it } from "vitest";
import { jpegReachesItsEnd } from "./jpegEnd";
import { jpegStructure, type JpegParts } from "./testing/jpegSegments";

describe("jpegReachesItsEnd", () => {
  it.each<[string, JpegParts]>([
    ["a baseline file", {}],
    ["a progressive file of two scans", { progressive: true }],
    ["a file whose EXIF thumbnail has an end marker of its own", { thumbnail: true }],
    ["a file with bytes after its end", { trailing: [0, 0, 0x42] }],
  ])("is whole for %s, and cut short at every byte before its end", (_, parts) => {
    const whole = jpegStructure(parts);
    expect(jpegReachesItsEnd(whole)).toBe(true);
    const end = whole.length - (parts.trailing?.length ?? 0);
    for (let length = 0; length < end; length += 1) expect(jpegReachesItsEnd(whole.subarray(0, length)), `cut to ${length} bytes`).toBe(false);
  });

  it("is not whole when a segment's length runs past the file or a byte stands where a marker is due", () => {
    const whole = jpegStructure();
    const longSegment = whole.slice();
    longSegment[5] = 0xff;
    expect(jpegReachesItsEnd(longSegment)).toBe(false);
    const noMarker = whole.slice();
    noMarker[2] = 0x00;
    expect(jpegReachesItsEnd(noMarker)).toBe(false);
  });
});
