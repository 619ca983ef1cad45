import { describe, expect, it, vi } from "vitest";
import { savePdf, type SavePdfDeps } from "./savePdf";

const BYTES = Uint8Array.of(37, 80, 68, 70);

describe("savePdf", () => {
  it("sends the raw bytes to the host with the encoded name and the count", async () => {
    const invoke = vi.fn(async () => ({ saved: true, path: "/home/u/شيكات أكتوبر.pdf" }));
    const deps: SavePdfDeps = { desktop: () => true, invoke, download: vi.fn() };
    const reply = await savePdf(BYTES, "شيكات أكتوبر.pdf", 3, deps);
    expect(reply).toEqual({ saved: true, path: "/home/u/شيكات أكتوبر.pdf" });
    expect(invoke).toHaveBeenCalledWith("save_pdf", BYTES, {
      headers: { "x-tallyquill-name": encodeURIComponent("شيكات أكتوبر.pdf"), "x-tallyquill-count": "3" },
    });
    expect(deps.download).not.toHaveBeenCalled();
  });

  it("offers a download in a plain browser", async () => {
    const download = vi.fn();
    const reply = await savePdf(BYTES, "cheques.pdf", 1, { desktop: () => false, invoke: vi.fn(), download });
    expect(reply).toEqual({ saved: true, path: "cheques.pdf" });
    expect(download).toHaveBeenCalledWith(BYTES, "cheques.pdf");
  });
});
