/**
 * Small hooks shared by the tour and the first-cheque guide: waiting for other dialogs to close,
 * finding an anchor once it stands still, ending a coach bubble whose page the user left, and
 * keeping focus on the bubble.
 */
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { useLatest } from "@/app/ui/useLatest";
import { spotlightBox, type Box } from "./placeTourPopover";
import { watchPage } from "./pageWatch";
import { focusUntilInside } from "@/app/ui/focus";

/**
 * True when the page holds a dialog or alert dialog that is not hidden from assistive technology,
 * is not a coach bubble and does not contain `except`.
 */
export function isOverlayOpen(except?: Element | null): boolean {
  for (const dialog of document.querySelectorAll('[role="dialog"], [role="alertdialog"]')) {
    if (dialog.closest('[aria-hidden="true"]')) continue;
    if (dialog.querySelector("[data-coach-next]")) continue;
    if (except && dialog.contains(except)) continue;
    return true;
  }
  return false;
}

export interface ClearOfOverlaysOptions {
  /** Stop watching once clear, so a dialog opened later does not hide what already shows. */
  untilOpen?: boolean;
  /** A dialog that contains this element does not count. */
  inside?: Element | null;
}

/** True while `active` and no other dialog is open. */
export function useClearOfOverlays(active: boolean, { untilOpen = false, inside = null }: ClearOfOverlaysOptions = {}): boolean {
  const [clear, setClear] = useState(false);
  const latched = useRef(false);
  useEffect(() => {
    if (!active) {
      latched.current = false;
      setClear(false);
      return;
    }
    if (untilOpen && latched.current) return;
    let stop: (() => void) | null = null;
    const check = () => {
      const now = !isOverlayOpen(inside);
      setClear(now);
      if (now && untilOpen) {
        latched.current = true;
        stop?.();
        stop = null;
      }
    };
    stop = watchPage(check);
    check();
    return () => stop?.();
  }, [active, untilOpen, inside]);
  return active && clear;
}

/** True once `key` has stayed the same for `ms` milliseconds (never for a null key). */
export function useDelayFlag(key: unknown, ms: number): boolean {
  const [passed, setPassed] = useState<{ key: unknown } | null>(null);
  useEffect(() => {
    if (key === null) return;
    const timer = setTimeout(() => setPassed({ key }), ms);
    return () => clearTimeout(timer);
  }, [key, ms]);
  return key !== null && passed !== null && Object.is(passed.key, key);
}

/**
 * For a coach bubble tied to a page: `onEnd` runs at once when the page was reached and then left,
 * or after `ms` when it is never reached. While `paused` (another dialog open) the wait starts
 * again. A null key is inactive.
 */
export function useEndWhenLeft(key: unknown, reached: boolean, onEnd: () => void, ms: number, paused = false): void {
  const latestEnd = useLatest(onEnd);
  const reachedFor = useRef<{ key: unknown } | null>(null);
  useEffect(() => {
    if (key === null) {
      reachedFor.current = null;
      return;
    }
    const wasReached = reachedFor.current !== null && Object.is(reachedFor.current.key, key);
    if (reached) {
      reachedFor.current = { key };
      return;
    }
    if (wasReached) {
      reachedFor.current = null;
      latestEnd.current();
      return;
    }
    if (paused) return;
    const timer = setTimeout(() => latestEnd.current(), ms);
    return () => clearTimeout(timer);
  }, [key, reached, ms, paused, latestEnd]);
}

/** True from the first time `ready` is true for `key` until the key changes. */
export function useLatchedReady(key: unknown, ready: boolean): boolean {
  const [latched, setLatched] = useState<{ key: unknown } | null>(null);
  const isLatched = latched !== null && Object.is(latched.key, key);
  useEffect(() => {
    if (ready && !isLatched) setLatched({ key });
  }, [ready, isLatched, key]);
  return isLatched || ready;
}

