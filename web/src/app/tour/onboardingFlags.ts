/**
 * The onboarding flags, kept in the `onboarding` preference. An install that already holds work
 * (a template, a printed cheque or a corrections notice) starts with the welcome, the tour and the
 * guide out of the way; a fresh one starts with all of them ahead.
 */
import { useMemo } from "react";
import type { StoreApi, UseBoundStore } from "zustand";
import type { Repos } from "../data/repos";
import { getServices } from "../data/services";
import { uiSettingsStore, type UiSettingsState } from "../prefs/store";
import type { OnboardingFlags } from "../prefs/uiSettings";
import { loadCorrectionsNotice } from "../print/correctionsNotice";

export type { OnboardingFlags };

const flagKeys = ["welcomeSeen", "tourDone", "guideDismissed", "guideCollapsed", "guideDone"] as const;

/** Null for anything but an object; otherwise each flag that is not a boolean reads as false. */
export function normalizeOnboardingFlags(value: unknown): OnboardingFlags | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const source = value as Record<string, unknown>;
  const flags = {} as OnboardingFlags;
  for (const key of flagKeys) flags[key] = typeof source[key] === "boolean" ? (source[key] as boolean) : false;
  return flags;
}

export const freshInstallFlags: Readonly<OnboardingFlags> = Object.freeze({
  welcomeSeen: false,
  tourDone: false,
  guideDismissed: false,
  guideCollapsed: false,
  guideDone: false,
});

export const existingInstallFlags: Readonly<OnboardingFlags> = Object.freeze({
  welcomeSeen: true,
  tourDone: true,
  guideDismissed: true,
  guideCollapsed: false,
  guideDone: false,
});

type SettingsStore = Pick<UseBoundStore<StoreApi<UiSettingsState>>, "getState">;

export interface OnboardingFlagsDeps {
  settings: SettingsStore;
  repos: () => Pick<Repos, "templates" | "cheques" | "settings">;
}

export interface OnboardingFlagsApi {
  ensure(): Promise<OnboardingFlags | null>;
  update(changes: Partial<OnboardingFlags>): void;
}

export function createOnboardingFlags({ settings, repos }: OnboardingFlagsDeps): OnboardingFlagsApi {
  let pending: Promise<OnboardingFlags | null> | null = null;
  const stored = () => normalizeOnboardingFlags(settings.getState().onboarding);

  const run = async (): Promise<OnboardingFlags | null> => {
    let hasWork: boolean;
    try {
      const { templates, cheques, settings: settingsRepo } = repos();
      const [list, printed, notice] = await Promise.all([
        templates.list(),
        cheques.printedCountByTemplate(),
        loadCorrectionsNotice(settingsRepo),
      ]);
      const printedCount = Object.values(printed).reduce((sum, count) => sum + count, 0);
      hasWork = list.length > 0 || printedCount > 0 || notice !== null;
    } catch (error) {
      console.warn("onboarding: the flags could not be worked out", error);
      return null;
    }
    // Flags stored while the reads ran (another window of the page, a click) win.
    const meanwhile = stored();
    if (meanwhile) return meanwhile;
    const flags = { ...(hasWork ? existingInstallFlags : freshInstallFlags) };
    settings.getState().update({ onboarding: flags });
    return flags;
  };

  return {
    ensure() {
      const state = settings.getState();
      if (!state.loaded) return Promise.resolve(null);
      const current = stored();
      if (current) return Promise.resolve(current);
      pending ??= run().finally(() => {
        pending = null;
      });
      return pending;
    },
    update(changes) {
      const current = stored();
      if (!current) return;
      settings.getState().update({ onboarding: { ...current, ...changes } });
    },
  };
}

const page = createOnboardingFlags({ settings: uiSettingsStore, repos: () => getServices().repos });

/** The stored flags, or the defaults worked out from the database and stored; null when unknown. */
export const ensureOnboardingFlags = (): Promise<OnboardingFlags | null> => page.ensure();
/** Merges `changes` into the stored flags; nothing happens while no valid flags are stored. */
export const updateOnboardingFlags = (changes: Partial<OnboardingFlags>): void => page.update(changes);

/** The stored flags, normalised; null while none are stored. */
export function useOnboardingFlags(): OnboardingFlags | null {
  const value = uiSettingsStore((state) => state.onboarding);
  return useMemo(() => normalizeOnboardingFlags(value), [value]);
}
