import type { i18n } from "i18next";
import type { LogLevel } from "../app/data/frontendLog";
import type { Services } from "../app/data/services";
import type { SettingsPersister } from "../app/prefs/store";
import { defaultUiSettings, type UiSettings } from "../app/prefs/uiSettings";

/** What the start-up sequence works with; the gate passes the page's own, tests their fakes. */
export interface StartupDeps {
  initServices: () => Promise<Services>;
  setSettingsPersister: (persister: SettingsPersister) => void;
  hydrate: (values: Partial<UiSettings>) => void;
  /** The preferences store's language after hydration. */
  language: () => string;
  frontendLog: (level: LogLevel, message: string) => Promise<void>;
  /** Lets go of a damaged database file and starts the page again, which opens it afresh. */
  reopen: () => Promise<void>;
}

/** Thrown inside a run that a newer run (or the gate's unmounting) has replaced. */
export class StartupSuperseded extends Error {
  constructor() {
    super("start-up run superseded");
  }
}

/** The stored settings that are interface preferences; every other settings key is not ours here. */
export function interfacePreferences(stored: Readonly<Record<string, unknown>>): Partial<UiSettings> {
  const kept: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(stored)) {
    if (Object.hasOwn(defaultUiSettings, key)) kept[key] = value;
  }
  return kept as Partial<UiSettings>;
}

/** Saves each changed key on its own: one key that fails is a console warning, not a stop. */
export function settingsPersister(settings: Services["repos"]["settings"]): SettingsPersister {
  return async (changes) => {
    for (const [key, value] of Object.entries(changes)) {
      try {
        await settings.set(key, value);
      } catch (error) {
        console.warn(`settings: could not save ${key}`, error);
      }
    }
  };
}

export function readyLine(runtime: string, templates: number, language: string): string {
  return `ready runtime=${runtime} db=ok templates=${templates} lang=${language}`;
}

/**
 * Opens the data layer, brings the preferences and the language up to the stored ones, and logs the
 * ready line. `isCurrent` turns false once the run is superseded; from then on the run changes
 * nothing more and ends in `StartupSuperseded`.
 */
export async function runStartupSequence(deps: StartupDeps, translation: i18n, isCurrent: () => boolean): Promise<void> {
  const step = async <T>(work: Promise<T>): Promise<T> => {
    const value = await work;
    if (!isCurrent()) throw new StartupSuperseded();
    return value;
  };
  const services = await step(deps.initServices());
  // The templates are counted while the preferences are read and applied: the count needs neither.
  const counting = services.repos.templates.list();
  counting.catch(() => undefined);
  const stored = await step(services.repos.settings.all());
  deps.setSettingsPersister(settingsPersister(services.repos.settings));
  deps.hydrate(interfacePreferences(stored));
  const language = deps.language();
  if (language !== translation.language) await step(translation.changeLanguage(language));
  const templates = await step(counting);
  await deps.frontendLog("info", readyLine(services.runtime, templates.length, language));
}
