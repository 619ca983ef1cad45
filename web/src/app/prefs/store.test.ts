import { describe, expect, it, vi } from "vitest";
import { readUiPrefs, readUnsavedPrefs, UI_PREFS_KEY, writeUiPrefs } from "./localCopy";
import { createUiSettingsStore } from "./store";
import { defaultUiSettings, type UiPrefs, type UiSettings } from "./uiSettings";

function setUp(localCopy: Partial<UiPrefs> = {}) {
  const written: UiSettings[] = [];
  const applied: UiSettings[] = [];
  const prefs = createUiSettingsStore({
    readLocalCopy: () => localCopy,
    writeLocalCopy: (s) => void written.push(s),
    apply: (s) => void applied.push(s),
  });
  return { prefs, state: () => prefs.store.getState(), written, applied };
}

describe("preference precedence: default < local copy < stored < pending", () => {
  it.each<[string, Partial<UiPrefs>, Partial<UiSettings> | null, Partial<UiSettings>, Partial<UiSettings>]>([
    ["default alone", {}, null, {}, { theme: "system", uiScale: 100, language: "en" }],
    ["local copy over default", { theme: "dark", uiScale: 125 }, null, {}, { theme: "dark", uiScale: 125 }],
    ["stored over local copy", { theme: "dark" }, { theme: "light" }, {}, { theme: "light" }],
    ["a key absent from the database keeps its local value", { uiScale: 110 }, { theme: "light" }, {}, { uiScale: 110, theme: "light" }],
    ["pending over stored", { language: "en" }, { language: "en" }, { language: "ar" }, { language: "ar" }],
    ["pending over everything", { theme: "dark" }, { theme: "light" }, { theme: "system" }, { theme: "system" }],
    ["a stored value that is not allowed is ignored", { uiScale: 110 }, { uiScale: 77 as never, navMenu: "icons" }, {}, { uiScale: 110, navMenu: "icons" }],
  ])("%s", (_name, localCopy, stored, pending, expected) => {
    const { prefs, state } = setUp(localCopy);
    if (Object.keys(pending).length) state().update(pending);
    if (stored) state().hydrate(stored);
    expect(state()).toMatchObject(expected);
    expect(prefs.snapshot()).not.toHaveProperty("loaded");
    expect(state().loaded).toBe(stored !== null);
  });
});

describe("saving preferences", () => {
  it("keeps changes made before hydration and writes them to the database once it is read", () => {
    const { prefs, state } = setUp();
    state().update({ language: "ar" });
    state().update({ theme: "dark" });
    state().update({ language: "en" });
    const persister = vi.fn();
    prefs.setSettingsPersister(persister);
    state().hydrate({ language: "ar", defaultPrinter: "Office" });
    expect(persister).toHaveBeenCalledTimes(1);
    expect(persister).toHaveBeenCalledWith({ language: "en", theme: "dark" });
    expect(state()).toMatchObject({ language: "en", theme: "dark", defaultPrinter: "Office", loaded: true });

    state().update({ uiScale: 90 });
    expect(persister).toHaveBeenLastCalledWith({ uiScale: 90 });
  });

  it("puts the pending changes back when hydration comes before the persister", () => {
    const { prefs, state } = setUp();
    state().update({ navMenu: "icons" });
    state().hydrate({});
    const persister = vi.fn();
    prefs.setSettingsPersister(persister);
    state().hydrate({});
    expect(persister).toHaveBeenCalledWith({ navMenu: "icons" });
  });

  it("replaces a words style whole and mirrors every change to the local copy and the document", () => {
    const { state, written, applied } = setUp();
    const style = { ...defaultUiSettings.wordsStyleAr, useAnd: true };
    state().update({ wordsStyleAr: style });
    expect(state().wordsStyleAr).toEqual(style);
    expect(state().wordsStyleEn).toEqual(defaultUiSettings.wordsStyleEn);
    state().hydrate({});
    expect(written).toHaveLength(2);
    expect(applied).toHaveLength(2);
    expect(written[1]).toMatchObject({ wordsStyleAr: style });
  });

  it("warns when the persister fails and keeps the new value", async () => {
    const { prefs, state } = setUp();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    prefs.setSettingsPersister(() => Promise.reject(new Error("SqlRefused")));
    state().update({ theme: "dark" });
    await Promise.resolve();
    await Promise.resolve();
    expect(warn).toHaveBeenCalled();
    expect(state().theme).toBe("dark");
    warn.mockRestore();
  });
});

