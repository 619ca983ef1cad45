/**
 * The fill screen's draft goes on every road out of the program, not only when the screen is left:
 * before an update closes the database, and when the window is closed while the screen holds one.
 * What no road can catch (the program killed, the machine off) goes at the next start.
 */
import { useEffect, useState } from "react";
import { frontendLog } from "@/app/data/frontendLog";
import { usePendingEditFlusher } from "@/app/data/pendingEdits";
import { isDesktopShell } from "@/app/platform/shell";
import { onCloseRequested } from "@/app/platform/window";
import type { ChequeDraft } from "./chequeDraft";

/** The longest a close waits for the draft to go: a stuck database never keeps the window open. */
export const CLOSE_DROP_LIMIT_MS = 2000;

/** Settles when `work` does or when `ms` have passed, whichever comes first. */
export function withinLimit(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    void work.finally(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

export function useDraftRoadsOut(draft: ChequeDraft): void {
  usePendingEditFlusher(() => draft.drop());

  const [held, setHeld] = useState(() => draft.current() !== null);
  useEffect(() => draft.subscribe(setHeld), [draft]);

  // The host holds a close only while the page listens for it: only while there is a draft to drop.
  useEffect(() => {
    if (!held || !isDesktopShell()) return;
    let stopped = false;
    let stop: (() => void) | null = null;
    onCloseRequested(() => withinLimit(draft.drop(), CLOSE_DROP_LIMIT_MS)).then(
      (unlisten) => {
        if (stopped) unlisten();
        else stop = unlisten;
      },
      (error: unknown) => void frontendLog("error", `fill: the close request is not watched: ${String(error)}`),
    );
    return () => {
      stopped = true;
      stop?.();
    };
  }, [held, draft]);
}
