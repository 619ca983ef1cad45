// @vitest-environment jsdom
import { act, render, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { applyUiPrefs } from "../prefs/applyUiPrefs";
import { joinClasses } from "./classes";
import { directionOf } from "./direction";
import { motionFallbacks, motionTransition, parseDuration, parseEasing, readMotionTokens, useMotionTokens } from "./motion";
import { resolveTheme, useTheme } from "./theme";
import { usePresenceKey } from "./usePresenceKey";

describe("motion tokens", () => {
  it.each([
    ["190ms", 0.19],
    [" .19S ", 0.19],
    ["0.28s", 0.28],
    ["120ms", 0.12],
    ["0", 0],
    ["0s", 0],
    ["0ms", 0],
    ["190", 0.5],
    ["fast", 0.5],
    ["-1s", 0.5],
    ["", 0.5],
    ["1e2ms", 0.5],
    ["12px", 0.5],
  ])("duration %j reads as %f", (text, seconds) => {
    expect(parseDuration(text, 0.5)).toBeCloseTo(seconds, 10);
  });

  const fallback = [9, 9, 9, 9] as const;
  it.each([
    ["cubic-bezier(.2, 0, 0, 1)", [0.2, 0, 0, 1]],
    ["cubic-bezier(0.34,1.36,0.64,1)", [0.34, 1.36, 0.64, 1]],
    ["  Cubic-Bezier( .05 , .7 , .1 , 1 ) ", [0.05, 0.7, 0.1, 1]],
    ["linear", [0, 0, 1, 1]],
    ["ease", [0.25, 0.1, 0.25, 1]],
    ["ease-in", [0.42, 0, 1, 1]],
    ["ease-out", [0, 0, 0.58, 1]],
    ["ease-in-out", [0.42, 0, 0.58, 1]],
    ["cubic-bezier(1.2, 0, 0, 1)", fallback],
    ["cubic-bezier(.2, 0, -0.1, 1)", fallback],
    ["cubic-bezier(.2, 0, 0)", fallback],
    ["cubic-bezier(.2, 0, 0, 1, 1)", fallback],
    ["cubic-bezier(a, 0, 0, 1)", fallback],
    ["steps(4)", fallback],
    ["", fallback],
  ])("easing %j reads as %j", (text, curve) => {
    expect(parseEasing(text, fallback)).toEqual(curve);
  });

  afterEach(() => {
    document.documentElement.removeAttribute("style");
    document.documentElement.removeAttribute("data-reduce-motion");
  });

  it("reads the root's tokens, with the fallbacks for what is missing or bad", () => {
    const root = document.documentElement;
    root.style.setProperty("--motion-fast", ".12s");
    root.style.setProperty("--motion-base", "190ms");
    root.style.setProperty("--motion-slow", "slow");
    root.style.setProperty("--ease-standard", "cubic-bezier(.2, 0, 0, 1)");
    root.style.setProperty("--ease-emphasized", "cubic-bezier(1.2, 0, 0, 1)");
    expect(readMotionTokens()).toEqual({ ...motionFallbacks, fast: 0.12, base: 0.19, standard: [0.2, 0, 0, 1] });
  });

  it("re-renders listeners with zero durations when reduced motion is switched on", async () => {
    const root = document.documentElement;
    root.style.setProperty("--motion-fast", ".12s");
    const seen: number[] = [];
    function Probe() {
      seen.push(useMotionTokens().fast);
      return null;
    }
    render(<Probe />);
    expect(seen.at(-1)).toBe(0.12);
    await act(async () => {
      // What the style sheet does on this attribute, done by hand: jsdom has no cascade for it.
      root.style.setProperty("--motion-fast", "0s");
      root.setAttribute("data-reduce-motion", "true");
      await Promise.resolve();
    });
    expect(seen.at(-1)).toBe(0);
    expect(motionTransition("fast")).toEqual({ duration: 0, ease: [...motionFallbacks.standard] });
  });

  it("builds the animation library's transition from given tokens", () => {
    const tokens = { ...motionFallbacks, slow: 0.3 };
    expect(motionTransition("slow", "emphasized", tokens)).toEqual({ duration: 0.3, ease: [0.05, 0.7, 0.1, 1] });
  });
});

describe("theme", () => {
  it.each([
    ["dark", false, "dark"],
    ["light", true, "light"],
    [null, true, "dark"],
    [null, false, "light"],
    ["system", true, "dark"],
  ] as const)("data-theme %j with a dark system %j is %s", (attribute, systemDark, theme) => {
    expect(resolveTheme(attribute, systemDark)).toBe(theme);
  });

  it("follows the theme preference: system removes data-theme and the system scheme decides", async () => {
    const root = document.documentElement;
    let systemDark = true;
    const changeListeners = new Set<() => void>();
    window.matchMedia = ((query: string) => ({
      get matches() {
        return query.includes("dark") && systemDark;
      },
      media: query,
      addEventListener: (_: string, listener: () => void) => changeListeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => changeListeners.delete(listener),
    })) as unknown as typeof window.matchMedia;

    const seen: string[] = [];
    function Probe() {
      seen.push(useTheme());
      return null;
    }
    render(<Probe />);
    const prefs = { uiScale: 100 as const, reduceMotion: false };
    const step = async (change: () => void) =>
      act(async () => {
        change();
        await Promise.resolve();
      });

    await step(() => applyUiPrefs({ ...prefs, theme: "system" }));
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(seen.at(-1)).toBe("dark");

    await step(() => applyUiPrefs({ ...prefs, theme: "light" }));
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(seen.at(-1)).toBe("light");

    await step(() => applyUiPrefs({ ...prefs, theme: "system" }));
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(seen.at(-1)).toBe("dark");

    await step(() => {
      systemDark = false;
      for (const listener of changeListeners) listener();
    });
    expect(seen.at(-1)).toBe("light");
  });
});

describe("helpers", () => {
  it("joins only real class names", () => {
    expect(joinClasses("a", "", false, null, undefined, "b")).toBe("a b");
  });

  it("takes the direction from the nearest element that has a dir attribute", () => {
    const outer = document.createElement("div");
    outer.setAttribute("dir", "rtl");
    const middle = document.createElement("div");
    const inner = document.createElement("span");
    outer.append(middle);
    middle.append(inner);
    expect(directionOf(inner)).toBe("rtl");
    // A nearer "auto" is resolved by the element's computed direction, not by the outer "rtl".
    middle.setAttribute("dir", "auto");
    expect(directionOf(inner)).toBe("ltr");
    inner.setAttribute("dir", "LTR");
    expect(directionOf(inner)).toBe("ltr");
    inner.setAttribute("dir", "rtl");
    expect(directionOf(inner)).toBe("rtl");
  });

  it("gives every opening of an overlay a new presence key", () => {
    const { result, rerender } = renderHook(({ open }) => usePresenceKey(open), { initialProps: { open: false } });
    const keys = [result.current];
    for (const open of [true, true, false, true]) {
      rerender({ open });
      keys.push(result.current);
    }
    expect(keys).toEqual(["0", "1", "1", "1", "2"]);
  });
});
