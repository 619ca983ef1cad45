/** Saving what editing screens still hold before the database closes for an update. */
import { pendingEditFlushers, type PendingEditFlush } from "@/app/data/pendingEdits";

export const PENDING_EDIT_FLUSH_MS = 6000;

/**
 * Runs every flush at once and waits until all have settled or `limit` ms have passed, whichever
 * comes first. A flush that fails is logged and counts as done; this never fails.
 */
export async function flushPendingEdits(limit: number = PENDING_EDIT_FLUSH_MS, flushers: readonly PendingEditFlush[] = pendingEditFlushers()): Promise<void> {
  const runs = flushers.map((flush) =>
    new Promise<unknown>((resolve) => resolve(flush())).catch((error: unknown) => {
      console.warn("updates: a pending edit could not be saved", error);
    }),
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeUp = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limit);
  });
  try {
    await Promise.race([Promise.all(runs), timeUp]);
  } finally {
    clearTimeout(timer);
  }
}

/** Takes the focus from the element being edited, so a field that commits on blur commits now. */
export function blurActiveElement(): void {
  if (typeof document === "undefined") return;
  const active = document.activeElement;
  if (active && active !== document.body && typeof (active as HTMLElement).blur === "function") (active as HTMLElement).blur();
}