/** A page's store over `storage`, the local storage every load of the page shares. */
function pageOver(storage: Storage) {
  const prefs = createUiSettingsStore({
    readLocalCopy: () => readUiPrefs(storage),
    readUnsaved: () => readUnsavedPrefs(storage),
    writeLocalCopy: (settings, unsaved) => writeUiPrefs(settings, unsaved, storage),
    apply: () => undefined,
  });
  const persister = vi.fn<(changes: Partial<UiSettings>) => Promise<void>>(() => new Promise(() => undefined));
  prefs.setSettingsPersister(persister);
  return { state: () => prefs.store.getState(), persister };
}

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  } as Storage;
}

describe("a choice the page closed before the database had", () => {
  it("wins over the database at the next start and is written again, until a start reads it back", () => {
    const storage = memoryStorage();
    const first = pageOver(storage);
    first.state().hydrate({ language: "en", theme: "dark" });
    // The page reloads while the write is still on its way: it never lands.
    first.state().update({ language: "ar" });
    expect(first.persister).toHaveBeenLastCalledWith({ language: "ar" });

    const second = pageOver(storage);
    second.state().hydrate({ language: "en", theme: "dark" });
    expect(second.state()).toMatchObject({ language: "ar", theme: "dark" });
    expect(second.persister).toHaveBeenCalledWith({ language: "ar" });

    // Once a start finds it in the database, the database has the last word again.
    const third = pageOver(storage);
    third.state().hydrate({ language: "ar", theme: "dark" });
    expect(third.persister).not.toHaveBeenCalled();
    expect(JSON.parse(storage.getItem(UI_PREFS_KEY) ?? "")).not.toHaveProperty("unsaved");
    const fourth = pageOver(storage);
    fourth.state().hydrate({ language: "en", theme: "light" });
    expect(fourth.state()).toMatchObject({ language: "en", theme: "light" });
  });

  it("ignores a mark on a key the local copy does not hold a valid value for", () => {
    const storage = memoryStorage();
    storage.setItem(UI_PREFS_KEY, JSON.stringify({ language: "fr", theme: "dark", unsaved: ["language", "theme", "defaultPrinter"] }));
    const page = pageOver(storage);
    page.state().hydrate({ language: "ar", theme: "light", defaultPrinter: "Office" });
    expect(page.state()).toMatchObject({ language: "ar", theme: "dark", defaultPrinter: "Office" });
    expect(page.persister).toHaveBeenCalledWith({ theme: "dark" });
  });
});

describe("applying preferences to the root", () => {
  it("applies the stored values and later display changes, but not a change the root does not show", () => {
    const { state, applied } = setUp({ theme: "dark" });
    state().hydrate({ theme: "light" });
    expect(applied.map((s) => s.theme)).toEqual(["light"]);
    state().update({ lastTemplateId: "t-1" });
    state().update({ navMenu: "icons" });
    expect(applied).toHaveLength(1);
    state().update({ uiScale: 125 });
    state().update({ reduceMotion: true });
    state().update({ theme: "system" });
    expect(applied.map((s) => [s.uiScale, s.reduceMotion, s.theme])).toEqual([
      [100, false, "light"],
      [125, false, "light"],
      [125, true, "light"],
      [125, true, "system"],
    ]);
  });
});
