import { describe, expect, it } from "vitest";
import type { TourPlacement } from "@/app/tour";
import { placeTourPopover, spotlightBox, type Box, type PopoverPosition } from "./placeTourPopover";

const viewport = { width: 1000, height: 800 };
const bubble = { width: 300, height: 200 };
/** A spotlight in the middle of the window: every side has room. */
const middle: Box = { left: 450, top: 350, width: 100, height: 100 };

const place = (spotlight: Box | null, placement: TourPlacement, dir: "ltr" | "rtl" = "ltr", size = bubble) =>
  placeTourPopover({ spotlight, bubble: size, viewport, placement, dir });

describe("placeTourPopover", () => {
  it.each<[TourPlacement, "ltr" | "rtl", PopoverPosition]>([
    ["top", "ltr", { left: 350, top: 138, side: "top", arrow: 150 }],
    ["bottom", "ltr", { left: 350, top: 462, side: "bottom", arrow: 150 }],
    ["left", "ltr", { left: 138, top: 300, side: "left", arrow: 100 }],
    ["right", "rtl", { left: 562, top: 300, side: "right", arrow: 100 }],
    ["start", "ltr", { left: 138, top: 300, side: "left", arrow: 100 }],
    ["end", "ltr", { left: 562, top: 300, side: "right", arrow: 100 }],
    ["start", "rtl", { left: 562, top: 300, side: "right", arrow: 100 }],
    ["end", "rtl", { left: 138, top: 300, side: "left", arrow: 100 }],
  ])("%s in %s with room everywhere", (placement, dir, expected) => {
    expect(place(middle, placement, dir)).toEqual(expected);
  });

  it("flips to the opposite side only when that one has room", () => {
    // "end" in Arabic opens to the left, or to the right when the anchor is at the left edge.
    const nearLeft: Box = { left: 20, top: 350, width: 100, height: 40 };
    expect(place(nearLeft, "end", "rtl").side).toBe("right");
    const nearTop: Box = { left: 450, top: 10, width: 100, height: 40 };
    expect(place(nearTop, "top").side).toBe("bottom");
    // Neither side fits: the asked side stays, clamped inside the window.
    const tall: Box = { left: 450, top: 100, width: 100, height: 600 };
    expect(place(tall, "top")).toMatchObject({ side: "top", top: 8 });
  });

  it("clamps the bubble 8 px inside the window and the arrow 18 px from its ends", () => {
    const corner: Box = { left: 2, top: 2, width: 20, height: 20 };
    expect(place(corner, "bottom")).toEqual({ left: 8, top: 34, side: "bottom", arrow: 18 });
    const farRight: Box = { left: 975, top: 780, width: 20, height: 14 };
    expect(place(farRight, "top")).toEqual({ left: 692, top: 568, side: "top", arrow: 282 });
    const bottomEdge: Box = { left: 100, top: 785, width: 40, height: 10 };
    expect(place(bottomEdge, "right")).toEqual({ left: 152, top: 592, side: "right", arrow: 182 });
  });

  it("centres the bubble without an arrow when there is no anchor", () => {
    expect(place(null, "end", "rtl")).toEqual({ left: 350, top: 300, side: null, arrow: null });
  });
});

describe("spotlightBox", () => {
  it.each<[string, Box, Box]>([
    ["grows 6 px on each side", { left: 100, top: 100, width: 40, height: 32 }, { left: 94, top: 94, width: 52, height: 44 }],
    // An icon-rail entry 4 px from the window's left edge: its ring is kept 2 px inside the window.
    ["stops 2 px inside the left edge", { left: 4, top: 44, width: 48, height: 32 }, { left: 2, top: 38, width: 56, height: 44 }],
    ["stops 2 px inside the right and bottom edges", { left: 950, top: 764, width: 46, height: 32 }, { left: 944, top: 758, width: 54, height: 40 }],
    ["keeps a box out of view as it is", { left: 100, top: 900, width: 40, height: 20 }, { left: 94, top: 894, width: 52, height: 32 }],
  ])("%s", (_, anchor, expected) => {
    expect(spotlightBox(anchor, viewport)).toEqual(expected);
  });
});
