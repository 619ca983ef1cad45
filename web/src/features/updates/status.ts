/** The host's update state as the page keeps it: every value checked, nothing taken on trust. */

export const updatePhases = ["idle", "checking", "available", "downloading", "ready", "installing", "error"] as const;
export type UpdatePhase = (typeof updatePhases)[number];

export const updateErrorSteps = ["download", "verify", "install", "backup"] as const;
export type UpdateErrorStep = (typeof updateErrorSteps)[number];

export type InstallMode = "auto" | "manual";

export interface UpdateStatus {
  phase: UpdatePhase;
  version: string | null;
  /** 0..1 while a download runs; null when unknown. */
  progress: number | null;
  notesEn: string | null;
  notesAr: string | null;
  required: boolean;
  /** The step that failed, in the "error" phase. */
  error: UpdateErrorStep | null;
  /** "auto": this copy installs updates itself; "manual": the user downloads them. */
  install: InstallMode;
  /** Set at the first start after an update arrived: the version it came from. */
  updatedFrom: string | null;
}

export const idleUpdateStatus: UpdateStatus = Object.freeze({
  phase: "idle",
  version: null,
  progress: null,
  notesEn: null,
  notesAr: null,
  required: false,
  error: null,
  install: "auto",
  updatedFrom: null,
});

const textOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

function oneOf<T extends string>(words: readonly T[], value: unknown): T | null {
  return words.find((word) => word === value) ?? null;
}

/** Any value the host sent (or anything at all) as a well-formed status. */
export function normaliseUpdateStatus(value: unknown): UpdateStatus {
  if (typeof value !== "object" || value === null) return idleUpdateStatus;
  const raw = value as Record<string, unknown>;
  const progress = raw.progress;
  return {
    phase: oneOf(updatePhases, raw.phase) ?? "idle",
    version: textOrNull(raw.version),
    progress: typeof progress === "number" && Number.isFinite(progress) ? Math.min(1, Math.max(0, progress)) : null,
    notesEn: textOrNull(raw.notesEn),
    notesAr: textOrNull(raw.notesAr),
    required: raw.required === true,
    error: oneOf(updateErrorSteps, raw.error),
    install: raw.install === "auto" ? "auto" : "manual",
    updatedFrom: textOrNull(raw.updatedFrom),
  };
}
