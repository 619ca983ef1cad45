import { describe, expect, it, vi } from "vitest";
import {
  AssetExtensionError,
  assetMimeType,
  assetPath,
  createFsAssetStore,
  createIndexedDbAssetStore,
  type AssetFileSystem,
  type AssetStore,
} from "../assetBytes";
import { createAssetFiles } from "../assetStore";
import type { DevStore } from "../devStore";
import { createAssetsRepo } from "./assets";
import { migratedDb, steppingClock } from "./testing/fixtures";

/** An asset store over a map, with a count of reads. */
function memoryStore(): AssetStore & { files: Map<string, Uint8Array>; reads: number } {
  const files = new Map<string, Uint8Array>();
  const store = {
    files,
    reads: 0,
    async write(path: string, bytes: Uint8Array) {
      files.set(path, bytes);
    },
    async read(path: string) {
      store.reads++;
      const bytes = files.get(path);
      if (!bytes) throw new Error(`no file ${path}`);
      return bytes;
    },
    async remove(path: string) {
      if (!files.delete(path)) throw new Error(`no file ${path}`);
    },
  };
  return store;
}

async function setUp() {
  const db = await migratedDb();
  const store = memoryStore();
  const repo = createAssetsRepo(db);
  const urls = { create: vi.fn((blob: Blob) => `blob:${blob.type}:${blob.size}`), revoke: vi.fn() };
  const files = createAssetFiles(() => ({ repos: { assets: repo }, assets: store }), steppingClock(), urls);
  return { db, store, repo, urls, files };
}

const PNG = new Uint8Array([137, 80, 78, 71]);

describe("asset paths and types", () => {
  it.each([
    [".PNG", "assets/a1.png"],
    ["jpg", "assets/a1.jpg"],
    ["webp", "assets/a1.webp"],
  ])("writes the extension %s as %s", (ext, path) => {
    expect(assetPath("a1", ext)).toBe(path);
  });

  it.each(["", ".", "png/../../x", "p g", "tar.gz", "abcdefghijk", "пнг"])("refuses the extension %j", (ext) => {
    expect(() => assetPath("a1", ext)).toThrow(AssetExtensionError);
  });

  it.each([
    ["a.png", "image/png"],
    ["a.JPG", "image/jpeg"],
    ["a.jpeg", "image/jpeg"],
    ["a.webp", "image/webp"],
    ["a.svg", "image/svg+xml"],
    ["a.gif", "application/octet-stream"],
    ["noext", "application/octet-stream"],
    ["a.constructor", "application/octet-stream"],
  ])("serves %s as %s", (name, type) => {
    expect(assetMimeType(name)).toBe(type);
  });
});

describe("asset files", () => {
  it("writes the file, then its row, and reads both back", async () => {
    const { store, files } = await setUp();
    const asset = await files.addAsset({ kind: "cheque_scan", bytes: PNG, ext: ".PNG", wPx: 1200, hPx: 560 });
    expect(asset).toEqual({ id: "id-1", kind: "cheque_scan", filePath: "assets/id-1.png", wPx: 1200, hPx: 560 });
    expect(store.files.get("assets/id-1.png")).toEqual(PNG);
    expect(await files.readAsset("id-1")).toEqual({ asset, bytes: PNG });
    expect(await files.readAsset("none")).toBeNull();
  });

  it("removes the file again when its row cannot be written, and writes nothing for a bad extension", async () => {
    const { store, repo, files } = await setUp();
    vi.spyOn(repo, "create").mockRejectedValueOnce(new Error("disk full"));
    await expect(files.addAsset({ kind: "stamp", bytes: PNG, ext: "png" })).rejects.toThrow("disk full");
    await expect(files.addAsset({ kind: "stamp", bytes: PNG, ext: "../x" })).rejects.toThrow(AssetExtensionError);
    expect(store.files.size).toBe(0);
  });

  it("makes one object URL for concurrent callers and none for a missing row", async () => {
    const { store, urls, files } = await setUp();
    const { id } = await files.addAsset({ kind: "signature", bytes: PNG, ext: "png" });
    const [a, b] = await Promise.all([files.assetUrl(id), files.assetUrl(id)]);
    expect(a).toBe("blob:image/png:4");
    expect(b).toBe(a);
    expect(store.reads).toBe(1);
    expect(urls.create).toHaveBeenCalledTimes(1);

    expect(await files.assetUrl("missing")).toBeNull();
    expect(await files.assetUrl("missing")).toBeNull();
    expect(urls.create).toHaveBeenCalledTimes(1);
  });

  it("retries a failed load on the next call", async () => {
    const { store, files } = await setUp();
    const { id, filePath } = await files.addAsset({ kind: "stamp", bytes: PNG, ext: "png" });
    store.files.delete(filePath);
    expect(await files.assetUrl(id)).toBeNull();
    store.files.set(filePath, PNG);
    expect(await files.assetUrl(id)).toBe("blob:image/png:4");
  });

  it("removes the row even when the file is gone, and revokes the URL", async () => {
    const { store, repo, urls, files } = await setUp();
    const { id, filePath } = await files.addAsset({ kind: "stamp", bytes: PNG, ext: "png" });
    const url = await files.assetUrl(id);
    store.files.delete(filePath);
    await files.removeAsset(id);
    expect(await repo.get(id)).toBeNull();
    expect(urls.revoke).toHaveBeenCalledWith(url);
    await expect(files.removeAsset("never")).resolves.toBeUndefined();
  });

  it("keeps the file when the row cannot be deleted", async () => {
    const { store, repo, files } = await setUp();
    const { id, filePath } = await files.addAsset({ kind: "stamp", bytes: PNG, ext: "png" });
    vi.spyOn(repo, "remove").mockRejectedValueOnce(new Error("database is locked"));
    await expect(files.removeAsset(id)).rejects.toThrow("database is locked");
    expect(await repo.get(id)).not.toBeNull();
    expect(store.files.has(filePath)).toBe(true);
  });
});

describe("the two stores", () => {
  it("desktop: creates the assets folder only when it is missing, then reads and writes files", async () => {
    const calls: string[] = [];
    const disk = new Map<string, Uint8Array>();
    const fs = (present: boolean): AssetFileSystem => ({
      exists: async (path) => (calls.push(`exists ${path}`), present),
      mkdirAll: async (path) => void calls.push(`mkdir ${path}`),
      writeFile: async (path, bytes) => void disk.set(path, bytes),
      readFile: async (path) => disk.get(path) ?? Promise.reject(new Error("missing")),
      remove: async (path) => void disk.delete(path),
    });
    const store = await createFsAssetStore(fs(false));
    await createFsAssetStore(fs(true));
    expect(calls).toEqual(["exists assets", "mkdir assets", "exists assets"]);
    await store.write("assets/a.png", PNG);
    expect(await store.read("assets/a.png")).toEqual(PNG);
    await store.remove("assets/a.png");
    await expect(store.read("assets/a.png")).rejects.toThrow();
  });

  it("browser: keeps bytes under asset: keys and fails a missing read with the path", async () => {
    const kv = new Map<string, unknown>();
    const dev: DevStore = {
      get: async (key) => kv.get(key),
      set: async (key, value) => void kv.set(key, value),
      del: async (key) => void kv.delete(key),
    };
    const store = await createIndexedDbAssetStore(dev);
    await store.write("assets/a.png", PNG);
    expect([...kv.keys()]).toEqual(["asset:assets/a.png"]);
    expect(await store.read("assets/a.png")).toEqual(PNG);
    await store.remove("assets/a.png");
    await expect(store.read("assets/a.png")).rejects.toThrow("asset not found: assets/a.png");
  });
});
