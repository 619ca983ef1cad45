// Where a menu or a tooltip goes on screen, worked out with @floating-ui/dom after it renders.
// Placements are handed over in physical terms (left/right) with the library's own right-to-left
// handling switched off: start and end are resolved here, by `directionOf` the anchor.
import { computePosition, flip, offset, platform, shift, type Placement, type VirtualElement } from "@floating-ui/dom";
import { directionOf, type Direction } from "../theme";

/** A menu's anchor: an element, or a point in window pixels. */
export type Anchor = Element | { x: number; y: number };

export interface Position {
  x: number;
  y: number;
  placement: Placement;
}

/** Every placement is already physical when it reaches the library. */
const physicalPlatform = { ...platform, isRTL: () => false };

/** Keeps overlays this far from every window edge. */
export const EDGE_MARGIN = 4;

function pointElement(point: { x: number; y: number }): VirtualElement {
  return {
    getBoundingClientRect: () => ({ x: point.x, y: point.y, top: point.y, left: point.x, right: point.x, bottom: point.y, width: 0, height: 0 }),
  };
}

export function isPoint(anchor: Anchor): anchor is { x: number; y: number } {
  return !(anchor instanceof Element);
}

/** "start" or "end" of an edge in `direction`, as the library's physical alignment. */
function physicalAlignment(align: "start" | "end", direction: Direction): "start" | "end" {
  return (align === "end") === (direction === "ltr") ? "end" : "start";
}

/**
 * A menu at an element: 4 px below it (above when it would pass the bottom margin and fits there),
 * its start or end edge on the anchor's, in the anchor's reading direction. At a point: starting
 * (or ending) there, flipping across the point where it would leave the window. Both are then
 * clamped 4 px inside the window.
 */
export async function placeMenu(anchor: Anchor, floating: HTMLElement, align: "start" | "end"): Promise<Position> {
  const point = isPoint(anchor);
  const direction = directionOf(point ? null : anchor);
  const placement = `bottom-${physicalAlignment(align, direction)}` as Placement;
  const reference = point ? pointElement(anchor) : anchor;
  const middleware = point
    ? [flip({ crossAxis: true, flipAlignment: true, padding: EDGE_MARGIN }), shift({ padding: EDGE_MARGIN, crossAxis: true })]
    : [
        offset(EDGE_MARGIN),
        flip({ crossAxis: false, fallbackPlacements: [placement.replace("bottom", "top") as Placement], fallbackStrategy: "initialPlacement", padding: EDGE_MARGIN }),
        shift({ padding: EDGE_MARGIN, crossAxis: true }),
      ];
  const { x, y, placement: final } = await computePosition(reference, floating, { strategy: "fixed", placement, middleware, platform: physicalPlatform });
  return { x, y, placement: final };
}

export type TooltipSide = "top" | "bottom" | "left" | "right" | "start" | "end";

const OPPOSITE: Readonly<Record<"top" | "bottom" | "left" | "right", Placement>> = { top: "bottom", bottom: "top", left: "right", right: "left" };

/** A tooltip centred on its element's side, 6 px away, moved to the opposite side near an edge. */
export async function placeTooltip(element: Element, floating: HTMLElement, side: TooltipSide): Promise<Position> {
  const direction = directionOf(element);
  const physical = side === "start" ? (direction === "rtl" ? "right" : "left") : side === "end" ? (direction === "rtl" ? "left" : "right") : side;
  const middleware = [
    offset(6),
    flip({ crossAxis: false, fallbackPlacements: [OPPOSITE[physical]], fallbackStrategy: "initialPlacement", padding: EDGE_MARGIN }),
    shift({ padding: EDGE_MARGIN, crossAxis: true }),
  ];
  const { x, y, placement } = await computePosition(element, floating, { strategy: "fixed", placement: physical, middleware, platform: physicalPlatform });
  return { x, y, placement };
}

/** A drop-down list under its field or trigger, above it only when it fits there and not below. */
export async function placeBelow(element: Element, floating: HTMLElement): Promise<Position> {
  const placement: Placement = directionOf(element) === "rtl" ? "bottom-end" : "bottom-start";
  const middleware = [
    offset(EDGE_MARGIN),
    flip({ crossAxis: false, fallbackPlacements: [placement.replace("bottom", "top") as Placement], fallbackStrategy: "initialPlacement", padding: EDGE_MARGIN }),
    shift({ padding: EDGE_MARGIN, crossAxis: true }),
  ];
  const { x, y, placement: final } = await computePosition(element, floating, { strategy: "fixed", placement, middleware, platform: physicalPlatform });
  return { x, y, placement: final };
}

/** Writes a position onto the floating element (fixed, in window pixels). */
export function applyPosition(floating: HTMLElement, position: Position): void {
  floating.style.left = `${Math.round(position.x * 100) / 100}px`;
  floating.style.top = `${Math.round(position.y * 100) / 100}px`;
  floating.dataset.placement = position.placement;
}
