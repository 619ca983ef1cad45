import { uiPrefsKeys, validUiSettings, type UiPrefs, type UiSettings } from "./uiSettings";

export const UI_PREFS_KEY = "tallyquill.ui";

/** Local storage, when the page may use it; a browser that refuses it gives none. */
function localStore(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/**
 * The display preferences of the local copy, each one that holds an allowed value; a missing,
 * unreadable or refused copy gives none.
 */
export function readUiPrefs(storage: Storage | null = localStore()): Partial<UiPrefs> {
  try {
    const text = storage?.getItem(UI_PREFS_KEY);
    if (text == null) return {};
    return validUiSettings(JSON.parse(text), uiPrefsKeys) as Partial<UiPrefs>;
  } catch {
    return {};
  }
}

/** Writes the five display preferences; a full or refused storage is ignored. */
export function writeUiPrefs(settings: UiSettings, storage: Storage | null = localStore()): void {
  const prefs = Object.fromEntries(uiPrefsKeys.map((key) => [key, settings[key]]));
  try {
    storage?.setItem(UI_PREFS_KEY, JSON.stringify(prefs));
  } catch {
    // The next start falls back to the defaults until the database is read.
  }
}
