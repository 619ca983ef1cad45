import { describe, expect, it } from "vitest";
import { sameFileKey } from "./batches";

describe("the file a stored batch was read from", () => {
  it.each<[string | null, string | null]>([
    ["June.csv", "June.csv"],
    ["June (1).csv", "June.csv"],
    ["June(12).xlsx", "June.xlsx"],
    [" June (3) ", "June"],
    // A year or a note in brackets is part of the name, not a copy number.
    ["Payments (2024).xlsx", "Payments (2024).xlsx"],
    ["Payments (1) draft.xlsx", "Payments (1) draft.xlsx"],
    [null, null],
  ])("%j stands for %j", (name, key) => {
    expect(sameFileKey(name)).toBe(key);
  });
});
