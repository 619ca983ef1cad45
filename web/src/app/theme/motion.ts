import { useSyncExternalStore } from "react";

export type CubicBezier = readonly [number, number, number, number];

/** Animation timings of the script side, in seconds, read from the style sheet's tokens. */
export interface MotionTokens {
  fast: number;
  base: number;
  slow: number;
  standard: CubicBezier;
  emphasized: CubicBezier;
}

export type MotionDuration = "fast" | "base" | "slow";
export type MotionEasing = "standard" | "emphasized";

/** Used only where a token cannot be read; the style sheet's own values win. */
export const motionFallbacks: Readonly<MotionTokens> = Object.freeze({
  fast: 0.11,
  base: 0.19,
  slow: 0.28,
  standard: Object.freeze([0.2, 0, 0, 1] as const),
  emphasized: Object.freeze([0.05, 0.7, 0.1, 1] as const),
});

const durationProperties: Readonly<Record<MotionDuration, string>> = {
  fast: "--motion-fast",
  base: "--motion-base",
  slow: "--motion-slow",
};
const easingProperties: Readonly<Record<MotionEasing, string>> = {
  standard: "--ease-standard",
  emphasized: "--ease-emphasized",
};

const DURATION = /^(\d+(?:\.\d*)?|\.\d+)([a-z]*)$/;

/** Seconds from a duration token ("190ms", ".19s", "0"); anything else gives `fallback`. */
export function parseDuration(text: string, fallback: number): number {
  const match = DURATION.exec(text.trim().toLowerCase());
  if (!match) return fallback;
  const value = Number(match[1]);
  const unit = match[2];
  if (!Number.isFinite(value)) return fallback;
  if (value === 0) return 0;
  if (unit === "ms") return value / 1000;
  if (unit === "s") return value;
  return fallback;
}

const easingKeywords: Readonly<Record<string, CubicBezier>> = {
  linear: [0, 0, 1, 1],
  ease: [0.25, 0.1, 0.25, 1],
  "ease-in": [0.42, 0, 1, 1],
  "ease-out": [0, 0, 0.58, 1],
  "ease-in-out": [0.42, 0, 0.58, 1],
};

const CUBIC_BEZIER = /^cubic-bezier\(([^()]*)\)$/;
const NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?$/;

/** The four control values of an easing token; anything else gives `fallback`. */
export function parseEasing(text: string, fallback: CubicBezier): CubicBezier {
  const token = text.trim().toLowerCase();
  const keyword = easingKeywords[token];
  if (keyword) return keyword;
  const match = CUBIC_BEZIER.exec(token);
  if (!match) return fallback;
  const parts = match[1]!.split(",").map((part) => part.trim());
  if (parts.length !== 4 || !parts.every((part) => NUMBER.test(part))) return fallback;
  const [x1, y1, x2, y2] = parts.map(Number) as [number, number, number, number];
  if (![x1, y1, x2, y2].every(Number.isFinite)) return fallback;
  if (x1 < 0 || x1 > 1 || x2 < 0 || x2 > 1) return fallback;
  return [x1, y1, x2, y2];
}

/** The motion tokens from the root element's computed style; the fallbacks where there is none. */
export function readMotionTokens(root?: Element): MotionTokens {
  const element = root ?? (typeof document === "undefined" ? undefined : document.documentElement);
  if (!element || typeof getComputedStyle !== "function") return { ...motionFallbacks };
  let style: CSSStyleDeclaration;
  try {
    style = getComputedStyle(element);
  } catch {
    return { ...motionFallbacks };
  }
  const read = (property: string): string => style.getPropertyValue(property) ?? "";
  return {
    fast: parseDuration(read(durationProperties.fast), motionFallbacks.fast),
    base: parseDuration(read(durationProperties.base), motionFallbacks.base),
    slow: parseDuration(read(durationProperties.slow), motionFallbacks.slow),
    standard: parseEasing(read(easingProperties.standard), motionFallbacks.standard),
    emphasized: parseEasing(read(easingProperties.emphasized), motionFallbacks.emphasized),
  };
}

export function sameMotionTokens(a: MotionTokens, b: MotionTokens): boolean {
  const sameCurve = (x: CubicBezier, y: CubicBezier) => x.every((value, i) => value === y[i]);
  return a.fast === b.fast && a.base === b.base && a.slow === b.slow && sameCurve(a.standard, b.standard) && sameCurve(a.emphasized, b.emphasized);
}

// One snapshot for the page. While someone listens, the root's attributes and the system's
// reduced-motion preference are watched; without listeners the next read refreshes it.
let snapshot: MotionTokens | null = null;
const listeners = new Set<() => void>();
let stopWatching: (() => void) | null = null;

function refresh(): void {
  const next = readMotionTokens();
  if (snapshot && sameMotionTokens(snapshot, next)) return;
  snapshot = next;
  for (const listener of [...listeners]) listener();
}

function watch(): () => void {
  if (typeof document === "undefined") return () => {};
  const observer = typeof MutationObserver === "function" ? new MutationObserver(refresh) : null;
  observer?.observe(document.documentElement, { attributes: true, attributeFilter: ["data-reduce-motion", "data-theme", "class"] });
  const query = typeof matchMedia === "function" ? matchMedia("(prefers-reduced-motion: reduce)") : null;
  query?.addEventListener("change", refresh);
  return () => {
    observer?.disconnect();
    query?.removeEventListener("change", refresh);
  };
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) {
    refresh();
    stopWatching = watch();
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      stopWatching?.();
      stopWatching = null;
    }
  };
}

/** The current motion tokens, for code outside components. */
export function currentMotionTokens(): MotionTokens {
  if (listeners.size === 0 || !snapshot) {
    // The same object while nothing changed, as React's external-store contract asks.
    const next = readMotionTokens();
    if (!snapshot || !sameMotionTokens(snapshot, next)) snapshot = next;
  }
  return snapshot;
}

/** The current motion tokens; the component re-renders when one of them changes. */
export function useMotionTokens(): MotionTokens {
  return useSyncExternalStore(subscribe, currentMotionTokens, () => motionFallbacks);
}

/**
 * The transition handed to the animation library. Every animated component takes its timing from
 * here, so reduced motion (zero durations) stops every script animation at once.
 */
export function motionTransition(
  duration: MotionDuration,
  easing: MotionEasing = "standard",
  tokens: MotionTokens = currentMotionTokens(),
): { duration: number; ease: [number, number, number, number] } {
  return { duration: tokens[duration], ease: [...tokens[easing]] as [number, number, number, number] };
}
