import { autoUpdate } from "@floating-ui/dom";
import { useLayoutEffect, type RefObject } from "react";
import { applyPosition, placeBelow } from "./placement";

/**
 * Keeps a drop-down list under its field while it shows (and as wide as the field, or at least as
 * wide with `minWidthOnly`), following scrolling and resizing around it.
 */
export function useDropdownPosition(
  shown: boolean,
  reference: RefObject<HTMLElement | null>,
  floating: RefObject<HTMLElement | null>,
  options: { minWidthOnly?: boolean } = {},
): void {
  const { minWidthOnly = false } = options;
  useLayoutEffect(() => {
    const anchor = reference.current;
    const list = floating.current;
    if (!shown || !anchor || !list) return;
    let current = true;
    const update = () => {
      const width = `${anchor.getBoundingClientRect().width}px`;
      if (minWidthOnly) list.style.minWidth = width;
      else list.style.width = width;
      void placeBelow(anchor, list).then((position) => {
        if (!current) return;
        applyPosition(list, position);
        list.style.opacity = "1";
      });
    };
    const stop = autoUpdate(anchor, list, update);
    return () => {
      current = false;
      stop();
    };
  }, [shown, reference, floating, minWidthOnly]);
}
