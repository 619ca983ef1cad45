/**
 * Under test automation only, the page lets a desktop test print before any screen does: show a
 * document in the print container, then print it through the host. Never present in a normal start.
 */
import { addAsset } from "../data/assetStore";
import type { AssetKind } from "../data/repos/assets";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { getServices } from "../data/services";
import { saveToChosenFile, type FileFilter } from "../files/saveToChosenFile";
import type { Template } from "../model/template";
import { decodeImages } from "../images";
import type { ChequeJob } from "../model/cheque";
import { exportChequesPdf } from "../pdf/exportChequesPdf";
import { savePdf } from "../pdf/savePdf";
import { isUnderTestAutomation } from "../platform/shell";
import { printNative, type NativePrintAnswer, type PrintRequest } from "./nativePrint";
import { printDocumentStore, type PrintDocumentInput } from "./printDocument";
import { PRINT_PAGE_CLASS, PRINT_ROOT_ID } from "./PrintRoot";
import { printService, type PrintOptions } from "./printService";

export const PRINT_TEST_HANDLE = "__TALLYQUILL_PRINT_TEST__";

export interface PrintTestHandle {
  /** Shows the document and answers its id. */
  show(doc: PrintDocumentInput): number;
  /** Prints the shown pages once they are drawn, fonts and pictures included. */
  print(request: PrintRequest): Promise<NativePrintAnswer>;
  clear(): void;
  /** Prints cheques through the print service: "printed", or the error it ended with. */
  printJobs(jobs: ChequeJob[], profile: PrinterProfile, options?: PrintOptions): Promise<TestOutcome>;
  /** Saves cheques as a PDF through the export: its answer, and the bytes made (Base64). */
  exportPdf(jobs: ChequeJob[], fileName: string): Promise<TestOutcome & { path?: string | null; bytes?: string }>;
  /** Saves bytes (Base64) through the save dialog and the file plugin, as the screens save non-PDF files. */
  saveFile(bytesBase64: string, defaultName: string, filters: FileFilter[]): Promise<TestOutcome & { path?: string | null }>;
  /**
   * Reads a picture file as the picture screens do and answers its size, scale and the colour of
   * the given pixels; present when the program's picture loading was handed in.
   */
  loadRaster?(bytesBase64: string, name: string, type: string, samples: readonly PixelAt[]): Promise<RasterSummary>;
  /** The templates list's transfer actions alone over the page, and the data a test sets up for them. */
  transfer?: TransferTestHandle;
  /**
   * The reads a history screen makes when it opens, made bare, one after another: the totals of the
   * batched and of the single cheques, the tab's first page (60 batches or 100 single cheques) and
   * whether anything is stored. Answers how long they took, in milliseconds.
   */
  historyReads(tab: "batches" | "single"): Promise<number>;
}

export interface TransferTestHandle {
  /** Shows the screen; its dialogs then talk to the real host. */
  open(): Promise<void>;
  /** Stores a picture as the program does and answers its asset id. */
  addAsset(kind: AssetKind, bytesBase64: string, ext: string): Promise<string>;
  saveTemplate(template: Template): Promise<void>;
}

/** Mounts the transfer screen: a feature's, handed in where the program is put together. */
export type TestTransferScreen = () => void;


/** Errors do not cross the test driver: they come back as plain data. */
export interface TestOutcome {
  outcome: "done" | "failed";
  name?: string;
  code?: string;
  message?: string;
}

function failure(reason: unknown): TestOutcome {
  const error = reason instanceof Error ? reason : new Error(String(reason));
  const code = (error as { code?: unknown }).code;
  return { outcome: "failed", name: error.name, message: error.message, ...(typeof code === "string" ? { code } : {}) };
}

function base64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

export interface PixelAt {
  x: number;
  y: number;
}

