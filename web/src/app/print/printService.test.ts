import { describe, expect, it, vi } from "vitest";
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot } from "../model/cheque";
import { newField } from "../model/fields";
import type { MeasureFont } from "../model/fit";
import type { Field } from "../model/template";
import { defaultWordsStyles } from "../model/words";
import { PrintCancelledError, NativePrintError, PrintPartlySentError, type PrintRequest } from "./nativePrint";
import { createPrintDocumentStore, type PrintDocument } from "./printDocument";
import { ChequeBlockedError, createPrintService, PAGES_PER_JOB, type PrintServiceDeps, type PrintWindow } from "./printService";
import { defaultPrinterProfile } from "./profiles";

const LONG = "word ".repeat(400);

function textField(id: string): Field {
  return newField("text", { id, zones: [{ x: 10, y: 10, w: 60, h: 8 }] });
}

function snapshot(templateId: string, fields: Field[] = [textField("note_1"), textField("note_2")]): ChequeSnapshot {
  return { templateId, name: `Book ${templateId}`, widthMm: 175, heightMm: 80, fields, schemaVersion: 6 };
}

function job(templateId: string, notes: Record<string, string> = { note_1: "Pay" }): ChequeJob {
  return { snapshot: snapshot(templateId), values: { ...emptyChequeValues(), fields: notes } };
}

const shift = (offsetXMm: number): PrintAdjustment => ({ offsetXMm, offsetYMm: 0, scaleX: 100, scaleY: 100 });

interface Harness {
  deps: PrintServiceDeps;
  requests: PrintRequest[];
  revoked: string[];
  shownAtPrint: (PrintDocument | null)[];
  window: PrintWindow & { listeners: Set<() => void> };
}

/** Fakes around the real store; each text code unit is 0.2 mm per point wide. */
function harness(changes: Partial<PrintServiceDeps> = {}, browserPrint: () => unknown = () => undefined): Harness {
  const revoked: string[] = [];
  const requests: PrintRequest[] = [];
  const shownAtPrint: (PrintDocument | null)[] = [];
  const store = createPrintDocumentStore((url) => revoked.push(url));
  const listeners = new Set<() => void>();
  const fakeWindow = {
    listeners,
    addEventListener: (_type: "afterprint", listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: "afterprint", listener: () => void) => listeners.delete(listener),
    print: () => {
      shownAtPrint.push(store.getState().doc);
      return browserPrint();
    },
  };
  const deps: PrintServiceDeps = {
    loadPrintFonts: async () => undefined,
    renderContext: () => ({
      defaultCurrency: "EGP",
      wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
      measure: (text: string, font: MeasureFont) => text.length * font.sizePt * 0.2,
    }),
    savedAdjustments: async () => ({}),
    resolvePrintImageUrls: async () => ({ urls: { stamp: "blob:stamp-tinted" }, owned: ["blob:stamp-tinted"] }),
    store,
    revoke: (url) => revoked.push(url),
    nativePlatform: () => "linux",
    printNative: async (request) => {
      shownAtPrint.push(store.getState().doc);
      requests.push(request);
      return "printed";
    },
    pagesReady: async () => undefined,
    window: () => fakeWindow,
    loadFont: async () => {
      throw new Error("no fonts in this test");
    },
    loadImage: async () => null,
    ...changes,
  };
  return { deps, requests, revoked, shownAtPrint, window: fakeWindow };
}

const profile = { ...defaultPrinterProfile(), printerName: "Office" };

describe("ChequeBlockedError", () => {
  it("names each blocked cheque by its number and field ids", () => {
    const error = new ChequeBlockedError([{ index: 1, fieldIds: ["payee_ab12", "amount_words_cd34"] }]);
    expect(error.name).toBe("ChequeBlockedError");
    expect(error.message).toBe("1 cheque(s) blocked: text does not fit (#2 payee_ab12, amount_words_cd34)");
    const two = new ChequeBlockedError([
      { index: 0, fieldIds: ["a"] },
      { index: 4, fieldIds: ["b", "c"] },
    ]);
    expect(two.message).toBe("2 cheque(s) blocked: text does not fit (#1 a; #5 b, c)");
  });
});

describe("adjustmentsFor", () => {
  it("takes the explicit correction, then the saved one, then none", async () => {
    const { deps } = harness({ savedAdjustments: async (name): Promise<Record<string, PrintAdjustment>> => (name === "Office" ? { A: shift(9), B: shift(2) } : {}) });
    const service = createPrintService(deps);
    const found = await service.adjustmentsFor([job("A"), job("B"), job("C"), job("A")], profile, { A: shift(1) });
    expect(found).toEqual([shift(1), shift(2), null, shift(1)]);
  });

  it("prints without corrections, with a warning, when the saved ones cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { deps } = harness({ savedAdjustments: async () => Promise.reject(new Error("SqlRefused")) });
    const found = await createPrintService(deps).adjustmentsFor([job("A")], profile, {});
    expect(found).toEqual([null]);
    expect(warn).toHaveBeenCalledWith("print: the saved alignment corrections could not be read");
    warn.mockRestore();
  });
});

