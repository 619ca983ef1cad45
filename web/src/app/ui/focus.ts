// Focus and keyboard rules every modal overlay shares: where focus goes when it opens, where it
// goes back to when it closes, Tab kept inside, Escape, and closing from the backdrop.
import { useLayoutEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent as ReactMouseEvent, type RefObject } from "react";

/**
 * Elements that take focus: links with an address; buttons, inputs (not hidden ones), selects and
 * text areas that are not disabled; elements with a tab index other than −1; editable content.
 * Elements inside something hidden or inert are excluded by `focusableElements`.
 */
export const focusableSelector = [
  "a[href]",
  "button:not([disabled])",
  'input:not([disabled]):not([type="hidden"])',
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable]:not([contenteditable="false"])',
].join(", ");

/** The focusable elements inside `container`, in document order. */
export function focusableElements(container: Element): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(focusableSelector)).filter((element) => !isInsideHiddenOrInert(element));
}

function isInsideHiddenOrInert(element: Element): boolean {
  return element.closest("[hidden], [inert]") !== null;
}

/** Where focus goes when an overlay opens: marked autofocus, then the first outside the header. */
function initialFocusTarget(container: HTMLElement): HTMLElement {
  const marked = Array.from(container.querySelectorAll<HTMLElement>("[data-autofocus]")).find((element) => !isInsideHiddenOrInert(element));
  if (marked) return marked;
  const focusable = focusableElements(container);
  const outsideHeader = focusable.find((element) => element.closest("[data-overlay-header]") === null);
  return outsideHeader ?? focusable[0] ?? container;
}

/**
 * While `active`, the overlay in `ref` holds focus: on activation the first element marked
 * `data-autofocus`, else the first focusable element outside its header (`data-overlay-header`),
 * else the first focusable element, else the overlay itself — unless focus already is inside.
 * When it deactivates (an overlay starting to leave) or unmounts, once: if focus is on the body or
 * inside the overlay's backdrop (`data-overlay-backdrop`), it goes back to the element that had it
 * before, when that is still in the page.
 */
export function useFocusTrap(ref: RefObject<HTMLElement | null>, active: boolean): void {
  const opener = useRef<Element | null>(null);
  useLayoutEffect(() => {
    if (!active) return;
    const container = ref.current;
    opener.current = document.activeElement;
    if (container && !container.contains(document.activeElement)) initialFocusTarget(container).focus({ preventScroll: true });
    return () => {
      const previous = opener.current;
      opener.current = null;
      const focused = document.activeElement;
      const backdrop = container?.closest("[data-overlay-backdrop]") ?? container;
      const focusIsLost = focused === null || focused === document.body || (backdrop?.contains(focused) ?? false);
      if (!focusIsLost) return;
      if (previous instanceof HTMLElement && previous !== document.body && previous.isConnected) previous.focus({ preventScroll: true });
    };
  }, [active, ref]);
  useRefocusWhenRemoved(ref, active);
}

/**
 * While `active`: when the element that had focus inside the overlay is taken out of it (a step of
 * a dialog replaced by the next), focus would fall to the page's body, where the overlay's keys no
 * longer reach it (no Escape, no Tab kept inside). It goes to the overlay's first target instead.
 */
function useRefocusWhenRemoved(ref: RefObject<HTMLElement | null>, active: boolean): void {
  useLayoutEffect(() => {
    const container = ref.current;
    if (!active || !container) return;
    let lastFocused: Element | null = container.contains(document.activeElement) ? document.activeElement : null;
    const remember = (event: FocusEvent) => {
      lastFocused = event.target as Element;
    };
    const observer = new MutationObserver(() => {
      const focused = document.activeElement;
      const lost = focused === null || focused === document.body;
      if (lost && lastFocused !== null && !container.contains(lastFocused)) {
        lastFocused = null;
        initialFocusTarget(container).focus({ preventScroll: true });
      }
    });
    container.addEventListener("focusin", remember);
    observer.observe(container, { childList: true, subtree: true });
    return () => {
      container.removeEventListener("focusin", remember);
      observer.disconnect();
    };
  }, [active, ref]);
}

type AnyKeyboardEvent = KeyboardEvent | ReactKeyboardEvent;

/**
 * The overlay's keys. Escape, unless another handler took it already, stops here and closes the
 * overlay when `close` is given (a non-dismissible overlay passes null). Tab and Shift+Tab wrap
 * around inside `container`; with nothing focusable, focus stays on the overlay.
 */
export function trapKeys(event: AnyKeyboardEvent, container: HTMLElement | null, close: (() => void) | null): void {
  if (!container || event.defaultPrevented) return;
  if (event.key === "Escape") {
    event.preventDefault();
    event.stopPropagation();
    close?.();
    return;
  }
  if (event.key !== "Tab") return;
  const focusable = focusableElements(container);
  const focused = document.activeElement;
  if (focusable.length === 0) {
    event.preventDefault();
    container.focus({ preventScroll: true });
    return;
  }
  const first = focusable[0]!;
  const last = focusable[focusable.length - 1]!;
  if (event.shiftKey) {
    if (focused === first || focused === container) {
      event.preventDefault();
      last.focus();
    }
  } else if (focused === last || focused === container) {
    event.preventDefault();
    first.focus();
  }
}

export interface BackdropHandlers {
  onMouseDown(event: ReactMouseEvent<HTMLElement>): void;
  onClick(event: ReactMouseEvent<HTMLElement>): void;
}

/**
 * Closing from the backdrop: a click closes only when the press started and the click ended on
 * the backdrop itself, so a drag that begins in a text field and ends outside the dialog does not.
 * A press on the backdrop also keeps focus where it was.
 */
export function backdropClose(close: () => void): BackdropHandlers {
  let pressedOnBackdrop = false;
  return {
    onMouseDown(event) {
      pressedOnBackdrop = event.target === event.currentTarget;
      if (pressedOnBackdrop) event.preventDefault();
    },
    onClick(event) {
      const closes = pressedOnBackdrop && event.target === event.currentTarget;
      pressedOnBackdrop = false;
      if (closes) close();
    },
  };
}

export interface FocusRetry {
  /** How many frames it keeps trying. */
  frames: number;
  /** The first try runs at once rather than on the next frame. */
  firstNow: boolean;
}

/**
 * Hands focus to `target()` every frame until focus is inside `within()`, for at most `frames`
 * frames: an element that places itself before it can hold focus gets it as soon as it can.
 * Answers the function that stops trying.
 */
export function focusUntilInside(
  within: () => HTMLElement | null,
  target: () => HTMLElement | null | undefined,
  { frames, firstNow }: FocusRetry,
): () => void {
  let tries = 0;
  let frame: number | null = null;
  const tryFocus = () => {
    frame = null;
    const box = within();
    if (box && box.contains(document.activeElement)) return;
    target()?.focus({ preventScroll: true });
    tries += 1;
    if (tries < frames) frame = requestAnimationFrame(tryFocus);
  };
  if (firstNow) tryFocus();
  else frame = requestAnimationFrame(tryFocus);
  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
  };
}
