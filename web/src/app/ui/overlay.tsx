// Pieces every overlay shares: the portal into the document body, the leaving state, and open
// state that works controlled or on its own.
import { useCallback, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useMotionTokens } from "../theme";

/** Renders into the document body, above the page's own stacking. */
export function Portal({ children }: { children: ReactNode }) {
  if (typeof document === "undefined") return null;
  return createPortal(children, document.body);
}

/**
 * Attributes of an overlay that is animating out: hidden from assistive technology and inert
 * (no pointer or key input, nothing focusable), while it keeps its last content on screen.
 */
export function leavingProps(leaving: boolean): Record<string, string> {
  return leaving ? { "aria-hidden": "true", inert: "" } : {};
}

/** True while motion is reduced: the style sheet has zeroed the motion durations. */
export function useReducedMotionTokens(): boolean {
  const tokens = useMotionTokens();
  return tokens.base === 0 && tokens.fast === 0 && tokens.slow === 0;
}

/**
 * Open state that the parent controls when it passes `open`, else kept here. Every change is
 * reported through `onOpenChange` either way.
 */
export function useOpenState(open: boolean | undefined, onOpenChange: ((open: boolean) => void) | undefined, initial = false) {
  const [own, setOwn] = useState(initial);
  const controlled = open !== undefined;
  const current = controlled ? open : own;
  const setOpen = useCallback(
    (next: boolean) => {
      if (!controlled) setOwn(next);
      onOpenChange?.(next);
    },
    [controlled, onOpenChange],
  );
  return [current, setOpen] as const;
}
