// The host's file-system plugin. Paths are absolute, or relative to a base directory of the
// program; the host refuses anything outside its file scope with "forbidden path: " + path.

import { invoke } from "./bridge";

/** The program's folders a relative path can be resolved against. */
export const BaseDirectory = {
  AppData: "AppData",
  AppConfig: "AppConfig",
  AppLocalData: "AppLocalData",
  AppCache: "AppCache",
  AppLog: "AppLog",
} as const;
export type BaseDirectory = (typeof BaseDirectory)[keyof typeof BaseDirectory];

export interface FsOptions {
  baseDir?: BaseDirectory;
}
export interface MkdirOptions extends FsOptions {
  /** Create the missing parent folders too; no error when the folder exists. */
  recursive?: boolean;
}
export interface RemoveOptions extends FsOptions {
  recursive?: boolean;
}
export interface WriteFileOptions extends FsOptions {
  append?: boolean;
  /** Create the file when missing (default true). */
  create?: boolean;
  /** Fail when the file exists. */
  createNew?: boolean;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
}

interface RawFileInfo extends Omit<FileInfo, "mtime" | "atime" | "birthtime"> {
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

const toDate = (ms: number | null): Date | null => (ms === null ? null : new Date(ms));

type Base64Decoder = (text: string) => Uint8Array<ArrayBuffer>;

/** Decodes Base64 text (the test seams carry bytes so). */
export function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  // The engine's own decoder where it has one: a spreadsheet of megabytes is decoded at once,
  // without a text of one character per byte in between.
  const native = (Uint8Array as unknown as { fromBase64?: Base64Decoder }).fromBase64;
  if (typeof native === "function") return native.call(Uint8Array, text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function exists(path: string, options: FsOptions = {}): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path, options });
}

export async function mkdir(path: string, options: MkdirOptions = {}): Promise<void> {
  await invoke("plugin:fs|mkdir", { path, options });
}

/** The file's bytes, which the host sends as they are. */
export function readFile(path: string, options: FsOptions = {}): Promise<Uint8Array> {
  return invoke<Uint8Array>("plugin:fs|read_file", { path, options });
}

/** Writes the whole file; the bytes travel as the raw request body. */
export async function writeFile(path: string, data: Uint8Array, options: WriteFileOptions = {}): Promise<void> {
  await invoke("plugin:fs|write_file", data, {
    headers: { path: encodeURIComponent(path), options: JSON.stringify(options) },
  });
}

export async function remove(path: string, options: RemoveOptions = {}): Promise<void> {
  await invoke("plugin:fs|remove", { path, options });
}

export async function stat(path: string, options: FsOptions = {}): Promise<FileInfo> {
  const raw = await invoke<RawFileInfo>("plugin:fs|stat", { path, options });
  return { ...raw, mtime: toDate(raw.mtime), atime: toDate(raw.atime), birthtime: toDate(raw.birthtime) };
}
