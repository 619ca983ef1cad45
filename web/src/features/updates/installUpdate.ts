/** Restarting into a downloaded update: pending edits saved, the database closed, then the installer. */
import { getServices } from "@/app/data/services";
import { isPrintUnderWay } from "@/app/print/printUnderWay";
import { blurActiveElement, flushPendingEdits } from "./flushPendingEdits";
import { updateClient } from "./updateClient";
import { updateStore, type UpdateStore } from "./updateStore";

export type InstallOutcome = "printing" | "started" | "failed";

export interface InstallDeps {
  /** Whether a print is under way: a document shown for the browser, or a native print still sending. */
  printing: () => boolean;
  store: UpdateStore;
  blur: () => void;
  flush: () => Promise<void>;
  closeDatabase: () => Promise<void>;
  install: () => Promise<void>;
  reload: () => void;
}

const defaultDeps: InstallDeps = {
  printing: () => isPrintUnderWay(),
  store: updateStore,
  blur: blurActiveElement,
  flush: () => flushPendingEdits(),
  closeDatabase: async () => getServices().db.close(),
  install: () => updateClient.install(),
  reload: () => window.location.reload(),
};

export async function installUpdateAndRestart(deps: InstallDeps = defaultDeps): Promise<InstallOutcome> {
  if (deps.printing()) return "printing";
  const store = deps.store.getState();
  // Set before anything is awaited, so a second press in the same moment finds it.
  if (store.restarting) return "started";
  store.setRestarting(true);
  deps.blur();
  await deps.flush();

  try {
    await deps.closeDatabase();
  } catch {
    // The installer backs up the file as it is; a database that would not close is no reason to stop.
  }

  try {
    await deps.install();
    return "started";
  } catch (error) {
    console.warn("updates: the installer could not start", error);
    deps.store.getState().setRestarting(false);
    // The host closes the database before its backup whether or not the page's own close went
    // through: the page starts again and reopens it rather than run on without one.
    deps.reload();
    return "failed";
  }
}
