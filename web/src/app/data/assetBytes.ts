/*
 * Where the bytes of asset files live: files under "assets/" in the data folder in the desktop
 * shell, IndexedDB in a plain browser. The data layer builds one of these stores when it opens.
 */
import type { DevStore } from "./devStore";

/** Bytes by relative path ("assets/<id>.<ext>"). */
export interface AssetStore {
  write(path: string, bytes: Uint8Array): Promise<void>;
  read(path: string): Promise<Uint8Array>;
  remove(path: string): Promise<void>;
}

export const ASSETS_FOLDER = "assets";

const EXTENSION = /^[a-z0-9]{1,10}$/;

export class AssetExtensionError extends Error {
  override name = "AssetExtensionError";
  constructor(readonly extension: string) {
    super(`unsupported file extension: ${JSON.stringify(extension)}`);
  }
}

/**
 * The relative path of an asset file. The extension comes from a user's file name, so only
 * letters and digits are let into the path.
 */
export function assetPath(id: string, extension: string): string {
  const ext = extension.replace(/^\./, "").toLowerCase();
  if (!EXTENSION.test(ext)) throw new AssetExtensionError(extension);
  return `${ASSETS_FOLDER}/${id}.${ext}`;
}

const MIME_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  svg: "image/svg+xml",
};

export function assetMimeType(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const ext = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  return Object.hasOwn(MIME_TYPES, ext) ? MIME_TYPES[ext]! : "application/octet-stream";
}

// ---------------------------------------------------------------------------------------------
// The two stores

/** The file-system calls the desktop store needs, with paths relative to the data folder. */
export interface AssetFileSystem {
  exists(path: string): Promise<boolean>;
  mkdirAll(path: string): Promise<void>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  readFile(path: string): Promise<Uint8Array>;
  remove(path: string): Promise<void>;
}

async function platformFileSystem(): Promise<AssetFileSystem> {
  const fs = await import("../platform/fs");
  const base = { baseDir: fs.BaseDirectory.AppData };
  return {
    exists: (path) => fs.exists(path, base),
    mkdirAll: (path) => fs.mkdir(path, { ...base, recursive: true }),
    writeFile: (path, bytes) => fs.writeFile(path, bytes, base),
    readFile: (path) => fs.readFile(path, base),
    remove: (path) => fs.remove(path, base),
  };
}

/** Desktop: files in the data folder; makes sure its "assets" folder exists first. */
export async function createFsAssetStore(fileSystem?: AssetFileSystem): Promise<AssetStore> {
  const fs = fileSystem ?? (await platformFileSystem());
  if (!(await fs.exists(ASSETS_FOLDER))) await fs.mkdirAll(ASSETS_FOLDER);
  return {
    write: (path, bytes) => fs.writeFile(path, bytes),
    read: (path) => fs.readFile(path),
    remove: (path) => fs.remove(path),
  };
}

const devKey = (path: string) => `asset:${path}`;

/** Browser (development): the bytes in the development key-value store. */
export async function createIndexedDbAssetStore(store?: DevStore): Promise<AssetStore> {
  const kv = store ?? (await import("./devStore")).devStore;
  return {
    write: (path, bytes) => kv.set(devKey(path), bytes),
    async read(path) {
      const value = await kv.get(devKey(path));
      if (value instanceof Uint8Array) return value;
      if (value instanceof ArrayBuffer) return new Uint8Array(value);
      throw new Error(`asset not found: ${path}`);
    },
    remove: (path) => kv.del(devKey(path)),
  };
}

