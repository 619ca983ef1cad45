import { afterEach, describe, expect, it, vi } from "vitest";
import { pickFiles, type PickFilesDeps } from "./pickFiles";
import { revealInFolder } from "./revealInFolder";

afterEach(() => vi.restoreAllMocks());

const FILTERS = [{ name: "Tallyquill templates", extensions: ["tallyquill", "cheque"] }];
const MAX = 10;

function desktopDeps(paths: string[] | null, sizes: Record<string, number | Error>, reads: Record<string, Uint8Array | Error>) {
  const readFile = vi.fn(async (path: string) => {
    const read = reads[path]!;
    if (read instanceof Error) throw read;
    return read;
  });
  const deps: PickFilesDeps = {
    desktop: () => true,
    openFiles: vi.fn(async () => paths),
    stat: async (path) => {
      const size = sizes[path]!;
      if (size instanceof Error) throw size;
      return { size };
    },
    readFile,
    chooseFiles: async () => [],
  };
  return { deps, readFile };
}

describe("pickFiles", () => {
  it("in the desktop shell asks each size first: too big is never read, a failing stat or read is unreadable", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const bytes = Uint8Array.of(1, 2);
    const { deps, readFile } = desktopDeps(
      ["/a/ok.tallyquill", "C:\\b\\big.tallyquill", "/a/gone.cheque", "/a/locked.tallyquill", "/a/edge.tallyquill"],
      { "/a/ok.tallyquill": 2, "C:\\b\\big.tallyquill": MAX + 1, "/a/gone.cheque": new Error("missing"), "/a/locked.tallyquill": 1, "/a/edge.tallyquill": MAX },
      { "/a/ok.tallyquill": bytes, "/a/locked.tallyquill": new Error("denied"), "/a/edge.tallyquill": bytes },
    );
    expect(await pickFiles(FILTERS, { maxBytes: MAX }, deps)).toEqual([
      { name: "ok.tallyquill", bytes },
      { name: "big.tallyquill", tooBig: true },
      { name: "gone.cheque", unreadable: true },
      { name: "locked.tallyquill", unreadable: true },
      { name: "edge.tallyquill", bytes },
    ]);
    expect(readFile.mock.calls.map(([path]) => path)).not.toContain("C:\\b\\big.tallyquill");
    expect(deps.openFiles).toHaveBeenCalledWith(FILTERS);
    expect(vi.mocked(console.warn).mock.calls.map(([text]) => text)).toEqual(Array(2).fill("files: a picked file could not be read"));
  });

  it("gives no files when the dialog is closed, and offers the extensions to a browser's file input", async () => {
    expect(await pickFiles(FILTERS, { maxBytes: MAX }, desktopDeps(null, {}, {}).deps)).toEqual([]);
    const chooseFiles = vi.fn(async () => [new File([new Uint8Array(MAX + 1)], "big.tallyquill"), new File(["{}"], "a.cheque")]);
    const picked = await pickFiles(FILTERS, { maxBytes: MAX }, { ...desktopDeps(null, {}, {}).deps, desktop: () => false, chooseFiles });
    expect(chooseFiles).toHaveBeenCalledWith(".tallyquill,.cheque");
    expect(picked).toEqual([{ name: "big.tallyquill", tooBig: true }, { name: "a.cheque", bytes: new TextEncoder().encode("{}") }]);
  });
});

describe("revealInFolder", () => {
  it("fails outside the desktop shell", async () => {
    await expect(revealInFolder("/x", () => false)).rejects.toThrow("files can be shown in their folder only in the desktop app");
  });
});
