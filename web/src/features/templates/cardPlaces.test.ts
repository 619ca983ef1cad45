// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { createCardPlaces } from "./cardPlaces";

const ids = (...names: string[]) => names.map((id) => ({ id }));

describe("the cards' places", () => {
  it("hides the places the search leaves out, those registered after it too, and draws the first ones shown", () => {
    const places = createCardPlaces(2);
    const element = () => document.createElement("div");
    const [a, b, c] = [element(), element(), element()];
    const draw = { a: vi.fn(), b: vi.fn(), c: vi.fn(), d: vi.fn() };
    // Before the list has told which cards are shown, every place shows.
    places.register("a", a, draw.a);
    places.register("b", b, draw.b);
    expect([a.hidden, b.hidden]).toEqual([false, false]);
    expect(draw.a).not.toHaveBeenCalled();

    places.show(ids("b"));
    expect([a.hidden, b.hidden]).toEqual([true, false]);
    expect(draw.b).toHaveBeenCalledTimes(1);
    expect(draw.a).not.toHaveBeenCalled();

    // A card mounted later (or in the other layout) is hidden or drawn as it comes, before it is painted.
    places.register("c", c, draw.c);
    expect(c.hidden).toBe(true);
    const d = element();
    places.show(ids("b", "d", "a"));
    places.register("d", d, draw.d);
    expect([a.hidden, b.hidden, c.hidden, d.hidden]).toEqual([false, false, true, false]);
    expect(draw.d).toHaveBeenCalledTimes(1);
    // Third among those shown: no nearer than the cards after the first two.
    expect(draw.a).not.toHaveBeenCalled();

    // A place gone is no longer set, nor its card drawn.
    places.register("c", null, draw.c);
    places.show(ids("c"));
    expect(c.hidden).toBe(true);
    expect(draw.c).not.toHaveBeenCalled();
  });
});
