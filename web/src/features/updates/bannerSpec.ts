/** What the update banner shows for a status: a pure reading of the status and the dismissed key. */
import type { UpdateStatus } from "./status";

export type UpdateAction = "install" | "retry" | "download" | "later";
export type BannerState = "available" | "downloading" | "ready" | "installing" | "error";

export interface BannerButton {
  labelKey: string;
  action: UpdateAction;
}

export interface UpdateBannerSpec {
  state: BannerState;
  titleKey: string;
  primary: BannerButton | null;
  secondary: BannerButton | null;
  /** Whether the release notes link is offered. */
  notes: boolean;
  version: string;
  /** Only while downloading. */
  progress?: number;
  /** Phase, version and failed step: "Later" hides the banner until one of them changes. */
  dismissKey: string;
}

const later: BannerButton = { labelKey: "updates:later", action: "later" };

export function updateBannerSpec(status: UpdateStatus, dismissed: string | null): UpdateBannerSpec | null {
  const version = status.version;
  if (version === null) return null;
  const hasNotes = status.notesEn !== null || status.notesAr !== null;
  const dismissKey = [status.phase, version, status.error ?? ""].join("|");
  const base = { version, dismissKey };

  // A restart under way is never hidden: the program is about to close.
  if (status.phase === "installing") {
    return { ...base, state: "installing", titleKey: "updates:installing", primary: null, secondary: null, notes: false };
  }
  if (dismissed === dismissKey) return null;

  switch (status.phase) {
    case "downloading":
      return {
        ...base,
        state: "downloading",
        titleKey: "updates:downloading",
        primary: null,
        secondary: later,
        notes: false,
        ...(status.progress !== null ? { progress: status.progress } : {}),
      };
    case "ready":
      return { ...base, state: "ready", titleKey: "updates:ready", primary: { labelKey: "updates:restart", action: "install" }, secondary: later, notes: hasNotes };
    case "available":
      return status.install === "manual"
        ? { ...base, state: "ready", titleKey: "updates:availableManual", primary: { labelKey: "updates:download", action: "download" }, secondary: later, notes: hasNotes }
        : { ...base, state: "available", titleKey: "updates:downloading", primary: null, secondary: later, notes: false };
    case "error":
      if (status.error === null) return null;
      return { ...base, state: "error", titleKey: `updates:error.${status.error}`, primary: { labelKey: "updates:tryAgain", action: "retry" }, secondary: later, notes: false };
    default:
      return null;
  }
}

/** The notes in the interface language, else the other language's. */
export function releaseNotesFor(status: UpdateStatus, language: string): string | null {
  return language === "ar" ? (status.notesAr ?? status.notesEn) : (status.notesEn ?? status.notesAr);
}

/** The key tried first in the rail: the same text with "rail." after the namespace. */
export function railTitleKey(titleKey: string): string {
  return titleKey.replace(/^updates:/, "updates:rail.");
}

/** A progress value as a fraction: above 1 it is read as a percentage. Null stays null. */
export function progressFraction(progress: number | null | undefined): number | null {
  if (progress === null || progress === undefined || !Number.isFinite(progress)) return null;
  const fraction = progress > 1 ? progress / 100 : progress;
  return Math.min(1, Math.max(0, fraction));
}
