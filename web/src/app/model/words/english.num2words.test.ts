import { describe, expect, it } from "vitest";
import { englishNumber } from "./english";
import cases from "./testdata/english-num2words.json";

// Words from Debian's num2words, normalised as testdata/make_english_fixture.py describes: its
// British "and" is our style with "and"; without it every " and " is a plain space.
describe("englishNumber against num2words", () => {
  it.each(cases as [number, string][])("%d", (n, words) => {
    expect(englishNumber(n, true)).toBe(words);
    expect(englishNumber(n, false)).toBe(words.replaceAll(" and ", " "));
  });
});
