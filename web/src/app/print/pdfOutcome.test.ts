import { describe, expect, it } from "vitest";
import { savePdfThenRecord } from "./pdfOutcome";

describe("saving a PDF, then recording it", () => {
  it("tells a file saved and not recorded from one not saved at all", async () => {
    const refused = new Error("database is locked");
    await expect(savePdfThenRecord(async () => "/home/u/a.pdf", async () => {})).resolves.toEqual({ kind: "saved", path: "/home/u/a.pdf" });
    await expect(savePdfThenRecord(async () => null, async () => {})).resolves.toEqual({ kind: "cancelled" });
    await expect(
      savePdfThenRecord(
        async () => "/home/u/a.pdf",
        () => Promise.reject(refused),
      ),
    ).resolves.toEqual({ kind: "notRecorded", path: "/home/u/a.pdf", error: refused });
    await expect(savePdfThenRecord(() => Promise.reject(new Error("disk full")), async () => {})).rejects.toThrow("disk full");
  });
});
