import { create, type StoreApi, type UseBoundStore } from "zustand";
import { applyUiPrefs, rootPrefKeys } from "./applyUiPrefs";
import { readUiPrefs, writeUiPrefs } from "./localCopy";
import { rememberWindowTheme } from "./windowTheme";
import { defaultUiSettings, uiSettingsKeys, validUiSettings, type UiPrefs, type UiSettings } from "./uiSettings";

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
  writeLocalCopy: (settings: UiSettings) => void;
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

  const store = create<UiSettingsState>()((set, get) => {
    const publish = (next: UiSettings, loaded: boolean): void => {
      const before = get();
      set({ ...next, loaded });
      deps.writeLocalCopy(next);
      // Until the database has been read every publish is applied; after that only a change the
      // root shows, so that storing a flag behind the screen does not rewrite the root's attributes.
      if (!before.loaded || rootPrefKeys.some((key) => before[key] !== next[key])) deps.apply(next);
    };
    return {
      ...defaultUiSettings,
      ...deps.readLocalCopy(),
      loaded: false,
      update(changes) {
        const state = get();
        publish({ ...settingsOf(state), ...changes }, state.loaded);
        persist(changes);
      },
      hydrate(values) {
        const early = pending;
        pending = {};
        publish({ ...settingsOf(get()), ...validUiSettings(values), ...early }, true);
        // What was changed before the database was read wins, and is now written to it.
        if (!isEmpty(early)) persist(early);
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
  writeLocalCopy: (settings) => writeUiPrefs(settings),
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
