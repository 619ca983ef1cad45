import { describe, expect, it } from "vitest";
import { isLeftToRightValue } from "./BatchDetailHeader";

describe("values isolated left to right in the batch header", () => {
  it.each([
    ["12,500.00", true],
    ["01/05/2026 → 01/08/2026", true],
    ["12 cheques (3 void)", true],
    ["#4 × 2 – 50%", true],
    ["EGP", false],
    ["١٢٬٥٠٠", false],
    ["12 شيكًا", false],
    ["", false],
  ])("%s → %s", (value, isolated) => {
    expect(isLeftToRightValue(value)).toBe(isolated);
  });
});
