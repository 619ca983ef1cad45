/** The host's update commands and its status event, with every answer normalised. */
import { isDesktopShell } from "@/app/platform/shell";
import { idleUpdateStatus, normaliseUpdateStatus, type UpdateStatus } from "./status";

export const UPDATES_EVENT = "updates://changed";
export const DESKTOP_ONLY = "updates are installed by the desktop app only";

export interface UpdateClient {
  status(): Promise<UpdateStatus>;
  /** Starts a check; answers the status as it stands when the check begins. */
  check(): Promise<UpdateStatus>;
  /** Hands over to the installer; normally the program ends before this answers. */
  install(): Promise<void>;
  /** Subscribes to the host's status event; answers the function that ends the subscription. */
  onChanged(listener: (status: UpdateStatus) => void): Promise<() => void>;
}

export interface UpdateClientDeps {
  isDesktopShell: () => boolean;
  invoke: (command: string) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
}

/** A host rejection is usually its own text; an Error keeps it as the message. */
function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(typeof reason === "string" ? reason : JSON.stringify(reason));
}

export function createUpdateClient(deps: UpdateClientDeps): UpdateClient {
  return {
    async status() {
      if (!deps.isDesktopShell()) return idleUpdateStatus;
      return normaliseUpdateStatus(await deps.invoke("update_status"));
    },
    async check() {
      if (!deps.isDesktopShell()) return idleUpdateStatus;
      return normaliseUpdateStatus(await deps.invoke("update_check"));
    },
    async install() {
      if (!deps.isDesktopShell()) throw new Error(DESKTOP_ONLY);
      try {
        await deps.invoke("update_install");
      } catch (reason) {
        throw asError(reason);
      }
    },
    async onChanged(listener) {
      if (!deps.isDesktopShell()) return () => {};
      return deps.listen(UPDATES_EVENT, (payload) => listener(normaliseUpdateStatus(payload)));
    },
  };
}

// The bridge is loaded on first use, so it stays out of the first paint.
export const updateClient: UpdateClient = createUpdateClient({
  isDesktopShell,
  invoke: async (command) => (await import("@/app/platform/bridge")).invoke(command),
  listen: async (event, handler) => (await import("@/app/platform/events")).listen(event, ({ payload }) => handler(payload)),
});
