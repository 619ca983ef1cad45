/**
 * What the print container shows: at most one document at a time. A shown document means a print
 * is under way; the object URLs it owns are revoked as soon as it is replaced or cleared.
 */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import type { ImageUrlMap } from "../images";
import type { ChequeRender } from "../render/types";

export interface PrintDocument {
  /** Given by the store when shown: 1 for the page's first document, then one more each time. */
  id: number;
  /** One print page each. */
  pages: ChequeRender[];
  profile: PrinterProfile;
  imageUrls: ImageUrlMap;
  ownedUrls: string[];
  /** One per page when present; null for a page without a correction. */
  adjustments?: (PrintAdjustment | null)[];
  /** The alignment test page: corner marks on the paper. */
  pageMarks: boolean;
}

/** A document as a caller hands it over; the store gives the id. */
export type PrintDocumentInput = Omit<PrintDocument, "id"> & { id?: number };

export interface PrintDocumentState {
  doc: PrintDocument | null;
  show(doc: PrintDocumentInput): void;
  clear(): void;
}

export type PrintDocumentStore = UseBoundStore<StoreApi<PrintDocumentState>>;

export function createPrintDocumentStore(revoke: (url: string) => void = (url) => URL.revokeObjectURL(url)): PrintDocumentStore {
  let lastId = 0;
  return create<PrintDocumentState>()((set, get) => {
    const revokeShown = () => {
      for (const url of get().doc?.ownedUrls ?? []) revoke(url);
    };
    return {
      doc: null,
      show(doc) {
        revokeShown();
        lastId += 1;
        set({ doc: { ...doc, id: lastId } });
      },
      clear() {
        revokeShown();
        set({ doc: null });
      },
    };
  });
}

export const printDocumentStore = createPrintDocumentStore();

export function clearPrintDocument(): void {
  printDocumentStore.getState().clear();
}
