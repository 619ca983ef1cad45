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
  className?: string;
}

function ResponsiveGrid({ children, minPx, maxPx, label, role, wrapItems, className }: ResponsiveGridProps) {
  const box = useRef<HTMLDivElement | null>(null);
  const columns = gridColumns(useElementWidth(box), minPx, maxPx);
  const style: CSSProperties = {
    gap: GRID_GAP_PX,
    gridTemplateColumns: columns ? `repeat(${columns.count}, ${columns.width}px)` : fallbackColumns(minPx, maxPx),
  };
  return (
    <div ref={box} role={role === "list" ? "list" : undefined} aria-label={role === "list" ? label : undefined} data-columns={columns?.count} className={joinClasses("grid min-w-0", className)} style={style}>
      {role === "list" && wrapItems
        ? Children.map(children, (child) =>
            child === null || child === undefined || child === false ? null : (
              <div role="listitem" className="min-w-0">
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
  className?: string;
}

/** Cards in as many columns as fit; with `role` "list" each card is a list item. */
export function CardGrid({ children, minCardPx = 240, maxCardPx = 320, label, role = "list", wrapItems = true, className }: CardGridProps) {
  return (
    <ResponsiveGrid minPx={minCardPx} maxPx={maxCardPx} label={label} role={role} wrapItems={wrapItems} className={className}>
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
