/**
 * Where the first-cheque card sits: lifted above the toasts while they show, never over the page's
 * header block, beside a panel docked at the window's end side, and collapsed as soon as it would
 * cover an element the page keeps clear.
 */
import { useLayoutEffect, useState, type RefObject } from "react";
import { watchPage } from "./pageWatch";

const overlaps = (a: DOMRect, b: DOMRect) =>
  Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

const REM = () => parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
const HEADER_GAP_PX = 8;

/**
 * Calls `onCovers` as soon as the card covers an element marked `data-guide-keep-clear`; nothing is
 * watched while `watching` is false (the card was expanded by hand, or is collapsed already).
 */
export function useCoversKeptClear(card: RefObject<HTMLElement | null>, watching: boolean, onCovers: () => void): void {
  useLayoutEffect(() => {
    if (!watching) return;
    const check = () => {
      const box = card.current?.getBoundingClientRect();
      if (!box) return;
      for (const element of document.querySelectorAll("[data-guide-keep-clear]")) {
        if (overlaps(box, element.getBoundingClientRect())) {
          onCovers();
          return;
        }
      }
    };
    check();
    const stop = watchPage(check);
    const resize = new ResizeObserver(check);
    if (card.current) resize.observe(card.current);
    window.addEventListener("resize", check);
    return () => {
      stop();
      resize.disconnect();
      window.removeEventListener("resize", check);
    };
    // The card's element and what `onCovers` does stay the same for the card's life.
  }, [watching]);
}

/** The card's distance from the window's bottom (px) while toasts show, or null for its own corner. */
export function useLiftAboveToasts(card: RefObject<HTMLElement | null>): number | null {
  const [bottom, setBottom] = useState<number | null>(null);
  useLayoutEffect(() => {
    let stack: Element | null = null;
    let header: Element | null = null;
    const resize = new ResizeObserver(() => place());
    const place = () => {
      const nextStack = document.querySelector("[data-toast-stack]");
      const nextHeader = document.querySelector("main h1")?.parentElement?.parentElement ?? null;
      for (const [old, next] of [
        [stack, nextStack],
        [header, nextHeader],
      ] as const) {
        if (old === next) continue;
        if (old) resize.unobserve(old);
        if (next) resize.observe(next);
      }
      stack = nextStack;
      header = nextHeader;
      const rem = REM();
      const stackHeight = stack && stack.querySelector("[data-toast]:not([data-leaving])") ? stack.getBoundingClientRect().height : 0;
      if (stackHeight <= 0) return setBottom(null);
      let lifted = 1.5 * rem + stackHeight;
      const cardHeight = card.current?.offsetHeight ?? 0;
      if (header) {
        const limit = window.innerHeight - cardHeight - header.getBoundingClientRect().bottom - HEADER_GAP_PX;
        lifted = Math.max(rem, Math.min(lifted, limit));
      } else {
        lifted = rem + stackHeight;
      }
      setBottom(lifted);
    };
    place();
    const stop = watchPage(place);
    if (card.current) resize.observe(card.current);
    window.addEventListener("resize", place);
    return () => {
      stop();
      resize.disconnect();
      window.removeEventListener("resize", place);
    };
  }, []);

  return bottom;
}

/**
 * How far from the window's end edge the card's corner lies (px), or null for its own corner: past
 * every side panel docked at that edge (the editor's properties), which it covered.
 */
export function useBesideDockedPanels(): number | null {
  const [end, setEnd] = useState<number | null>(null);
  useLayoutEffect(() => {
    const place = () => {
      const rtl = getComputedStyle(document.documentElement).direction === "rtl";
      const width = document.documentElement.clientWidth;
      let reach = 0;
      for (const panel of document.querySelectorAll("[data-side-panel=docked]")) {
        const box = panel.getBoundingClientRect();
        if (box.width <= 0) continue;
        const atEnd = rtl ? box.left <= 1 : box.right >= width - 1;
        if (atEnd) reach = Math.max(reach, rtl ? box.right : width - box.left);
      }
      setEnd(reach > 0 ? reach + REM() : null);
    };
    place();
    const stop = watchPage(place);
    window.addEventListener("resize", place);
    return () => {
      stop();
      window.removeEventListener("resize", place);
    };
  }, []);
  return end;
}
