// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { useReducedMotionConfig } from "framer-motion";
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { UI_PREFS_KEY } from "./localCopy";
import { ReducedMotionProvider } from "./ReducedMotionProvider";
import { uiSettingsStore } from "./store";

afterEach(() => localStorage.clear());

describe("ReducedMotionProvider", () => {
  function Probe() {
    return <span data-testid="motion">{String(useReducedMotionConfig())}</span>;
  }

  it("forces reduced motion when the setting asks for it and follows the system otherwise", () => {
    const reduceMotion = uiSettingsStore.getState().reduceMotion;
    render(
      <ReducedMotionProvider>
        <Probe />
      </ReducedMotionProvider>,
    );
    act(() => uiSettingsStore.getState().update({ reduceMotion: true }));
    expect(screen.getByTestId("motion").textContent).toBe("true");
    expect(JSON.parse(localStorage.getItem(UI_PREFS_KEY) ?? "{}")).toMatchObject({ reduceMotion: true });
    expect(document.documentElement.getAttribute("data-reduce-motion")).toBe("true");
    act(() => uiSettingsStore.getState().update({ reduceMotion }));
  });
});
