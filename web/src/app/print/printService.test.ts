import { describe, expect, it, vi } from "vitest";
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import { emptyChequeValues, type ChequeJob, type ChequeSnapshot } from "../model/cheque";
import { newField } from "../model/fields";
import type { MeasureFont } from "../model/fit";
import type { Field } from "../model/template";
import { defaultWordsStyles } from "../model/words";
import { PrintCancelledError, NativePrintError, PrintMayHavePrintedError, type NativePrintAnswer, type PrintRequest } from "./nativePrint";
import type { SheetPage } from "../pdf/sheetPage";
import type { ChequeRender } from "../render/types";
import { createPrintDocumentStore, type PrintDocument } from "./printDocument";
import { ChequeBlockedError, createPrintService, PAGES_PER_DOCUMENT, type PrintServiceDeps, type PrintWindow } from "./printService";
import { createNativePrintsStore, isPrintUnderWay } from "./printUnderWay";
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

/** One document the host was handed: its request, its pages and where each lands. */
interface SentDocument {
  request: PrintRequest;
  /** Empty for the request that ends a job early. */
  bytes: number;
  pages: ChequeRender[];
  sheets: SheetPage[];
  /** The part's writer that wrote it. */
  writer?: number;
}

interface Harness {
  deps: PrintServiceDeps;
  sent: SentDocument[];
  shownAtPrint: (PrintDocument | null)[];
  /** Native prints under way at each hand-over. */
  sendingAtPrint: number[];
  /** Sheet writers started and ended: one per part. */
  writers: { started: number; ended: number };
  revoked: string[];
  window: PrintWindow & { listeners: Set<() => void> };
}

