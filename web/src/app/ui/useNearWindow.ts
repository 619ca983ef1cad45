import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

/** Calls `onNear` once `element` comes near the visible part of the list; answers how to stop watching. */
export type WatchNear = (element: Element, onNear: () => void) => () => void;

/** The box that scrolls `element`, or null for the window. */
function scrollingBox(element: Element): Element | null {
  for (let box = element.parentElement; box && box !== document.documentElement && box !== document.body; box = box.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(box).overflowY)) return box;
  }
  return null;
}

/**
 * One observer for a list's many elements, telling each once it comes within a screenful of what
 * is shown: work an element needs only to be seen can wait until then, yet be done before it is
 * scrolled to. Where the browser has no observer, every element is near at once.
 */
export function useNearWindow(): WatchNear {
  const observer = useRef<IntersectionObserver | null>(null);
  const waiting = useRef(new Map<Element, () => void>());
  useEffect(() => () => observer.current?.disconnect(), []);
  return useCallback((element, onNear) => {
    if (typeof IntersectionObserver === "undefined") {
      onNear();
      return () => {};
    }
    observer.current ??= new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const near = waiting.current.get(entry.target);
          if (!entry.isIntersecting || !near) continue;
          waiting.current.delete(entry.target);
          observer.current?.unobserve(entry.target);
          near();
        }
      },
      { root: scrollingBox(element), rootMargin: "100% 0px" },
    );
    waiting.current.set(element, onNear);
    observer.current.observe(element);
    return () => {
      waiting.current.delete(element);
      observer.current?.unobserve(element);
    };
  }, []);
}

/**
 * Whether the element in `ref` is near the visible part of its list: from the start when `atOnce`
 * (and everywhere the browser cannot tell), else once `watchNear` says so; once near, it stays so.
 * Answers that, and how to make it near at once.
 */
export function useNearOnce(ref: RefObject<Element | null>, atOnce: boolean, watchNear: WatchNear): [near: boolean, bringNear: () => void] {
  const [near, setNear] = useState(() => atOnce || typeof IntersectionObserver === "undefined");
  useEffect(() => {
    if (near || !ref.current) return;
    return watchNear(ref.current, () => setNear(true));
  }, [near, ref, watchNear]);
  const bringNear = useCallback(() => setNear(true), []);
  return [near, bringNear];
}
