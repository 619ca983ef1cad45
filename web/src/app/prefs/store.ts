import { create, type StoreApi, type UseBoundStore } from "zustand";
import { applyUiPrefs, rootPrefKeys } from "./applyUiPrefs";
import { readUiPrefs, readUnsavedPrefs, writeUiPrefs, type UiPrefsKey } from "./localCopy";
import { rememberWindowTheme } from "./windowTheme";
import { defaultUiSettings, uiPrefsKeys, uiSettingsKeys, validUiSettings, type UiPrefs, type UiSettings } from "./uiSettings";

export interface UiSettingsState extends UiSettings {
  /** False until the stored settings have been read. */
  loaded: boolean;
  /** Lays the stored settings under any change made before they were read. */
  hydrate(values: Partial<UiSettings>): void;
  /** Changes keys now and saves them (or keeps them until a persister is installed). */
  update(changes: Partial<UiSettings>): void;
}

/** Saves changed keys; start-up installs one that writes each key to the settings table. */
export type SettingsPersister = (changes: Partial<UiSettings>) => void | Promise<void>;

export interface UiSettingsStoreDeps {
  readLocalCopy: () => Partial<UiPrefs>;
  /** The display keys the local copy holds as chosen but not yet read back from the database (none when not given). */
  readUnsaved?: () => readonly UiPrefsKey[];
  writeLocalCopy: (settings: UiSettings, unsaved: readonly UiPrefsKey[]) => void;
  apply: (settings: UiSettings) => void;
}

export interface UiSettingsStore {
  store: UseBoundStore<StoreApi<UiSettingsState>>;
  setSettingsPersister(persister: SettingsPersister): void;
  snapshot(): UiSettings;
}

function settingsOf(state: UiSettingsState): UiSettings {
  const out: Partial<Record<keyof UiSettings, unknown>> = {};
  for (const key of uiSettingsKeys) out[key] = state[key];
  return out as UiSettings;
}

const isEmpty = (changes: Partial<UiSettings>): boolean => Object.keys(changes).length === 0;

export function createUiSettingsStore(deps: UiSettingsStoreDeps): UiSettingsStore {
  // Changes made before a persister was installed, saved once it is (later values of a key win).
  let pending: Partial<UiSettings> = {};
  let persister: SettingsPersister | null = null;

  const persist = (changes: Partial<UiSettings>): void => {
    if (!persister) {
      pending = { ...pending, ...changes };
      return;
    }
    const warn = (error: unknown) => console.warn("settings: the preferences could not be saved", error);
    try {
      persister(changes)?.catch(warn);
    } catch (error) {
      warn(error);
    }
  };

  const local = deps.readLocalCopy();
  // A display choice is in the local copy the moment it is made, the database only once the
  // persister's write lands, which a page closed or reloaded first never sees. So each choice is
  // marked in the local copy until a start reads it back from the database; till then the copy's
  // value wins over the database's, and is written to it again. Only a key the copy holds counts.
  const unsaved = new Set<UiPrefsKey>((deps.readUnsaved?.() ?? []).filter((key) => Object.hasOwn(local, key)));
  const isPrefsKey = (key: string): key is UiPrefsKey => (uiPrefsKeys as readonly string[]).includes(key);

  const store = create<UiSettingsState>()((set, get) => {
    const publish = (next: UiSettings, loaded: boolean): void => {
      const before = get();
      set({ ...next, loaded });
      deps.writeLocalCopy(next, [...unsaved]);
      // Until the database has been read every publish is applied; after that only a change the
      // root shows, so that storing a flag behind the screen does not rewrite the root's attributes.
      if (!before.loaded || rootPrefKeys.some((key) => before[key] !== next[key])) deps.apply(next);
    };
    return {
      ...defaultUiSettings,
      ...local,
      loaded: false,
      update(changes) {
        const state = get();
        for (const key of Object.keys(changes)) if (isPrefsKey(key)) unsaved.add(key);
        publish({ ...settingsOf(state), ...changes }, state.loaded);
        persist(changes);
      },
      hydrate(values) {
        const current = settingsOf(get());
        const stored = validUiSettings(values);
        // A choice the database already holds is saved; one it does not was lost on its way there.
        const unsavedChoices: Partial<Record<UiPrefsKey, unknown>> = {};
        for (const key of [...unsaved]) {
          if (stored[key] === current[key]) unsaved.delete(key);
          else unsavedChoices[key] = current[key];
        }
        const early = pending;
        pending = {};
        const rewrite = { ...(unsavedChoices as Partial<UiSettings>), ...early };
        publish({ ...current, ...stored, ...rewrite }, true);
        // What was changed before the database was read, here or before the page last closed,
        // wins, and is now written to it.
        if (!isEmpty(rewrite)) persist(rewrite);
      },
    };
  });

  return {
    store,
    setSettingsPersister(next) {
      persister = next;
    },
    snapshot: () => settingsOf(store.getState()),
  };
}

const page = createUiSettingsStore({
  readLocalCopy: () => readUiPrefs(),
  readUnsaved: () => readUnsavedPrefs(),
  writeLocalCopy: (settings, unsaved) => writeUiPrefs(settings, unsaved),
  apply: (settings) => {
    applyUiPrefs(settings);
    rememberWindowTheme(settings.theme);
  },
});

/** The page's one preferences store: components select single keys from it. */
export const uiSettingsStore = page.store;
export const setSettingsPersister = page.setSettingsPersister;
/** The current preferences, for code outside components. */
export const uiSettingsSnapshot = page.snapshot;
