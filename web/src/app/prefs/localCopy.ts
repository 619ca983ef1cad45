import { uiPrefsKeys, validUiSettings, type UiPrefs, type UiSettings } from "./uiSettings";

export const UI_PREFS_KEY = "tallyquill.ui";

export type UiPrefsKey = (typeof uiPrefsKeys)[number];

/**
 * The member of the local copy naming the display preferences chosen on this page that a start has
 * not yet read back from the database. The database is written after the local copy and may never
 * be (the page closed or reloaded first); until a start finds the choice there, the copy's value is
 * the user's last word, not the database's.
 */
const UNSAVED = "unsaved";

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

/** The display preferences the local copy holds as not yet read back from the database. */
export function readUnsavedPrefs(storage: Storage | null = localStore()): UiPrefsKey[] {
  try {
    const text = storage?.getItem(UI_PREFS_KEY);
    const listed: unknown = text == null ? null : (JSON.parse(text) as Record<string, unknown> | null)?.[UNSAVED];
    return Array.isArray(listed) ? uiPrefsKeys.filter((key) => listed.includes(key)) : [];
  } catch {
    return [];
  }
}

/**
 * Writes the five display preferences, with those not yet read back from the database when there
 * are any; a full or refused storage is ignored.
 */
export function writeUiPrefs(settings: UiSettings, unsaved: readonly UiPrefsKey[] = [], storage: Storage | null = localStore()): void {
  const prefs: Record<string, unknown> = Object.fromEntries(uiPrefsKeys.map((key) => [key, settings[key]]));
  if (unsaved.length > 0) prefs[UNSAVED] = [...unsaved];
  try {
    storage?.setItem(UI_PREFS_KEY, JSON.stringify(prefs));
  } catch {
    // The next start falls back to the defaults until the database is read.
  }
}
