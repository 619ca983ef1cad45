import { describe, expect, it } from "vitest";
import { firstOf } from "./SearchedList";

const cards = (...ids: string[]) => ids.map((id) => ({ id }));
const ids = (list: readonly { id: string }[]) => list.map((card) => card.id).join(" ");

describe("the cards mounted before the rest of a long list", () => {
  it.each([
    ["no search: the list's first", "a b c d e", "a b c d e", "a b"],
    ["a search typed early: its first matches too, in the list's order", "a b c d e", "e c d", "a b c e"],
    ["nothing matches", "a b c d e", "", "a b"],
    ["a short list: every card", "a b", "b", "a b"],
  ])("%s", (_, all, shown, mounted) => {
    expect(ids(firstOf(cards(...all.split(" ")), cards(...shown.split(" ").filter(Boolean)), 2))).toBe(mounted);
  });
});
