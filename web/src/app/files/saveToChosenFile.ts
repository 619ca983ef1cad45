/**
 * Saving bytes that are not a PDF (templates files, Excel exports) where the user chooses. PDFs go
 * only through the host's own PDF save, which checks what it writes.
 */
import type { DialogFilter, SaveDialogOptions } from "../platform/dialog";
import { isDesktopShell } from "../platform/shell";
import { offerDownload } from "./download";

export type FileFilter = DialogFilter;

export interface SaveToChosenFileDeps {
  desktop(): boolean;
  /** The system's save dialog: the chosen path, or null when it was closed. */
  chooseSavePath(options: SaveDialogOptions): Promise<string | null>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  download(bytes: Uint8Array, fileName: string): void;
}

const pageDeps: SaveToChosenFileDeps = {
  desktop: isDesktopShell,
  chooseSavePath: async (options) => (await import("../platform/dialog")).save(options),
  writeFile: async (path, bytes) => (await import("../platform/fs")).writeFile(path, bytes),
  download: (bytes, fileName) => offerDownload(bytes, fileName, "application/octet-stream"),
};

const PDF_NAME = /\.pdf *$/i;

const isPdfExtension = (extension: string) => extension.trim().replace(/^\./, "").trim().toLowerCase() === "pdf";

/** True when the name or a filter asks for a PDF. */
function namesPdf(defaultName: string, filters: readonly FileFilter[]): boolean {
  return PDF_NAME.test(defaultName) || filters.some((filter) => filter.extensions.some(isPdfExtension));
}

/** The saved path (desktop) or the name (browser); null when the user closed the dialog. */
export async function saveToChosenFile(
  bytes: Uint8Array,
  defaultName: string,
  filters: readonly FileFilter[],
  deps: SaveToChosenFileDeps = pageDeps,
): Promise<string | null> {
  if (namesPdf(defaultName, filters)) {
    throw new Error("saveToChosenFile does not save PDFs: they are saved through the host's PDF save");
  }
  if (!deps.desktop()) {
    deps.download(bytes, defaultName);
    return defaultName;
  }
  const path = await deps.chooseSavePath({ defaultPath: defaultName, filters: filters.map((filter) => ({ ...filter, extensions: [...filter.extensions] })) });
  if (path === null) return null;
  await deps.writeFile(path, bytes);
  return path;
}
