import { describe, expect, it } from "vitest";
import { cardRuns } from "./cardRuns";

const cards = (...ids: string[]) => ids.map((id) => ({ id }));
const shape = (runs: ReturnType<typeof cardRuns<{ id: string }>>) => runs.map((run) => `${run.key}=${run.items.map((item) => item.id).join("")}`);

describe("cardRuns", () => {
  it("groups the list in runs of the given size, in its order", () => {
    expect(shape(cardRuns(cards("a", "b", "c", "d", "e"), new Map(), 2))).toEqual(["0=ab", "1=cd", "2=e"]);
    expect(cardRuns([], new Map(), 2)).toEqual([]);
  });

  // Each case: the list when the runs were first made, then the list later, and the runs it makes.
  it.each([
    ["a card added at the top joins the first run", "abcdef", "xabcdef", ["0=xab", "1=cd", "2=ef"]],
    ["a card added in the middle joins the run where it comes", "abcdef", "abcxdef", ["0=ab", "1=cxd", "2=ef"]],
    ["the rest of a long list, added after the first cards, fills the last run and then new ones", "abc", "abcdefg", ["0=ab", "1=cd", "2=ef", "3=g"]],
    ["a removed card leaves the others where they are", "abcdef", "abdef", ["0=ab", "1=d", "2=ef"]],
    ["a card moved to the top is a run of its own; its old run keeps its key", "abcdef", "eabcdf", ["2:e=e", "0=ab", "1=cd", "2=f"]],
    ["a card moved into the middle of a run splits it; the larger part keeps the key", "abcdefgh", "abhcdefg", ["0=ab", "3:h=h", "1=cd", "2=ef", "3=g"]],
  ])("%s", (_, before, after, runs) => {
    const runOf = new Map<string, number>();
    cardRuns(cards(...before), runOf, 2);
    expect(shape(cardRuns(cards(...after), runOf, 2))).toEqual(runs);
  });

  it("gives every run a key of its own", () => {
    const runOf = new Map<string, number>();
    cardRuns(cards(..."abcdefgh"), runOf, 3);
    const keys = cardRuns(cards(..."hgfedcba"), runOf, 3).map((run) => run.key);
    expect(new Set(keys).size).toBe(keys.length);
  });
});
