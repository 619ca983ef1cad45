// Where the grid scrolls, and column widths that hold still while rows scroll in and out.
import { useLayoutEffect, useState, type RefObject } from "react";
import type { DataGridColumn, GridRow } from "./types";

const SCROLLING = /(auto|scroll|overlay)/;

/** The nearest ancestor that scrolls vertically; the document's scroller when none does. */
export function findScrollParent(element: HTMLElement | null): HTMLElement | null {
  let node = element?.parentElement ?? null;
  while (node && node !== document.body && node !== document.documentElement) {
    if (SCROLLING.test(getComputedStyle(node).overflowY)) return node;
    node = node.parentElement;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/**
 * In automatic layout a column is as wide as the widest cell drawn, and only some rows are drawn
 * at a time. The widest width each column has shown is kept as its floor, so columns grow to fit
 * a long value once and never jump back as it scrolls away. Fixed layout needs none of this.
 */
export function useColumnFloor<R extends GridRow>(root: RefObject<HTMLElement | null>, columns: readonly DataGridColumn<R>[], fixed: boolean, lineCount: number): Readonly<Record<string, number>> {
  const [floor, setFloor] = useState<Readonly<Record<string, number>>>({});
  const [forColumns, setForColumns] = useState(columns);
  if (forColumns !== columns) {
    setForColumns(columns);
    setFloor({});
  }
  useLayoutEffect(() => {
    if (fixed || !root.current) return;
    const headers = root.current.querySelectorAll<HTMLTableCellElement>(":scope > table > thead > tr > th[data-col]");
    let grown: Record<string, number> | null = null;
    for (const header of headers) {
      const key = header.dataset.col!;
      // Rounded down, so the floors together never ask for more than the table was given.
      const width = Math.floor(header.getBoundingClientRect().width);
      if (width > (floor[key] ?? 0)) {
        grown ??= { ...floor };
        grown[key] = width;
      }
    }
    if (grown) setFloor(grown);
  });
  // A new set of rows, or a new width to share out, starts afresh.
  useLayoutEffect(() => {
    if (lineCount === 0) setFloor({});
  }, [lineCount]);
  useLayoutEffect(() => {
    const element = root.current;
    if (fixed || !element || typeof ResizeObserver !== "function") return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      setFloor({});
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [root, fixed]);
  return fixed ? {} : floor;
}
