/**
 * Where a coach bubble goes: beside its spotlight on the asked side, or on the opposite side when
 * only that one has room, kept inside the window, with its arrow pointing at the spotlight.
 */
import type { TourPlacement } from "@/app/tour";
import { clampNumber } from "@/app/ui/numberText";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type PopoverSide = "top" | "bottom" | "left" | "right";

/** How far the spotlight grows beyond its anchor on each side. */
export const SPOTLIGHT_MARGIN_PX = 6;
/** The spotlight's ring is drawn this far outside its box. */
export const SPOTLIGHT_RING_PX = 2;

/**
 * The anchor's rectangle grown by the margin, pulled back inside the window where it would cross an
 * edge, so its ring stays whole for an anchor that sits against the edge (the icon rail's entries).
 * An anchor wholly out of view along an axis keeps its grown box there.
 */
export function spotlightBox(anchor: Box, viewport: { width: number; height: number }, margin = SPOTLIGHT_MARGIN_PX): Box {
  const axis = (start: number, length: number, room: number) => {
    const from = Math.max(SPOTLIGHT_RING_PX, start - margin);
    const to = Math.min(room - SPOTLIGHT_RING_PX, start + length + margin);
    return to > from ? [from, to - from] : [start - margin, length + 2 * margin];
  };
  const [left, width] = axis(anchor.left, anchor.width, viewport.width) as [number, number];
  const [top, height] = axis(anchor.top, anchor.height, viewport.height) as [number, number];
  return { left, top, width, height };
}

export interface PopoverRequest {
  /** The anchor's rectangle grown by the spotlight margin; null when there is no anchor. */
  spotlight: Box | null;
  bubble: { width: number; height: number };
  viewport: { width: number; height: number };
  placement: TourPlacement;
  dir: "ltr" | "rtl";
}

export interface PopoverPosition {
  left: number;
  top: number;
  /** The side of the spotlight the bubble sits on; null when centred. */
  side: PopoverSide | null;
  /** Along the edge facing the anchor, from the bubble's left (above/below) or top (beside). */
  arrow: number | null;
}

export const POPOVER_GAP = 12;
export const WINDOW_MARGIN = 8;
export const ARROW_END_MARGIN = 18;

const opposite: Readonly<Record<PopoverSide, PopoverSide>> = { top: "bottom", bottom: "top", left: "right", right: "left" };

function physicalSide(placement: TourPlacement, dir: "ltr" | "rtl"): PopoverSide {
  if (placement === "start") return dir === "rtl" ? "right" : "left";
  if (placement === "end") return dir === "rtl" ? "left" : "right";
  return placement;
}

/** Keeps `value` within [min, max]; when the range is empty, `min` wins (the start stays visible). */

function fits(side: PopoverSide, spot: Box, bubble: PopoverRequest["bubble"], viewport: PopoverRequest["viewport"]): boolean {
  switch (side) {
    case "top":
      return spot.top - POPOVER_GAP - bubble.height >= WINDOW_MARGIN;
    case "bottom":
      return spot.top + spot.height + POPOVER_GAP + bubble.height <= viewport.height - WINDOW_MARGIN;
    case "left":
      return spot.left - POPOVER_GAP - bubble.width >= WINDOW_MARGIN;
    case "right":
      return spot.left + spot.width + POPOVER_GAP + bubble.width <= viewport.width - WINDOW_MARGIN;
  }
}

export function placeTourPopover({ spotlight, bubble, viewport, placement, dir }: PopoverRequest): PopoverPosition {
  if (!spotlight) {
    return { left: (viewport.width - bubble.width) / 2, top: (viewport.height - bubble.height) / 2, side: null, arrow: null };
  }
  const wanted = physicalSide(placement, dir);
  const side = fits(wanted, spotlight, bubble, viewport) || !fits(opposite[wanted], spotlight, bubble, viewport) ? wanted : opposite[wanted];
  const maxLeft = viewport.width - WINDOW_MARGIN - bubble.width;
  const maxTop = viewport.height - WINDOW_MARGIN - bubble.height;
  const centreX = spotlight.left + spotlight.width / 2;
  const centreY = spotlight.top + spotlight.height / 2;

  if (side === "top" || side === "bottom") {
    const rawTop = side === "top" ? spotlight.top - POPOVER_GAP - bubble.height : spotlight.top + spotlight.height + POPOVER_GAP;
    const left = clampNumber(centreX - bubble.width / 2, WINDOW_MARGIN, maxLeft);
    const top = clampNumber(rawTop, WINDOW_MARGIN, maxTop);
    return { left, top, side, arrow: clampNumber(centreX - left, ARROW_END_MARGIN, bubble.width - ARROW_END_MARGIN) };
  }
  const rawLeft = side === "left" ? spotlight.left - POPOVER_GAP - bubble.width : spotlight.left + spotlight.width + POPOVER_GAP;
  const left = clampNumber(rawLeft, WINDOW_MARGIN, maxLeft);
  const top = clampNumber(centreY - bubble.height / 2, WINDOW_MARGIN, maxTop);
  return { left, top, side, arrow: clampNumber(centreY - top, ARROW_END_MARGIN, bubble.height - ARROW_END_MARGIN) };
}