describe("print, natively", () => {
  it("does nothing for an empty job list", async () => {
    const h = harness();
    await createPrintService(h.deps).print([], profile);
    expect(h.requests).toEqual([]);
    expect(h.deps.store.getState().doc).toBeNull();
  });

  it("refuses the whole job when a cheque overflows, unless it is the alignment test", async () => {
    const h = harness();
    const service = createPrintService(h.deps);
    const jobs = [job("A"), job("A", { note_1: LONG, note_2: LONG })];
    const error = await service.print(jobs, profile).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(ChequeBlockedError);
    expect((error as ChequeBlockedError).blocked).toEqual([{ index: 1, fieldIds: ["note_1", "note_2"] }]);
    expect(h.requests).toEqual([]);
    expect(h.shownAtPrint).toEqual([]);

    await service.print(jobs, profile, { alignmentTest: true });
    expect(h.requests).toHaveLength(1);
    expect(h.shownAtPrint[0]?.pageMarks).toBe(true);
  });

  it("sends three A4 cheques in one call with the chosen printer, or null for the default", async () => {
    const h = harness({ savedAdjustments: async () => ({ B: shift(3) }) });
    const service = createPrintService(h.deps);
    const jobs = [job("A"), job("B"), job("A")];
    await service.print(jobs, profile, { printer: "Q", adjustments: { A: shift(1) } });
    await service.print(jobs, profile);
    expect(h.requests).toEqual([
      { pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: 3 },
      { pageWidthMm: 210, pageHeightMm: 297, printer: null, pages: 3 },
    ]);
    const shown = h.shownAtPrint[0];
    expect(shown?.pages).toHaveLength(3);
    expect(shown?.adjustments).toEqual([shift(1), shift(3), shift(1)]);
    expect(shown?.pageMarks).toBe(false);
    expect(shown?.ownedUrls).toEqual(["blob:stamp-tinted"]);
    // Printed: the container is empty and the print's own URLs are gone.
    expect(h.deps.store.getState().doc).toBeNull();
    expect(h.revoked).toEqual(["blob:stamp-tinted", "blob:stamp-tinted"]);
  });

  it.each([
    ["a host failure", () => Promise.reject(new NativePrintError("printerUnavailable", "PrinterUnavailable")), NativePrintError],
    ["a cancelled print", () => Promise.resolve("cancelled" as const), PrintCancelledError],
  ])("leaves the container empty and the tinted URLs revoked after %s", async (_name, printNative, kind) => {
    const h = harness({ printNative });
    await expect(createPrintService(h.deps).print([job("A")], profile)).rejects.toBeInstanceOf(kind);
    expect(h.deps.store.getState().doc).toBeNull();
    expect(h.revoked).toEqual(["blob:stamp-tinted"]);
  });

  it("sends a long run in jobs of at most PAGES_PER_JOB pages, and a failure after one went out says how many pages had", async () => {
    const jobs = Array.from({ length: 2 * PAGES_PER_JOB + 1 }, () => job("A"));
    const whole = harness();
    const onSent = vi.fn();
    await createPrintService(whole.deps).print(jobs, profile, { onSent });
    expect(whole.requests.map((request) => request.pages)).toEqual([PAGES_PER_JOB, PAGES_PER_JOB, 1]);
    expect(onSent.mock.calls).toEqual([PAGES_PER_JOB, 2 * PAGES_PER_JOB, jobs.length].map((sent) => [sent, jobs.length]));
    expect(whole.shownAtPrint.map((doc) => doc?.pages.length)).toEqual([PAGES_PER_JOB, PAGES_PER_JOB, 1]);
    // The tinted pictures outlive every job but the last.
    expect(whole.shownAtPrint.map((doc) => doc?.ownedUrls)).toEqual([[], [], ["blob:stamp-tinted"]]);

    let calls = 0;
    const failing = harness({
      printNative: async () => {
        calls += 1;
        if (calls === 2) throw new NativePrintError("printFailed", "PrintFailed: out of paper");
        return "printed";
      },
    });
    const error = await createPrintService(failing.deps).print(jobs, profile).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(PrintPartlySentError);
    expect((error as PrintPartlySentError).sentPages).toBe(PAGES_PER_JOB);
    expect((error as PrintPartlySentError).cause).toBeInstanceOf(NativePrintError);
    expect(calls).toBe(2);
    expect(failing.deps.store.getState().doc).toBeNull();
    expect(failing.revoked).toEqual(["blob:stamp-tinted"]);
  });

  it("checks every cheque before the first job, then draws each job's pages as it goes, in order", async () => {
    const jobs = Array.from({ length: 2 * PAGES_PER_JOB + 1 }, (_, i) => job("A", { note_1: `Pay ${i}` }));
    const h = harness();
    await createPrintService(h.deps).print(jobs, profile);
    const printed = h.shownAtPrint.flatMap((doc) => doc?.pages.map((page) => page.fields[0]?.text) ?? []);
    expect(printed).toEqual(jobs.map((_, i) => `Pay ${i}`));
    // A cheque of the last job that does not fit stops the print before anything is sent.
    const late = harness();
    const blocked = [...jobs.slice(0, -1), job("A", { note_1: LONG })];
    const error = await createPrintService(late.deps).print(blocked, profile).catch((reason: unknown) => reason);
    expect((error as ChequeBlockedError).blocked).toEqual([{ index: 2 * PAGES_PER_JOB, fieldIds: ["note_1"] }]);
    expect(late.requests).toEqual([]);
  });

  it("stops with the pages sent so far when a page no longer fits as it is drawn", async () => {
    // Fitting also gives up after a time: the same cheque can fit when checked and not when drawn.
    let sent = false;
    const h = harness({
      renderContext: () => ({
        defaultCurrency: "EGP",
        wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
        measure: (text: string, font: MeasureFont) => (sent && text.startsWith("Slow") ? 1000 : text.length * font.sizePt * 0.2),
      }),
      printNative: async (request) => {
        h.requests.push(request);
        sent = true;
        return "printed";
      },
    });
    const jobs = Array.from({ length: PAGES_PER_JOB + 2 }, (_, i) => job("A", { note_1: i === PAGES_PER_JOB + 1 ? "Slow" : "Pay" }));
    const error = await createPrintService(h.deps).print(jobs, profile).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(PrintPartlySentError);
    expect((error as PrintPartlySentError).sentPages).toBe(PAGES_PER_JOB);
    expect(((error as PrintPartlySentError).cause as ChequeBlockedError).blocked).toEqual([{ index: PAGES_PER_JOB + 1, fieldIds: ["note_1"] }]);
    expect(h.requests).toHaveLength(1);
    expect(h.deps.store.getState().doc).toBeNull();
  });

  it("looks up every picture the cheques print, each once", async () => {
    const picture = (assetId: string, tint: string | null) =>
      newField("image", { id: `image_${assetId}`, patch: { image: { assetId, opacity: 1, tint, sourceAssetId: null, crop: null, cropShape: null } } });
    const withPictures = (...fields: Field[]): ChequeJob => ({ snapshot: snapshot("P", fields), values: emptyChequeValues() });
    const asked: string[][] = [];
    const h = harness({
      resolvePrintImageUrls: async (renders) => {
        asked.push(renders.flatMap((render) => render.fields.flatMap((field) => field.ops.flatMap((op) => (op.kind === "image" ? [`${op.assetId}${op.tint ?? ""}`] : [])))));
        return { urls: {}, owned: [] };
      },
    });
    const stamp = picture("stamp", null);
    await createPrintService(h.deps).print(
      [withPictures(stamp), withPictures(stamp), withPictures(stamp, picture("seal", "#112233")), withPictures(picture("stamp", "#445566"))],
      profile,
    );
    expect(new Set(asked.flat())).toEqual(new Set(["stamp", "seal#112233", "stamp#445566"]));
  });

  it("revokes the owned URLs itself when no page was shown", async () => {
    const h = harness();
    const service = createPrintService(h.deps);
    const doc = { pages: [], profile, imageUrls: {}, ownedUrls: ["blob:a"], pageMarks: false };
    await expect(service.printNatively(doc, null)).resolves.toBeUndefined();
    expect(h.revoked).toEqual(["blob:a"]);
  });
});

