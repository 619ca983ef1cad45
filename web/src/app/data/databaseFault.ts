/**
 * The two faults of the database file that the host names, each followed by the file's path:
 * "DatabaseDamaged: " (its pages cannot be read) and "DatabaseGone: " (it was deleted or replaced
 * while the program ran, so the host refuses to write into it). The page turns them into one typed
 * error, and keeps a damaged file in a small store: nothing the page shows can be trusted then, so
 * the start-up gate shows the damaged file in place of every screen.
 */
import { create } from "zustand";
import { isDesktopShell } from "../platform/shell";
import { frontendLog } from "./frontendLog";

export type DatabaseFault = "damaged" | "gone";

const HOST_PREFIX: Record<DatabaseFault, string> = { damaged: "DatabaseDamaged: ", gone: "DatabaseGone: " };

export class DatabaseFileError extends Error {
  override name = "DatabaseFileError";
  constructor(
    readonly fault: DatabaseFault,
    /** Where the database file lies, as the host names it. */
    readonly path: string,
  ) {
    super(
      fault === "damaged"
        ? `The database file is damaged and cannot be read: ${path}`
        : `The database file was deleted or replaced while the program was running, so nothing more can be saved: ${path}`,
    );
  }
}

/** The typed error for a host rejection that names a fault of the database file; null for any other. */
export function databaseFileError(rejection: unknown): DatabaseFileError | null {
  if (typeof rejection !== "string") return null;
  for (const fault of ["damaged", "gone"] as const) {
    const prefix = HOST_PREFIX[fault];
    if (rejection.startsWith(prefix)) return new DatabaseFileError(fault, rejection.slice(prefix.length));
  }
  return null;
}

export interface DatabaseFaultState {
  /** Whether a statement met a damaged file; it is logged and reported once. */
  met: boolean;
  /** The damaged database file's path, once the log holds the line that names it. */
  damagedPath: string | null;
  reportDamaged(path: string): void;
}

export const databaseFaultStore = create<DatabaseFaultState>()((set) => ({
  met: false,
  damagedPath: null,
  reportDamaged: (path) => set({ met: true, damagedPath: path }),
}));

/**
 * Passes a host rejection on as the typed error when it names a fault of the database file (a
 * damaged one is also put in the store), unchanged otherwise.
 */
export function asDatabaseFault(rejection: unknown): unknown {
  const fault = databaseFileError(rejection);
  if (fault === null) return rejection;
  if (fault.fault === "damaged" && !databaseFaultStore.getState().met) {
    databaseFaultStore.setState({ met: true });
    // The screen that names the file shows only once the log has its line: whoever reads the log
    // after seeing the screen finds it there.
    void frontendLog("error", `database damaged: ${fault.path}`).then(() => databaseFaultStore.getState().reportDamaged(fault.path));
  }
  return fault;
}

/**
 * Lets go of the database (the host shares an open connection between loads, and that one still
 * reads the damaged file) and starts the page again, which opens the file afresh: after the user
 * has put another file in its place, that one.
 */
export async function closeDatabaseAndReload(): Promise<void> {
  if (isDesktopShell()) {
    const { invoke } = await import("../platform/bridge");
    await invoke("plugin:sql|close", {}).catch(() => undefined);
  }
  window.location.reload();
}
