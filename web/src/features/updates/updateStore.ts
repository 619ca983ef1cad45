/** The page's copy of the update status, for the page's lifetime; nothing of it is saved. */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { idleUpdateStatus, type UpdateStatus } from "./status";
import { updateClient, type UpdateClient } from "./updateClient";

export interface UpdateState {
  status: UpdateStatus;
  /** The dismiss key of the banner the user put away with "Later". */
  dismissed: string | null;
  /** Set while the page hands over to the installer; cleared only when that fails. */
  restarting: boolean;
  setStatus(status: UpdateStatus): void;
  later(key: string): void;
  /** Starts a new check; its immediate answer replaces the status. */
  retry(): Promise<void>;
  setRestarting(restarting: boolean): void;
}

export type UpdateStore = UseBoundStore<StoreApi<UpdateState>>;

export function createUpdateStore(client: Pick<UpdateClient, "check">): UpdateStore {
  return create<UpdateState>()((set) => ({
    status: idleUpdateStatus,
    dismissed: null,
    restarting: false,
    setStatus: (status) => set({ status }),
    later: (key) => set({ dismissed: key }),
    async retry() {
      try {
        set({ status: await client.check() });
      } catch (error) {
        console.warn("updates: the check could not start", error);
      }
    },
    setRestarting: (restarting) => set({ restarting }),
  }));
}

export const updateStore = createUpdateStore(updateClient);
