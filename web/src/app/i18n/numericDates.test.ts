import { describe, expect, it } from "vitest";
import { leftToRightDates } from "./numericDates";

describe("dates in figures", () => {
  it.each([
    ["the Arabic locale's short date and time", "16\u200F/12\u200F/2026، 2:30 م", "\u206616/12/2026\u2069، 2:30 م"],
    ["a day and month of one figure", "7\u200F/3\u200F/2026", "\u206607/03/2026\u2069"],
    ["a date inside a sentence", "عُدّل في 7\u200F/3\u200F/2026", "عُدّل في \u206607/03/2026\u2069"],
    ["text without a date", "2:30 م", "2:30 م"],
  ])("read left to right, day first: %s", (_, text, shown) => {
    expect(leftToRightDates(text)).toBe(shown);
  });
});
