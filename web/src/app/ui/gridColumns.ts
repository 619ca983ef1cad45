// Columns of the card and thumbnail grids: as many as fit at their minimum width, then shared out
// up to their maximum.

export const GRID_GAP_PX = 12;

export interface GridColumns {
  count: number;
  /** px, cut to two decimals. */
  width: number;
}

/** Null before the width is known (0 or less): the browser's own fill stands in. */
export function gridColumns(innerWidth: number, minPx: number, maxPx: number, gap = GRID_GAP_PX): GridColumns | null {
  if (!(innerWidth > 0)) return null;
  const count = Math.max(1, Math.floor((innerWidth + gap) / (minPx + gap)));
  const width = Math.min(maxPx, (innerWidth - gap * (count - 1)) / count);
  return { count, width: Math.floor(width * 100) / 100 };
}

/** The style before the first measurement: columns between the minimum (or the full width) and the maximum. */
export function fallbackColumns(minPx: number, maxPx: number): string {
  return `repeat(auto-fill, minmax(min(${minPx}px, 100%), ${maxPx}px))`;
}
