/*
 * Image files of templates (cheque scans, stamps, signatures, bank tile pictures): one file per
 * image under "assets/" and one `assets` row per file, as the screens add, read and remove them.
 */
import { assetMimeType, assetPath, type AssetStore } from "./assetBytes";
import type { AssetKind, AssetRecord, AssetsRepo } from "./repos/assets";
import { systemClock, type Clock } from "./repos/shared";
import { getServices } from "./services";

export type { AssetKind, AssetRecord };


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