function isInvisible(element: Element): boolean {
  for (let node: Element | null = element; node; node = node.parentElement) {
    if (getComputedStyle(node).opacity === "0") return true;
  }
  return false;
}

const sameRect = (a: DOMRect, b: DOMRect) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

export interface TourAnchorState {
  anchor: Element | null;
  /** Its position and size stayed the same over two frames while it was visible. */
  settled: boolean;
}

/** The first element matching one of `selectors`, looked up again on every change of the page. */
export function useTourAnchor(selectors: readonly string[] | null): TourAnchorState {
  const key = selectors ? selectors.join("\n") : null;
  const [state, setState] = useState<TourAnchorState & { key: string | null }>({ key: null, anchor: null, settled: false });
  useEffect(() => {
    setState({ key, anchor: null, settled: false });
    if (key === null) return;
    const list = key.split("\n");
    let anchor: Element | null = null;
    let settled = false;
    let last: DOMRect | null = null;
    let still = 0;
    let frame: number | null = null;

    const measure = () => {
      frame = null;
      if (!anchor || settled) return;
      const rect = anchor.getBoundingClientRect();
      if (isInvisible(anchor) || last === null || !sameRect(rect, last)) still = 0;
      else still += 1;
      last = rect;
      if (still >= 2) {
        settled = true;
        setState({ key, anchor, settled: true });
        return;
      }
      frame = requestAnimationFrame(measure);
    };
    const find = () => {
      let found: Element | null = null;
      for (const selector of list) {
        found = document.querySelector(selector);
        if (found) break;
      }
      if (found === anchor) return;
      anchor = found;
      settled = false;
      last = null;
      still = 0;
      setState({ key, anchor, settled: false });
      if (frame !== null) cancelAnimationFrame(frame);
      frame = anchor ? requestAnimationFrame(measure) : null;
    };
    const stop = watchPage(find);
    find();
    return () => {
      stop();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [key]);
  // Until the effect has looked, an earlier lookup's anchor does not count for new selectors.
  return state.key === key ? { anchor: state.anchor, settled: state.settled } : { anchor: null, settled: false };
}

/** The spotlight around `anchor` (its rectangle grown, kept inside the window), kept up to date. */
export function useSpotlightRect(anchor: Element | null): Box | null {
  const [box, setBox] = useState<Box | null>(null);
  useLayoutEffect(() => {
    if (!anchor) {
      setBox(null);
      return;
    }
    const measure = () => {
      const rect = anchor.getBoundingClientRect();
      setBox((previous) => {
        const next = spotlightBox(rect, { width: window.innerWidth, height: window.innerHeight });
        return previous && previous.left === next.left && previous.top === next.top && previous.width === next.width && previous.height === next.height
          ? previous
          : next;
      });
    };
    measure();
    const resize = new ResizeObserver(measure);
    resize.observe(anchor);
    resize.observe(document.documentElement);
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    return () => {
      resize.disconnect();
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
    };
  }, [anchor]);
  return box;
}

const KEEP_FOCUS_FRAMES = 30;

/**
 * While `active`, focus stays on `primary`: it is focused every frame until focus is inside
 * `container` (at most 30 frames), and again whenever focus falls back to the page body.
 */
export function useKeepFocus(container: RefObject<HTMLElement | null>, primary: RefObject<HTMLElement | null>, active: boolean, key?: unknown): void {
  useEffect(() => {
    if (!active) return;
    const stopTrying = focusUntilInside(
      () => container.current,
      () => primary.current,
      { frames: KEEP_FOCUS_FRAMES, firstNow: true },
    );
    const onFocusOut = () => {
      // Where focus went is known only after the event.
      requestAnimationFrame(() => {
        if (document.activeElement === document.body || document.activeElement === null) primary.current?.focus({ preventScroll: true });
      });
    };
    document.addEventListener("focusout", onFocusOut);
    return () => {
      stopTrying();
      document.removeEventListener("focusout", onFocusOut);
    };
  }, [active, container, primary, key]);
}