/** Fakes around the real store; each text code unit is 0.2 mm per point wide. */
function harness(changes: Partial<PrintServiceDeps> = {}, browserPrint: () => unknown = () => undefined): Harness {
  const revoked: string[] = [];
  const sent: SentDocument[] = [];
  const shownAtPrint: (PrintDocument | null)[] = [];
  const sendingAtPrint: number[] = [];
  const store = createPrintDocumentStore((url) => revoked.push(url));
  const natives = createNativePrintsStore();
  const written = new Map<number, Pick<SentDocument, "pages" | "sheets" | "writer">>();
  const writers = { started: 0, ended: 0 };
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
    nativePlatform: () => "linux",
    writePdf: async () => new Uint8Array(0),
    // Each document is as many bytes long as its number, so the fake host can tell them apart.
    startSheetWriter: (loadImage) => {
      const writer = (writers.started += 1);
      return {
        async write(renders, sheets) {
          for (const op of renders.flatMap((render) => render.fields.flatMap((field) => field.ops))) {
            if (op.kind === "image") await loadImage(op.assetId, op.tint || null);
          }
          const bytes = new Uint8Array(written.size + 1);
          written.set(bytes.length, { pages: [...renders], sheets: [...sheets], writer });
          return bytes;
        },
        end: () => void (writers.ended += 1),
      };
    },
    printNative: async (request, document) => {
      shownAtPrint.push(store.getState().doc);
      sendingAtPrint.push(natives.getState().sending);
      sent.push({ request, bytes: document.length, ...(written.get(document.length) ?? { pages: [], sheets: [] }) });
      return request.pages === 0 ? "closed" : "printed";
    },
    newJobId: () => `job-${sent.length}`,
    nativePrints: natives.getState(),
    pagesReady: async () => undefined,
    window: () => fakeWindow,
    loadFont: async () => {
      throw new Error("no fonts in this test");
    },
    loadImage: async () => null,
    ...changes,
  };
  return { deps, sent, shownAtPrint, sendingAtPrint, revoked, writers, window: fakeWindow };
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
    expect(h.sent).toEqual([]);
    expect(h.deps.store.getState().doc).toBeNull();
  });

  it("refuses the whole job when a cheque overflows, unless it is the alignment test, whose sheet carries the corner marks", async () => {
    const h = harness();
    const service = createPrintService(h.deps);
    const jobs = [job("A"), job("A", { note_1: LONG, note_2: LONG })];
    const error = await service.print(jobs, profile).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(ChequeBlockedError);
    expect((error as ChequeBlockedError).blocked).toEqual([{ index: 1, fieldIds: ["note_1", "note_2"] }]);
    expect(h.sent).toEqual([]);

    await service.print(jobs, profile, { alignmentTest: true });
    expect(h.sent).toHaveLength(1);
    expect(h.sent[0]!.sheets.map((sheet) => sheet.marks.length)).toEqual([8, 8]);
  });

  it("hands three A4 cheques over as one document of one job, on the chosen printer or the default, placed and corrected per template, showing nothing", async () => {
    const h = harness({ savedAdjustments: async () => ({ B: shift(3) }) });
    const service = createPrintService(h.deps);
    const jobs = [job("A"), job("B"), job("A")];
    await service.print(jobs, profile, { printer: "Q", adjustments: { A: shift(1) } });
    // A batch's part names its batch, for the host to keep with the job; a part the user is asked
    // about goes out as the job the caller named.
    await service.print(jobs, profile, { batch: "batch-1", job: "asked-part" });
    expect(h.sent.map((document) => document.request)).toEqual([
      { pageWidthMm: 210, pageHeightMm: 297, printer: "Q", pages: 3, job: "job-0", last: true, index: 0 },
      { pageWidthMm: 210, pageHeightMm: 297, printer: null, pages: 3, job: "asked-part", last: true, index: 0, asks: true, batch: "batch-1" },
    ]);
    const [first] = h.sent;
    expect(first!.pages).toHaveLength(3);
    // A 175 mm cheque sits 17.5 mm from the sheet's left edge, moved by its template's correction.
    expect(first!.sheets.map((sheet) => [sheet.widthMm, sheet.heightMm, sheet.chequeToSheet.e, sheet.chequeToSheet.a, sheet.marks.length])).toEqual([
      [210, 297, 18.5, 1, 0],
      [210, 297, 20.5, 1, 0],
      [210, 297, 18.5, 1, 0],
    ]);
    // Nothing is shown in the print container, yet the print counts as under way while it sends.
    expect(h.shownAtPrint).toEqual([null, null]);
    expect(h.sendingAtPrint).toEqual([1, 1]);
    expect(isPrintUnderWay(h.deps.store, { getState: () => ({ sending: 0 }) } as never)).toBe(false);
  });

  it.each([
    ["a host failure", () => Promise.reject(new NativePrintError("printerUnavailable", "PrinterUnavailable")), NativePrintError],
    ["a cancelled print", () => Promise.resolve("cancelled" as const), PrintCancelledError],
  ])("passes %s of the first document on as it is", async (_name, printNative, kind) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const natives = createNativePrintsStore();
    const h = harness({ printNative, nativePrints: natives.getState() });
    await expect(createPrintService(h.deps).print([job("A")], profile)).rejects.toBeInstanceOf(kind);
    expect(natives.getState().sending).toBe(0);
    warn.mockRestore();
  });

  it("sends a long run as documents of at most PAGES_PER_DOCUMENT pages of one job, the last marked, with progress after each", async () => {
    const jobs = Array.from({ length: 2 * PAGES_PER_DOCUMENT + 1 }, (_, i) => job("A", { note_1: `Pay ${i}` }));
    const h = harness();
    const onSent = vi.fn();
    await createPrintService(h.deps).print(jobs, profile, { onSent });
    expect(h.sent.map(({ request }) => [request.pages, request.job, request.last, request.index])).toEqual([
      [PAGES_PER_DOCUMENT, "job-0", false, 0],
      [PAGES_PER_DOCUMENT, "job-0", false, 1],
      [1, "job-0", true, 2],
    ]);
    expect(onSent.mock.calls).toEqual([PAGES_PER_DOCUMENT, 2 * PAGES_PER_DOCUMENT, jobs.length].map((sent) => [sent, jobs.length]));
    // Each document's pages are drawn as it goes, in order.
    expect(h.sent.flatMap((document) => document.pages.map((page) => page.fields[0]?.text))).toEqual(jobs.map((_, i) => `Pay ${i}`));
    // One writer writes the part's documents and ends with it; the next part has its own.
    expect(h.sent.map((document) => document.writer)).toEqual([1, 1, 1]);
    await createPrintService(h.deps).print([job("A")], profile);
    expect(h.sent.at(-1)!.writer).toBe(2);
    expect(h.writers).toEqual({ started: 2, ended: 2 });
  });

  it("ends the part's job when a later document fails at the host, and passes the failure on: nothing of the part prints", async () => {
    const jobs = Array.from({ length: 2 * PAGES_PER_DOCUMENT + 1 }, () => job("A"));
    const h = harness();
    const base = h.deps.printNative;
    h.deps.printNative = async (request, document) => {
      const answer = await base(request, document);
      if (h.sent.length === 2) throw new NativePrintError("printFailed", "PrintFailed: out of paper");
      return answer;
    };
    const error = await createPrintService(h.deps).print(jobs, profile).catch((reason: unknown) => reason);
    expect(error).toMatchObject({ name: "NativePrintError", detail: "PrintFailed: out of paper" });
    expect(h.sent.map(({ request, bytes }) => [request.pages, request.last, bytes > 0])).toEqual([
      [PAGES_PER_DOCUMENT, false, true],
      [PAGES_PER_DOCUMENT, false, true],
      [0, true, false],
    ]);
    expect(new Set(h.sent.map(({ request }) => request.job)).size).toBe(1);
    expect(h.writers).toEqual({ started: 1, ended: 1 });
  });

  it.each([
    ["its last document", "PrintFailed: the printer server did not confirm that the part was let go to print (the part may print)", "closed", 0],
    ["any document, when the host says the part was already let go", "Load failed", "released", 1],
  ] as const)("says the part may have printed when the printer server did not answer letting %s go", async (_name, failure, closed, closes) => {
    const h = harness({ pagesPerDocument: () => 1 });
    const base = h.deps.printNative;
    h.deps.printNative = async (request, document) => {
      const answer = await base(request, document);
      if (request.pages === 0) return closed;
      if (request.last) throw new NativePrintError("printerSilent", failure);
      return answer;
    };
    const error = await createPrintService(h.deps).print([job("A"), job("A")], profile, { job: "asked" }).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(PrintMayHavePrintedError);
    expect(((error as PrintMayHavePrintedError).cause as NativePrintError).detail).toBe(failure);
    expect(h.sent.filter(({ request }) => request.pages === 0)).toHaveLength(closes);
  });

  it("takes the host's failure of the last document as its last word, though a cancel sent during the release heard it was let go", async () => {
    const h = harness({ pagesPerDocument: () => 1 });
    const base = h.deps.printNative;
    h.deps.printNative = async (request, document) => {
      const answer = await base(request, document);
      if (request.pages === 0) return "released";
      if (request.last) throw new NativePrintError("printerSilent", "PrintFailed: the printer server did not answer");
      return answer;
    };
    const error = await createPrintService(h.deps).print([job("A"), job("A")], profile, { job: "asked" }).catch((reason: unknown) => reason);
    expect(error).toMatchObject({ name: "NativePrintError", detail: "PrintFailed: the printer server did not answer" });
  });

  it("cancels the part's job at once when the user cancels with a document on its way, and reports a cancel, not a failure", async () => {
    const jobs = Array.from({ length: 3 }, () => job("A"));
    const h = harness({ pagesPerDocument: () => 1 });
    const base = h.deps.printNative;
    const controller = new AbortController();
    let release: (() => void) | null = null;
    h.deps.printNative = async (request, document) => {
      const answer = await base(request, document);
      // The second document waits for a silent printer server until the cancel answers it.
      if (request.pages > 0 && h.sent.length === 2) {
        await new Promise<void>((resolve) => {
          release = resolve;
          controller.abort();
        });
        throw new NativePrintError("printFailed", "PrintFailed: the print was cancelled");
      }
      if (request.pages === 0) release?.();
      return answer;
    };
    const error = await createPrintService(h.deps).print(jobs, profile, { signal: controller.signal }).catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(PrintCancelledError);
    expect(h.sent.map(({ request }) => [request.pages, request.last])).toEqual([
      [1, false],
      [1, false],
      [0, true],
    ]);
    expect(new Set(h.sent.map(({ request }) => request.job)).size).toBe(1);
    // Cancelled before it began: nothing goes to the host.
    const before = h.sent.length;
    await expect(createPrintService(h.deps).print(jobs, profile, { signal: controller.signal })).rejects.toBeInstanceOf(PrintCancelledError);
    expect(h.sent.length).toBe(before);
  });

  it("leaves at once when the user cancels while a silent printer server is still making the part's job", async () => {
    const h = harness();
    const base = h.deps.printNative;
    const controller = new AbortController();
    h.deps.printNative = async (request, document): Promise<NativePrintAnswer> => {
      const answer = await base(request, document);
      if (request.pages === 0) return answer;
      controller.abort();
      return new Promise<never>(() => undefined); // the server never answers
    };
    await expect(createPrintService(h.deps).print([job("A")], profile, { signal: controller.signal, job: "asked" })).rejects.toBeInstanceOf(PrintCancelledError);
    expect(h.sent.map(({ request }) => [request.pages, request.last])).toEqual([
      [1, true],
      [0, true],
    ]);
  });

  it("goes on to the part's answer when the cancel comes after the part was let go to print", async () => {
    const h = harness();
    const base = h.deps.printNative;
    const controller = new AbortController();
    let release: (() => void) | null = null;
    h.deps.printNative = async (request, document) => {
      const answer = await base(request, document);
      if (request.pages === 0) {
        release?.();
        return "released";
      }
      await new Promise<void>((resolve) => {
        release = resolve;
        controller.abort();
      });
      return answer;
    };
    await expect(createPrintService(h.deps).print([job("A")], profile, { signal: controller.signal, job: "asked" })).resolves.toBeUndefined();
  });

  it("checks every cheque before the first document, and ends the job early when a later page no longer fits as it is drawn", async () => {
    const late = harness();
    const blocked = [...Array.from({ length: 2 * PAGES_PER_DOCUMENT }, () => job("A")), job("A", { note_1: LONG })];
    const refused = await createPrintService(late.deps).print(blocked, profile).catch((reason: unknown) => reason);
    expect((refused as ChequeBlockedError).blocked).toEqual([{ index: 2 * PAGES_PER_DOCUMENT, fieldIds: ["note_1"] }]);
    expect(late.sent).toEqual([]);

    // Fitting also gives up after a time: the same cheque can fit when checked and not when drawn.
    let written = false;
    const h = harness({
      renderContext: () => ({
        defaultCurrency: "EGP",
        wordsStyle: { en: { ...defaultWordsStyles.en }, ar: { ...defaultWordsStyles.ar } },
        measure: (text: string, font: MeasureFont) => (written && text.startsWith("Slow") ? 1000 : text.length * font.sizePt * 0.2),
      }),
    });
    const start = h.deps.startSheetWriter;
    h.deps.startSheetWriter = (loadImage) => {
      const writer = start(loadImage);
      return { ...writer, write: (...args) => ((written = true), writer.write(...args)) };
    };
    const jobs = Array.from({ length: PAGES_PER_DOCUMENT + 2 }, (_, i) => job("A", { note_1: i === PAGES_PER_DOCUMENT + 1 ? "Slow" : "Pay" }));
    const error = await createPrintService(h.deps).print(jobs, profile).catch((reason: unknown) => reason);
    expect((error as ChequeBlockedError).blocked).toEqual([{ index: PAGES_PER_DOCUMENT + 1, fieldIds: ["note_1"] }]);
    expect(h.sent.map(({ request }) => [request.pages, request.last])).toEqual([
      [PAGES_PER_DOCUMENT, false],
      [0, true],
    ]);
  });

  it("reports the failure that stopped the print when ending the job early fails too", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const h = harness();
    const base = h.deps.printNative;
    h.deps.printNative = async (request, document) => {
      await base(request, document);
      if (h.sent.length === 1) return "printed";
      throw new NativePrintError("printFailed", h.sent.length === 2 ? "PrintFailed: jammed" : "PrintFailed: gone");
    };
    const jobs = Array.from({ length: PAGES_PER_DOCUMENT + 1 }, () => job("A"));
    const error = await createPrintService(h.deps).print(jobs, profile).catch((reason: unknown) => reason);
    expect((error as NativePrintError).detail).toBe("PrintFailed: jammed");
    expect(warn).toHaveBeenCalledWith("print: the printer job could not be ended early: PrintFailed: gone");
    warn.mockRestore();
  });

  it("loads each picture once for all the documents of a part", async () => {
    const picture = (assetId: string, tint: string | null) =>
      newField("image", { id: `image_${assetId}`, patch: { image: { assetId, opacity: 1, tint, sourceAssetId: null, crop: null, cropShape: null } } });
    const withPictures = (...fields: Field[]): ChequeJob => ({ snapshot: snapshot("P", fields), values: emptyChequeValues() });
    const loads: string[] = [];
    const h = harness({
      loadImage: async (assetId, tint) => {
        loads.push(`${assetId}${tint ?? ""}`);
        return null;
      },
    });
    const stamp = picture("stamp", null);
    const jobs = [...Array.from({ length: PAGES_PER_DOCUMENT + 1 }, () => withPictures(stamp)), withPictures(stamp, picture("seal", "#112233"))];
    await createPrintService(h.deps).print(jobs, profile);
    expect(h.sent).toHaveLength(2);
    expect(loads.sort()).toEqual(["seal#112233", "stamp"]);
  });
});

describe("print in a browser", () => {
  it("shows the pages while the browser prints and empties the container after it returns", async () => {
    const h = harness({ nativePlatform: () => null });
    await createPrintService(h.deps).print([job("A"), job("B")], profile);
    expect(h.sent).toEqual([]);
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
