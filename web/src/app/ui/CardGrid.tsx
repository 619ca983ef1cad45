import { Children, useRef, type CSSProperties, type ReactNode } from "react";
import { joinClasses } from "../theme";
import { fallbackColumns, GRID_GAP_PX, gridColumns } from "./gridColumns";
import { useElementWidth } from "./useElementWidth";

interface ResponsiveGridProps {
  children?: ReactNode;
  minPx: number;
  maxPx: number;
  label?: string;
  role: "list" | "none";
  /** Wraps each child in a list item (thumbnails are list items themselves). */
  wrapItems: boolean;
  /** The wrapped items out of sight are laid out and painted only as they near the view. */
  lazyItems?: boolean;
  className?: string;
}

// What is skipped is also clipped to the item's box, so the box reaches 8 px around its card for
// the card's ring and focus outline. An item not drawn yet keeps the height of a card, then its own
// once drawn.
const lazyItemClass = "-m-2 p-2 [content-visibility:auto] [contain-intrinsic-block-size:auto_15rem]";

function ResponsiveGrid({ children, minPx, maxPx, label, role, wrapItems, lazyItems = false, className }: ResponsiveGridProps) {
  const box = useRef<HTMLDivElement | null>(null);
  const width = useElementWidth(box);
  const columns = gridColumns(width ?? 0, minPx, maxPx);
  const style: CSSProperties = {
    gap: GRID_GAP_PX,
    gridTemplateColumns: columns ? `repeat(${columns.count}, ${columns.width}px)` : fallbackColumns(minPx, maxPx),
  };
  // The items come in once the grid's width is known, still before the page is painted: their
  // first layout is in their own columns, not in the browser's fill and then again.
  return (
    <div ref={box} role={role === "list" ? "list" : undefined} aria-label={role === "list" ? label : undefined} data-columns={columns?.count} className={joinClasses("grid min-w-0", className)} style={style}>
      {width === null
        ? null
        : role === "list" && wrapItems
          ? Children.map(children, (child) =>
              child === null || child === undefined || child === false ? null : (
                <div role="listitem" className={joinClasses("min-w-0", lazyItems && lazyItemClass)}>
                  {child}
                </div>
              ),
            )
          : children}
    </div>
  );
}

export interface CardGridProps {
  children?: ReactNode;
  minCardPx?: number;
  maxCardPx?: number;
  label?: string;
  role?: "list" | "none";
  /** False: each child is a list item of its own (one the caller may hide), not wrapped in one. */
  wrapItems?: boolean;
  /** For long lists: the cards out of sight are laid out and painted only as they near the view. */
  lazyItems?: boolean;
  className?: string;
}

/** Cards in as many columns as fit; with `role` "list" each card is a list item. */
export function CardGrid({ children, minCardPx = 240, maxCardPx = 320, label, role = "list", wrapItems = true, lazyItems = false, className }: CardGridProps) {
  return (
    <ResponsiveGrid minPx={minCardPx} maxPx={maxCardPx} label={label} role={role} wrapItems={wrapItems} lazyItems={lazyItems} className={className}>
      {children}
    </ResponsiveGrid>
  );
}

export interface ThumbnailGridProps {
  children?: ReactNode;
  minThumbPx?: number;
  label?: string;
  className?: string;
}

/** A list of `Thumbnail`s in as many columns as fit, each at most 1.4 times the minimum wide. */
export function ThumbnailGrid({ children, minThumbPx = 200, label, className }: ThumbnailGridProps) {
  return (
    <ResponsiveGrid minPx={minThumbPx} maxPx={Math.round(minThumbPx * 1.4)} label={label} role="list" wrapItems={false} className={className}>
      {children}
    </ResponsiveGrid>
  );
}
