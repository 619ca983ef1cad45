import { beforeEach, describe, expect, it, vi } from "vitest";
import { createChequesRepo, type ChequesRepo } from "@/app/data/repos/cheques";
import { chequeValues, migratedDb, sampleSnapshot, steppingClock } from "@/app/data/repos/testing/fixtures";
import { CONFIRMED_BEFORE_SENT, createChequeDraft, type ChequeDraft, type FillCheque } from "./chequeDraft";

let cheques: ChequesRepo;
let draft: ChequeDraft;
let touched: string[][];
let printedCount: number;

const cheque = (payee = "Nile Traders", amount = "250.00"): FillCheque => ({
  job: { snapshot: sampleSnapshot(), values: chequeValues(payee, amount) },
  templateId: "tpl-1",
  language: "en",
});

const rows = async () =>
  (await cheques.list()).map((row) => ({ id: row.id, status: row.status, payee: row.values.payee, printerName: row.printerName, outputPath: row.outputPath }));

beforeEach(async () => {
  cheques = createChequesRepo(await migratedDb(), steppingClock());
  touched = [];
  printedCount = 0;
  draft = createChequeDraft({
    cheques,
    touchPayees: async (names) => {
      touched.push([...names]);
    },
    nowIso: () => "2026-03-01T10:00:00.000Z",
    onPrinted: () => printedCount++,
  });
});

describe("printing the cheque", () => {
  it("writes one draft however often it is prepared, and records it as printed with the profile's name", async () => {
    const part = draft.printPart("Nile Traders · 250.00", () => cheque());
    expect(part.labels).toEqual(["Nile Traders · 250.00"]);
    const [job] = await part.prepare("Default");
    await draft.printPart("again", () => cheque("Nile Traders", "300.00")).prepare("Default");
    expect(job?.chequeId).toBe("id-1");
    expect(await rows()).toEqual([{ id: "id-1", status: "draft", payee: "Nile Traders", printerName: "Default", outputPath: null }]);
    expect((await cheques.get("id-1"))?.values.amount).toBe("300.00");

    await part.confirm(1, "Default");
    const stored = await cheques.get("id-1");
    expect(stored).toMatchObject({ status: "printed", printerName: "Default", printedAt: "2026-03-01T10:00:00.000Z", language: "en" });
    expect(draft.current()).toBeNull();
    expect(touched).toEqual([["Nile Traders"]]);
    expect(printedCount).toBe(1);
  });

  it("keeps the draft marked as sent until it is answered for; a release makes it an ordinary draft again", async () => {
    const part = draft.printPart("x", () => cheque());
    await part.prepare("Office laser");
    // The window closed, or the program ended, while the dialog asked: the cheque may be on paper.
    await draft.drop();
    expect(await cheques.findSentDuplicates("Nile Traders", "250.00", "2026-03-01")).toEqual([
      expect.objectContaining({ id: "id-1", sentAt: "2026-03-01T10:00:00.000Z" }),
    ]);
    expect(await cheques.removeAbandonedDrafts()).toBe(0);

    await part.release();
    expect(await cheques.findSentDuplicates("Nile Traders", "250.00", "2026-03-01")).toEqual([]);
    expect(await rows()).toEqual([{ id: "id-1", status: "draft", payee: "Nile Traders", printerName: null, outputPath: null }]);
  });

  it("records a new printed row when the draft was removed meanwhile", async () => {
    const part = draft.printPart("x", () => cheque());
    await part.prepare("Default");
    await part.release();
    await draft.drop();
    expect(await rows()).toEqual([]);
    await part.confirm(1, "Office laser");
    expect(await rows()).toEqual([{ id: "id-2", status: "printed", payee: "Nile Traders", printerName: "Office laser", outputPath: null }]);
  });

  it("records nothing twice, nothing for no good cheque, and refuses a confirmation before sending", async () => {
    const part = draft.printPart("x", () => cheque());
    await expect(part.confirm(1, "Default")).rejects.toThrow(CONFIRMED_BEFORE_SENT);
    await part.confirm(0, "Default");
    await part.prepare("Default");
    await part.confirm(1, "Default");
    await part.confirm(1, "Later name");
    expect(await rows()).toEqual([{ id: "id-1", status: "printed", payee: "Nile Traders", printerName: "Default", outputPath: null }]);
  });

  it("starts a new draft after a print was recorded", async () => {
    const first = draft.printPart("x", () => cheque());
    await first.prepare("Default");
    await first.confirm(1, "Default");
    const [job] = await draft.printPart("y", () => cheque("Delta Co")).prepare("Default");
    expect(job?.chequeId).toBe("id-2");
    expect((await rows()).map((row) => row.status).sort()).toEqual(["draft", "printed"]);
  });
});

describe("the draft left behind", () => {
  it("is removed on drop, while a cheque printed meanwhile stays", async () => {
    const part = draft.printPart("x", () => cheque());
    await part.prepare("Default");
    await cheques.setStatus("id-1", "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Default" });
    await draft.drop();
    expect((await rows()).map((row) => row.status)).toEqual(["printed"]);
  });

  it("logs a failed removal and goes on", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failing = createChequeDraft({ cheques: { ...cheques, removeDrafts: () => Promise.reject(new Error("locked")) }, touchPayees: async () => {}, nowIso: () => "", onPrinted: () => {} });
    await failing.printPart("x", () => cheque()).prepare("Default");
    await expect(failing.drop()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith("fill: could not remove the draft", expect.any(Error));
    expect(failing.current()).toBeNull();
    warn.mockRestore();
  });
});

describe("a saved PDF", () => {
  it("turns the current draft into the export", async () => {
    const part = draft.printPart("x", () => cheque());
    await part.prepare("Default");
    await part.release(); // "No": it did not print

    await draft.recordExport(cheque("Nile Traders", "275.00"), "/home/u/cheque.pdf");
    expect(await rows()).toEqual([{ id: "id-1", status: "exported_pdf", payee: "Nile Traders", printerName: null, outputPath: "/home/u/cheque.pdf" }]);
    expect((await cheques.get("id-1"))?.values.amount).toBe("275.00");
    expect(draft.current()).toBeNull();
    expect(touched).toEqual([["Nile Traders"]]);
  });

  it("writes a new row without a draft, or when the draft is no longer one", async () => {
    await draft.recordExport(cheque(), "/tmp/a.pdf");
    const part = draft.printPart("x", () => cheque("Delta Co"));
    await part.prepare("Default");
    await cheques.setStatus("id-2", "printed", { printedAt: "2026-03-01T10:00:00.000Z", printerName: "Default" });
    await draft.recordExport(cheque("Delta Co"), "/tmp/b.pdf");
    expect((await rows()).map((row) => [row.status, row.outputPath]).sort()).toEqual([
      ["exported_pdf", "/tmp/a.pdf"],
      ["exported_pdf", "/tmp/b.pdf"],
      ["printed", null],
    ]);
  });
});
