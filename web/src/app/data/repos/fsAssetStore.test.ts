import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../../platform/bridge", () => ({ invoke }));

import { createFsAssetStore } from "../assetBytes";

beforeEach(() => {
  invoke.mockReset();
});

describe("the desktop asset store", () => {
  it("reaches the files through the fs plugin, relative to the data folder", async () => {
    invoke.mockImplementation(async (cmd: string) => {
      if (cmd === "plugin:fs|exists") return false;
      if (cmd === "plugin:fs|read_file") return new Uint8Array([1, 2, 3]);
      return null;
    });
    const store = await createFsAssetStore();
    await store.write("assets/a.png", new Uint8Array([1, 2, 3]));
    expect(await store.read("assets/a.png")).toEqual(new Uint8Array([1, 2, 3]));
    await store.remove("assets/a.png");

    const base = { baseDir: "AppData" };
    expect(invoke.mock.calls).toEqual([
      ["plugin:fs|exists", { path: "assets", options: base }],
      ["plugin:fs|mkdir", { path: "assets", options: { ...base, recursive: true } }],
      ["plugin:fs|write_file", new Uint8Array([1, 2, 3]), { headers: { path: "assets%2Fa.png", options: JSON.stringify(base) } }],
      ["plugin:fs|read_file", { path: "assets/a.png", options: base }],
      ["plugin:fs|remove", { path: "assets/a.png", options: base }],
    ]);
  });

  it("fails to build when the assets folder cannot be made", async () => {
    invoke.mockImplementation(async (cmd: string) => {
      if (cmd === "plugin:fs|exists") return false;
      throw "forbidden path: /x/assets";
    });
    await expect(createFsAssetStore()).rejects.toBe("forbidden path: /x/assets");
  });
});
