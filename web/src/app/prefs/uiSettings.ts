import { currencyCodes } from "../model/currencyCodes";
import type { CurrencyCode, WordsStyle } from "../model/template";

export const uiLanguages = ["en", "ar"] as const;
export type UiLanguage = (typeof uiLanguages)[number];
export const uiScaleOptions = [90, 100, 110, 125] as const;
export type UiScale = (typeof uiScaleOptions)[number];
export const themeOptions = ["system", "light", "dark"] as const;
export type ThemePreference = (typeof themeOptions)[number];
export const navMenuOptions = ["auto", "expanded", "icons"] as const;
export type NavMenu = (typeof navMenuOptions)[number];
export const templatesLayouts = ["grid", "list"] as const;
export type TemplatesLayout = (typeof templatesLayouts)[number];

/** What the onboarding has shown and the user has done with it. */
export interface OnboardingFlags {
  welcomeSeen: boolean;
  tourDone: boolean;
  guideDismissed: boolean;
  guideCollapsed: boolean;
  guideDone: boolean;
}

/** The user's interface and default-behaviour preferences, one settings row per changed key. */
export interface UiSettings {
  language: UiLanguage;
  uiScale: UiScale;
  reduceMotion: boolean;
  theme: ThemePreference;
  navMenu: NavMenu;
  defaultCurrency: CurrencyCode;
  wordsStyleEn: WordsStyle;
  wordsStyleAr: WordsStyle;
  /** A printer profile name; "Default" is the system's default printer. */
  defaultPrinter: string;
  templatesLayout: TemplatesLayout;
  lastTemplateId: string | null;
  onboarding: OnboardingFlags | null;
}

export type UiSettingsKey = keyof UiSettings;

/** The display preferences, also kept in local storage so the first frame already has them. */
export const uiPrefsKeys = ["language", "uiScale", "reduceMotion", "theme", "navMenu"] as const satisfies readonly UiSettingsKey[];
export type UiPrefs = Pick<UiSettings, (typeof uiPrefsKeys)[number]>;

export const defaultUiSettings: Readonly<UiSettings> = Object.freeze({
  language: "en",
  uiScale: 100,
  reduceMotion: false,
  theme: "system",
  navMenu: "auto",
  defaultCurrency: "EGP",
  wordsStyleEn: Object.freeze({ useAnd: false, titleCase: false, only: true, fraction: "digits", qualifier: false }),
  wordsStyleAr: Object.freeze({ useAnd: false, titleCase: false, only: true, fraction: "words", qualifier: false }),
  defaultPrinter: "Default",
  templatesLayout: "grid",
  lastTemplateId: null,
  onboarding: null,
});

export const uiSettingsKeys = Object.keys(defaultUiSettings) as UiSettingsKey[];

const oneOf =
  <T>(options: readonly T[]) =>
  (value: unknown): boolean =>
    options.includes(value as T);
const isBoolean = (value: unknown): boolean => typeof value === "boolean";
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isWordsStyle = (value: unknown): boolean =>
  isObject(value) &&
  ["useAnd", "titleCase", "only", "qualifier"].every((key) => isBoolean(value[key])) &&
  oneOf(["digits", "words", "numeric"])(value.fraction);

const validators: Readonly<Record<UiSettingsKey, (value: unknown) => boolean>> = {
  language: oneOf(uiLanguages),
  uiScale: oneOf(uiScaleOptions),
  reduceMotion: isBoolean,
  theme: oneOf(themeOptions),
  navMenu: oneOf(navMenuOptions),
  defaultCurrency: oneOf(currencyCodes),
  wordsStyleEn: isWordsStyle,
  wordsStyleAr: isWordsStyle,
  defaultPrinter: (value) => typeof value === "string",
  templatesLayout: oneOf(templatesLayouts),
  lastTemplateId: (value) => value === null || typeof value === "string",
  // The onboarding normalises its flags itself (a flag that is not a boolean reads as false).
  onboarding: (value) => value === null || isObject(value),
};

export function isValidUiSetting<K extends UiSettingsKey>(key: K, value: unknown): value is UiSettings[K] {
  return validators[key](value);
}

/**
 * The valid preferences among `source`, restricted to `keys`. Values come from local storage and
 * the database, which other versions or hands may have written: a bad value is left out, so the
 * value it would have replaced stays.
 */
export function validUiSettings(source: unknown, keys: readonly UiSettingsKey[] = uiSettingsKeys): Partial<UiSettings> {
  if (!isObject(source)) return {};
  const out: Partial<Record<UiSettingsKey, unknown>> = {};
  for (const key of keys) {
    if (Object.hasOwn(source, key) && isValidUiSetting(key, source[key])) out[key] = source[key];
  }
  return out as Partial<UiSettings>;
}
