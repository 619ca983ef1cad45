/**
 * Picking a file to read in the desktop shell: the host's open dialog, then its file plugin. A
 * page's own file chooser would escape the host (and its test seam), so drop zones browse here.
 */
import type { DialogFilter, OpenDialogOptions } from "../platform/dialog";
import { isDesktopShell } from "../platform/shell";
import { lastPathPart } from "../platform/path";

export interface OpenChosenFileDeps {
  chooseOpenPath(options: OpenDialogOptions): Promise<string | null>;
  readFile(path: string): Promise<Uint8Array>;
  fileSize?(path: string): Promise<number>;
}

const pageDeps: OpenChosenFileDeps = {
  chooseOpenPath: async (options) => (await import("../platform/dialog")).open({ ...options, multiple: false }),
  readFile: async (path) => (await import("../platform/fs")).readFile(path),
  fileSize: async (path) => (await (await import("../platform/fs")).stat(path)).size,
};

/**
 * A chosen file larger than its reader takes: refused before its bytes cross from the host, which
 * holds a file of 500 MB several times over on its way to the page.
 */
export class FileTooLarge extends Error {
  override readonly name = "FileTooLarge";
  constructor(
    readonly fileName: string,
    readonly size: number,
    readonly limit: number,
  ) {
    super(`${fileName} takes ${size} bytes, more than the ${limit} read of a file`);
  }
}

const MIME_TYPES: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  csv: "text/csv",
  json: "application/json",
};

/** The last part of a path, whichever separator the system uses. */

const typeOfName = (name: string): string => {
  const dot = name.lastIndexOf(".");
  const ext = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(MIME_TYPES, ext) ? MIME_TYPES[ext]! : "";
};

/**
 * A file the host read: it keeps the bytes as read, since reading them back out of a `File` goes
 * through the browser's store of file data (a copy of megabytes, slow in the desktop shell).
 */
export class HostFile extends File {
  constructor(
    readonly hostBytes: Uint8Array,
    name: string,
  ) {
    super([hostBytes.slice()], name, { type: typeOfName(name) });
  }
}

/**
 * A chosen file as the host read it, for a reader that only wants its bytes: no `File` is made of
 * them, as making one copies them into the browser's store of file data (for a spreadsheet of
 * megabytes a good part of a second in the desktop shell).
 */
export interface ChosenBytes {
  readonly name: string;
  readonly bytes: Uint8Array;
}

/** A file's bytes: as the host read them, else read from the file. */
export async function fileBytes(file: File | ChosenBytes): Promise<Uint8Array> {
  if (file instanceof HostFile) return file.hostBytes;
  return file instanceof File ? new Uint8Array(await file.arrayBuffer()) : file.bytes;
}

/**
 * The chosen file's name and bytes, or null when the dialog was closed; throws `FileTooLarge` for a
 * file past `maxBytes`, unread.
 */
export async function openChosenBytes(filters: readonly DialogFilter[], deps: OpenChosenFileDeps = pageDeps, maxBytes = Number.POSITIVE_INFINITY): Promise<ChosenBytes | null> {
  const path = await deps.chooseOpenPath({ filters: filters.map((filter) => ({ ...filter, extensions: [...filter.extensions] })) });
  if (path === null) return null;
  const name = lastPathPart(path);
  if (Number.isFinite(maxBytes) && deps.fileSize) {
    const size = await deps.fileSize(path);
    if (size > maxBytes) throw new FileTooLarge(name, size, maxBytes);
  }
  return { name, bytes: await deps.readFile(path) };
}

/** The chosen file with its name, or null when the dialog was closed. */
export async function openChosenFile(filters: readonly DialogFilter[], deps: OpenChosenFileDeps = pageDeps): Promise<File | null> {
  const chosen = await openChosenBytes(filters, deps);
  return chosen && new HostFile(chosen.bytes, chosen.name);
}

/**
 * A drop zone's browse action in the desktop shell (undefined in a browser, where the page's own
 * chooser is used): the chosen file goes to `onFile`, a failure to read it to `onError`.
 */
export function hostBrowse(filters: readonly DialogFilter[], onFile: (file: File) => void, onError: (error: unknown) => void): (() => void) | undefined {
  if (!isDesktopShell()) return undefined;
  return () => {
    openChosenFile(filters).then((file) => file && onFile(file), onError);
  };
}

/** `hostBrowse` for a reader of bytes alone: the chosen file goes to `onChosen` as it was read. */
export function hostBrowseBytes(
  filters: readonly DialogFilter[],
  onChosen: (chosen: ChosenBytes) => void,
  onError: (error: unknown) => void,
  maxBytes?: number,
): (() => void) | undefined {
  if (!isDesktopShell()) return undefined;
  return () => {
    openChosenBytes(filters, pageDeps, maxBytes).then((chosen) => chosen && onChosen(chosen), onError);
  };
}
