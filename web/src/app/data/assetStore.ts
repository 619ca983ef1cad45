/*
 * Image files of templates (cheque scans, stamps, signatures, bank tile pictures): one file per
 * image under "assets/" and one `assets` row per file. Files live in the data folder in the
 * desktop shell and in IndexedDB in a plain browser.
 */
import type { DevStore } from "./devStore";
import type { AssetKind, AssetRecord, AssetsRepo } from "./repos/assets";
import { systemClock, type Clock } from "./repos/shared";
import { getServices } from "./services";

export type { AssetKind, AssetRecord };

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

// ---------------------------------------------------------------------------------------------
// The operations the screens use

export interface NewAssetFile {
  kind: AssetKind;
  bytes: Uint8Array;
  /** With or without a leading ".", any letter case. */
  ext: string;
  wPx?: number | null;
  hPx?: number | null;
}

export interface AssetFiles {
  addAsset(input: NewAssetFile): Promise<AssetRecord>;
  readAsset(id: string): Promise<{ asset: AssetRecord; bytes: Uint8Array } | null>;
  /** An object URL for the image, made once per id; null when it cannot be read (a later call retries). */
  assetUrl(id: string): Promise<string | null>;
  removeAsset(id: string): Promise<void>;
}

export interface AssetServices {
  repos: { assets: AssetsRepo };
  assets: AssetStore;
}

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

const browserObjectUrls: ObjectUrls = {
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
};

export function createAssetFiles(
  services: () => AssetServices,
  clock: Clock = systemClock,
  urls: ObjectUrls = browserObjectUrls,
): AssetFiles {
  // Asset id → the pending or finished object URL, for the page's life.
  const cache = new Map<string, Promise<string>>();

  async function readAsset(id: string) {
    const { repos, assets } = services();
    const asset = await repos.assets.get(id);
    if (!asset) return null;
    return { asset, bytes: await assets.read(asset.filePath) };
  }

  async function loadUrl(id: string): Promise<string> {
    const found = await readAsset(id);
    if (!found) throw new Error(`asset ${id} not found`);
    const bytes = new Uint8Array(found.bytes);
    return urls.create(new Blob([bytes], { type: assetMimeType(found.asset.filePath) }));
  }

  return {
    async addAsset({ kind, bytes, ext, wPx = null, hPx = null }) {
      const id = clock.newId();
      const filePath = assetPath(id, ext);
      const { repos, assets } = services();
      // The file first: a row never points at a file that was not written.
      await assets.write(filePath, bytes);
      try {
        return await repos.assets.create({ id, kind, filePath, wPx, hPx });
      } catch (error) {
        await assets.remove(filePath).catch(() => undefined);
        throw error;
      }
    },
    readAsset,
    async assetUrl(id) {
      let load = cache.get(id);
      if (!load) {
        load = loadUrl(id);
        cache.set(id, load);
        load.catch(() => {
          if (cache.get(id) === load) cache.delete(id);
        });
      }
      return load.catch(() => null);
    },
    async removeAsset(id) {
      const { repos, assets } = services();
      const asset = await repos.assets.get(id);
      if (!asset) return;
      // The row first: if deleting it fails, the file is still there for the row that stays.
      await repos.assets.remove(id);
      await assets.remove(asset.filePath).catch(() => undefined);
      const cached = cache.get(id);
      cache.delete(id);
      const url = await cached?.catch(() => null);
      if (url) urls.revoke(url);
    },
  };
}

const pageAssetFiles = createAssetFiles(getServices);

export const addAsset = pageAssetFiles.addAsset;
export const readAsset = pageAssetFiles.readAsset;
export const assetUrl = pageAssetFiles.assetUrl;
export const removeAsset = pageAssetFiles.removeAsset;
