/**
 * Whether a print is under way: a document shown for the browser's print, or a native print still
 * handing its documents to the host, which shows nothing at all. Restarting for an update waits
 * for both.
 */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { printDocumentStore, type PrintDocumentStore } from "./printDocument";

export interface NativePrintsState {
  /** Native prints begun and not yet ended. */
  sending: number;
  begin(): void;
  end(): void;
}

export type NativePrintsStore = UseBoundStore<StoreApi<NativePrintsState>>;

export function createNativePrintsStore(): NativePrintsStore {
  return create<NativePrintsState>()((set) => ({
    sending: 0,
    begin: () => set((state) => ({ sending: state.sending + 1 })),
    end: () => set((state) => ({ sending: Math.max(0, state.sending - 1) })),
  }));
}

export const nativePrintsStore = createNativePrintsStore();

export function isPrintUnderWay(documents: PrintDocumentStore = printDocumentStore, natives: NativePrintsStore = nativePrintsStore): boolean {
  return documents.getState().doc !== null || natives.getState().sending > 0;
}