describe("print in a browser", () => {
  it("shows the pages while the browser prints and empties the container after it returns", async () => {
    const h = harness({ nativePlatform: () => null });
    await createPrintService(h.deps).print([job("A"), job("B")], profile);
    expect(h.requests).toEqual([]);
    expect(h.shownAtPrint[0]?.pages).toHaveLength(2);
    expect(h.deps.store.getState().doc).toBeNull();
    expect(h.window.listeners.size).toBe(0);
  });

  it("leaves a print that answers with a promise shown, and clears it when that promise fails", async () => {
    const resolved = harness({ nativePlatform: () => null }, () => Promise.resolve());
    await createPrintService(resolved.deps).print([job("A")], profile);
    expect(resolved.deps.store.getState().doc?.pages).toHaveLength(1);

    const rejected = harness({ nativePlatform: () => null }, () => Promise.reject(new Error("blocked")));
    await expect(createPrintService(rejected.deps).print([job("A")], profile)).rejects.toThrow("blocked");
    expect(rejected.deps.store.getState().doc).toBeNull();
    expect(rejected.window.listeners.size).toBe(0);
  });

  it("clears the container when the print call throws", async () => {
    const h = harness({ nativePlatform: () => null }, () => {
      throw new Error("no print here");
    });
    await expect(createPrintService(h.deps).print([job("A")], profile)).rejects.toThrow("no print here");
    expect(h.deps.store.getState().doc).toBeNull();
    expect(h.window.listeners.size).toBe(0);
  });
});

describe("exportPdf", () => {
  it("refuses cheques whose text does not fit", async () => {
    const h = harness();
    const error = await createPrintService(h.deps)
      .exportPdf([job("A", { note_1: LONG })])
      .catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(ChequeBlockedError);
    expect((error as ChequeBlockedError).message).toBe("1 cheque(s) blocked: text does not fit (#1 note_1)");
  });
});
