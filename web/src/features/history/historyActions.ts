import type { ReactNode } from "react";
import type { HistoryEntry } from "@/app/data/repos/history";

/**
 * What the history screens can do with cheques: preview, reprint, export again and void. The
 * screens hand it to their table and render its overlays; each change it makes raises the screen's
 * reload counter through `onChanged`.
 */
export interface HistoryActions {
  /** The cheque shown in the preview, or null. */
  previewId: string | null;
  showPreview(row: HistoryEntry): void;
  openMenu(row: HistoryEntry, anchor: HTMLElement): void;
  reprint(rows: readonly HistoryEntry[]): void;
  savePdfFor(rows: readonly HistoryEntry[]): void;
  askVoid(rows: readonly HistoryEntry[], name?: string): void;
  /** The drawer, menu and dialogs to render. */
  overlays: ReactNode;
}

export interface HistoryActionsOptions {
  /** Called once after a change, so the screen reloads. */
  onChanged(): void;
  /** The base of a PDF file's name. */
  pdfName: string;
}
