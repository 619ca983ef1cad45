import { describe, expect, it } from "vitest";
import { detectCheque } from "./detectCheque";
import { FRESH, withScratch } from "./scratch";
import { asPicture, makeScan, scanOptions } from "./testing/scanHarness";

describe("withScratch", () => {
  it("lends a buffer the last run dirtied zero-filled again, sized to each request", () => {
    withScratch((scratch) => scratch.floats(1000).fill(7));
    withScratch((scratch) => {
      const floats = scratch.floats(600);
      expect(floats.length).toBe(600);
      expect(floats.every((v) => v === 0)).toBe(true);
      // A request larger than any kept buffer gets a new one.
      expect(scratch.bytes(5000).every((v) => v === 0)).toBe(true);
    });
  });

  it("gives a run started inside another fresh arrays, not the outer run's", () => {
    withScratch((outer) => {
      const held = outer.floats(100).fill(3);
      withScratch((inner) => expect(inner).toBe(FRESH));
      expect(held.every((v) => v === 3)).toBe(true);
    });
  });
});

describe("detectCheque with kept buffers", () => {
  it("gives each picture the result it gives alone, after pictures of other sizes and kinds", () => {
    const scans = [makeScan("white-lid", { seed: 2, dpi: 100 }), makeScan("salt-pepper", { seed: 3, dpi: 70 }), makeScan("one-bit-white", { seed: 4, dpi: 85 })];
    // Inside a run of its own, a detection takes fresh arrays: the result of the buffers' first use.
    const alone = scans.map((scan) => withScratch(() => detectCheque(asPicture(scan), scanOptions(scan))));
    const interleaved = [...scans, ...scans].map((scan) => detectCheque(asPicture(scan), scanOptions(scan)));
    expect(interleaved).toEqual([...alone, ...alone]);
    // Nine detections and three scans made: on a machine shared with other runs, well past the default.
  }, 120_000);
});
