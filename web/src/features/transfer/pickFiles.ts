/**
 * Picking files to read, in the desktop shell (the host's open dialog, sizes asked before any byte
 * is read) or in a plain browser (a file input).
 */
import type { DialogFilter } from "@/app/platform/dialog";
import type { FileInfo } from "@/app/platform/fs";
import { isDesktopShell } from "@/app/platform/shell";
import type { PickedFile } from "./import/readImportFiles";
import { lastPathPart } from "@/app/platform/path";

export interface PickFilesDeps {
  desktop(): boolean;
  /** The host's open dialog for several files: the paths, or null when it was closed. */
  openFiles(filters: DialogFilter[]): Promise<string[] | null>;
  stat(path: string): Promise<Pick<FileInfo, "size">>;
  readFile(path: string): Promise<Uint8Array>;
  /** A plain browser's file input: the chosen files, none when cancelled. */
  chooseFiles(accept: string): Promise<File[]>;
}

/** The last part of a path, after its last slash or backslash. */

function chooseInBrowser(accept: string): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = true;
    input.accept = accept;
    input.style.display = "none";
    const done = (files: File[]) => {
      input.remove();
      resolve(files);
    };
    input.addEventListener("change", () => done(Array.from(input.files ?? [])), { once: true });
    input.addEventListener("cancel", () => done([]), { once: true });
    document.body.append(input);
    input.click();
  });
}

const pageDeps: PickFilesDeps = {
  desktop: isDesktopShell,
  openFiles: async (filters) => (await import("@/app/platform/dialog")).open({ multiple: true, directory: false, filters }),
  stat: async (path) => (await import("@/app/platform/fs")).stat(path),
  readFile: async (path) => (await import("@/app/platform/fs")).readFile(path),
  chooseFiles: chooseInBrowser,
};

const READ_FAILED = "files: a picked file could not be read";

async function pickedFromPath(path: string, maxBytes: number, deps: PickFilesDeps): Promise<PickedFile> {
  const name = lastPathPart(path);
  let size: number;
  try {
    size = (await deps.stat(path)).size;
  } catch (error) {
    console.warn(READ_FAILED, error);
    return { name, unreadable: true };
  }
  if (size > maxBytes) return { name, tooBig: true };
  try {
    return { name, bytes: await deps.readFile(path) };
  } catch (error) {
    console.warn(READ_FAILED, error);
    return { name, unreadable: true };
  }
}

async function pickedFromFile(file: File, maxBytes: number): Promise<PickedFile> {
  if (file.size > maxBytes) return { name: file.name, tooBig: true };
  try {
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  } catch (error) {
    console.warn(READ_FAILED, error);
    return { name: file.name, unreadable: true };
  }
}

/** The files the user picks, in picking order; a file too big is never read. Nothing picked: none. */
export async function pickFiles(
  filters: readonly DialogFilter[],
  { maxBytes }: { maxBytes: number },
  deps: PickFilesDeps = pageDeps,
): Promise<PickedFile[]> {
  if (deps.desktop()) {
    const paths = await deps.openFiles(filters.map((filter) => ({ ...filter, extensions: [...filter.extensions] })));
    if (!paths) return [];
    const picked: PickedFile[] = [];
    for (const path of paths) picked.push(await pickedFromPath(path, maxBytes, deps));
    return picked;
  }
  const accept = filters.flatMap((filter) => filter.extensions.map((extension) => `.${extension}`)).join(",");
  const files = await deps.chooseFiles(accept);
  return Promise.all(files.map((file) => pickedFromFile(file, maxBytes)));
}
