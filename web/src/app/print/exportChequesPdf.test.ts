import { describe, expect, it, vi } from "vitest";
import type { SavePdfReply } from "../pdf/savePdf";
import { exportChequesPdf, PdfExportError, type ExportPdfDeps } from "./exportChequesPdf";
import { ChequeBlockedError } from "./printService";

const BYTES = Uint8Array.of(37, 80, 68, 70);

function deps(reply: SavePdfReply | Error, made: Uint8Array | Error = BYTES): ExportPdfDeps {
  return {
    exportPdf: async () => (made instanceof Error ? Promise.reject(made) : made),
    savePdf: async () => (reply instanceof Error ? Promise.reject(reply) : reply),
  };
}

describe("exportChequesPdf", () => {
  it.each([
    ["saved: the path", { saved: true, path: "/tmp/a.pdf" } as const, "/tmp/a.pdf"],
    ["a closed dialog: null", { saved: false, reason: "cancelled", message: null } as const, null],
  ])("answers %s", async (_name, reply, expected) => {
    await expect(exportChequesPdf([], "a.pdf", deps(reply))).resolves.toBe(expected);
  });

  it.each([
    ["an io reply, with its message", deps({ saved: false, reason: "io", message: "/ro/a.pdf: Permission denied" }), "/ro/a.pdf: Permission denied"],
    ["an io reply without a message", deps({ saved: false, reason: "io", message: null }), "the PDF could not be written"],
    ["a refused command", deps(new Error("cannot export 0 cheques")), "cannot export 0 cheques"],
    [
      "cheques that do not fit",
      deps({ saved: true, path: "" }, new ChequeBlockedError([{ index: 0, fieldIds: ["payee_1"] }])),
      "1 cheque(s) blocked: text does not fit (#1 payee_1)",
    ],
  ])("raises PdfExportError for %s", async (_name, failing, text) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const error = await exportChequesPdf([], "a.pdf", failing).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(PdfExportError);
    expect(error).toMatchObject({ name: "PdfExportError", message: text, detail: text });
    expect(log).toHaveBeenCalledWith("pdf export:", text);
    log.mockRestore();
  });
});
