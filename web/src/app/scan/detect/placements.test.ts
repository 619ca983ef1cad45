// The rule behind "sure" on flatbed placements taken from the seeded sweep (the bench runs all of
// it): a result that does not ask for the corners to be checked lies within 2 mm of the true ones.
// Each row is a placement that reaches a different path to its answer.
import { describe, expect, it } from "vitest";
import { detectCheque } from "./detectCheque";
import { placements, placementScan } from "./testing/placementSweep";
import { asPicture, cornerErrorMm, scanOptions } from "./testing/scanHarness";

const SWEEP = placements(200);

const TABLE: [seed: number, sure: boolean, method: string, why: string][] = [
  [241, true, "floating", "white lid, free, tilted almost 5°"],
  [140, true, "floating", "dark lid, tilted the other way, 11.5 mm from a border"],
  [230, true, "lines", "dark lid under heavy noise: the straight edges replace the rectangle"],
  [280, true, "corner:bottom-right", "white lid, in a corner at the largest tilt: two sides on the border"],
  [281, true, "corner:top-left", "dark lid, in the opposite corner"],
  [220, true, "edges:bottom", "white lid, against one border"],
  [156, false, "edges:right", "white lid, 3.2 mm from a border: the side runs near it"],
  [139, false, "floating", "white lid under heavy noise: the sides' evidence is weak"],
  [117, false, "lines", "dark lid against a border, 5.2 mm from the next: 2.2 mm off, so it must ask"],
  [192, false, "corner:bottom-right+paper-edge", "dark lid in a corner, its left side lost: it must ask, and starts on the paper's edge"],
];

describe("sure results over placements from the sweep", () => {
  it.each(TABLE)("seed %d: sure %s by %s (%s)", (seed, sure, method) => {
    const placement = SWEEP[seed - 100]!;
    const scan = placementScan(placement);
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.method).toBe(method);
    expect(!result?.unsure).toBe(sure);
    if (sure) expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThanOrEqual(2);
  });

  // The coarse stage lost the left side in the lid and put it 15.6 mm off; the unsure result now
  // starts the corner check where the paper steps from the lid.
  it("seed 192: dark lid in a corner, its left side lost: the corner check starts within 0.5 mm", () => {
    const scan = placementScan(SWEEP[192 - 100]!);
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(result?.unsure).toBe(true);
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThanOrEqual(0.5);
  });

  // Once sure and 2.9 mm off: the paper beyond the cheque's dark code band, whose glyphs match the
  // lid, was cut off as the lid's shadow and the bottom side put on the picture's border.
  it("seed 164: dark lid against the right border, 2.83 mm from the bottom: the bottom edge found where it is", () => {
    const scan = placementScan(SWEEP[164 - 100]!);
    const result = detectCheque(asPicture(scan), scanOptions(scan));
    expect(cornerErrorMm(scan, result?.quad ?? [])).toBeLessThanOrEqual(0.5);
  });
});
