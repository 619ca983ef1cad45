import { expect, it } from "vitest";
import { isPlausibleMmPerPx } from "./scale";

it.each([
  ["an A4 scan at 300 dpi", 2480, 3508, 25.4 / 300, true],
  ["a 2480-pixel scan read as 72 dpi (875 mm)", 2480, 1000, 25.4 / 72, false],
  ["1 mm a pixel on a 1000-pixel picture", 1000, 800, 1, false],
  ["exactly 50 mm", 500, 100, 0.1, true],
  ["exactly 450 mm", 100, 4500, 0.1, true],
  ["just under 50 mm", 499, 100, 0.1, false],
  ["a zero scale", 1000, 800, 0, false],
  ["a negative scale", 1000, 800, -0.1, false],
  ["no width", 0, 800, 0.1, false],
  ["not a number", 1000, 800, Number.NaN, false],
])("%s: %s", (_, width, height, mmPerPx, plausible) => {
  expect(isPlausibleMmPerPx(width, height, mmPerPx)).toBe(plausible);
});
