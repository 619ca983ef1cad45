// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { applyUiPrefs } from "./applyUiPrefs";
import { readUiPrefs, UI_PREFS_KEY, writeUiPrefs } from "./localCopy";
import { defaultUiSettings } from "./uiSettings";

afterEach(() => localStorage.clear());

describe("applyUiPrefs", () => {
  it("sets the root font size, the motion flag and the theme; system removes the theme", () => {
    const root = document.documentElement;
    applyUiPrefs({ uiScale: 125, reduceMotion: true, theme: "dark" });
    expect(root.style.fontSize).toBe("125%");
    expect(root.getAttribute("data-reduce-motion")).toBe("true");
    expect(root.getAttribute("data-theme")).toBe("dark");
    applyUiPrefs({ uiScale: 90, reduceMotion: false, theme: "system" });
    expect(root.style.fontSize).toBe("90%");
    expect(root.getAttribute("data-reduce-motion")).toBe("false");
    expect(root.hasAttribute("data-theme")).toBe(false);
  });
});

describe("the local copy", () => {
  it("holds exactly the five display keys", () => {
    writeUiPrefs({ ...defaultUiSettings, uiScale: 125, defaultPrinter: "Office" });
    expect(JSON.parse(localStorage.getItem(UI_PREFS_KEY) ?? "")).toEqual({
      language: "en",
      uiScale: 125,
      reduceMotion: false,
      theme: "system",
      navMenu: "auto",
    });
  });

  it.each<[string, string | null, object]>([
    ["missing", null, {}],
    ["not JSON", "{oops", {}],
    ["not an object", "[1,2]", {}],
    ["all valid", '{"language":"ar","uiScale":110,"reduceMotion":true,"theme":"light","navMenu":"icons"}', { language: "ar", uiScale: 110, reduceMotion: true, theme: "light", navMenu: "icons" }],
    ["bad values dropped key by key", '{"language":"fr","uiScale":"125","reduceMotion":1,"theme":"dark","navMenu":null,"defaultPrinter":"X"}', { theme: "dark" }],
  ])("reads a copy that is %s", (_name, text, expected) => {
    if (text !== null) localStorage.setItem(UI_PREFS_KEY, text);
    expect(readUiPrefs()).toEqual(expected);
  });

  it("ignores a storage that refuses", () => {
    const refusing = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    } as unknown as Storage;
    expect(readUiPrefs(refusing)).toEqual({});
    expect(() => writeUiPrefs(defaultUiSettings, ["language"], refusing)).not.toThrow();
  });
});