export interface RasterSummary {
  width: number;
  height: number;
  kind: string;
  scaleSource: string | null;
  mmPerPx: number | null;
  /** RGBA of each sampled pixel. */
  samples: number[][];
}

/** The picture loading the handle may call: a feature's, handed in where the program is put together. */
export type TestRasterLoader = (file: File) => Promise<{
  image: { width: number; height: number; data: ArrayLike<number> };
  kind: string;
  scaleSource: string | null;
  mmPerPx: number | null;
}>;

const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Two frames for the shown document to be drawn, then its fonts and pictures. */
async function shownPagesDrawn(): Promise<void> {
  await nextFrame();
  await nextFrame();
  const id = printDocumentStore.getState().doc?.id;
  const root = document.getElementById(PRINT_ROOT_ID);
  const shown = root?.querySelector(`[data-print-doc="${id}"]`);
  if (id === undefined || !root || !shown || shown.getElementsByClassName(PRINT_PAGE_CLASS).length === 0) {
    throw new Error("print test: no print page is shown");
  }
  await document.fonts.ready;
  await decodeImages(root);
}

export function attachPrintTestHandle(loadPicture?: () => Promise<TestRasterLoader>, loadTransfer?: () => Promise<TestTransferScreen>): void {
  if (!isUnderTestAutomation()) return;
  const handle: PrintTestHandle = {
    show(doc) {
      printDocumentStore.getState().show(doc);
      return printDocumentStore.getState().doc?.id ?? 0;
    },
    async print(request) {
      await shownPagesDrawn();
      return printNative(request);
    },
    clear() {
      printDocumentStore.getState().clear();
    },
    async printJobs(jobs, profile, options) {
      try {
        await printService.print(jobs, profile, options);
        return { outcome: "done" };
      } catch (reason) {
        return failure(reason);
      }
    },
    async exportPdf(jobs, fileName) {
      let made: Uint8Array | null = null;
      try {
        const path = await exportChequesPdf(jobs, fileName, {
          exportPdf: async (list) => (made = await printService.exportPdf(list)),
          savePdf,
        });
        return { outcome: "done", path, ...(made ? { bytes: base64(made) } : {}) };
      } catch (reason) {
        return failure(reason);
      }
    },
    async saveFile(bytesBase64, defaultName, filters) {
      try {
        return { outcome: "done", path: await saveToChosenFile(fromBase64(bytesBase64), defaultName, filters) };
      } catch (reason) {
        return failure(reason);
      }
    },
    async historyReads(tab) {
      const history = getServices().repos.history;
      const started = performance.now();
      await history.summary({ scope: "batched" });
      await history.summary({ scope: "single" });
      if (tab === "batches") await history.batchPage({}, { limit: 60 });
      else await history.page({ scope: "single" }, { limit: 100 });
      await history.hasAny();
      return performance.now() - started;
    },
    ...(loadPicture && {
      async loadRaster(bytesBase64: string, name: string, type: string, samples: readonly PixelAt[]) {
        const load = await loadPicture();
        const raster = await load(new File([fromBase64(bytesBase64)], name, { type }));
        const { width, height, data } = raster.image;
        return {
          width,
          height,
          kind: raster.kind,
          scaleSource: raster.scaleSource,
          mmPerPx: raster.mmPerPx,
          samples: samples.map(({ x, y }) => Array.from({ length: 4 }, (_, c) => data[(y * width + x) * 4 + c] ?? -1)),
        };
      },
    }),
    ...(loadTransfer && {
      transfer: {
        async open() {
          (await loadTransfer())();
        },
        async addAsset(kind: AssetKind, bytesBase64: string, ext: string) {
          return (await addAsset({ kind, bytes: fromBase64(bytesBase64), ext })).id;
        },
        async saveTemplate(template: Template) {
          await getServices().repos.templates.save(template);
        },
      },
    }),
  };
  Object.defineProperty(window, PRINT_TEST_HANDLE, { value: Object.freeze(handle), configurable: false });
}
