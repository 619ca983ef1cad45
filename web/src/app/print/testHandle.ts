/**
 * Under test automation only, the page lets a desktop test print before any screen does: show a
 * document in the print container (as the browser's print would print it), and print it through
 * the host as the program prints. Never present in a normal start.
 */
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { saveToChosenFile, type FileFilter } from "../files/saveToChosenFile";
import type { ChequeJob } from "../model/cheque";
import { savePdf } from "../pdf/savePdf";
import { decodeBase64 } from "../platform/fs";
import { exposeTestSeam } from "../platform/testSeam";
import { exportChequesPdf } from "./exportChequesPdf";
import type { PrintRequest } from "./nativePrint";
import { printDocumentStore, type PrintDocumentInput } from "./printDocument";
import { printService, setDocumentGateForTests, setPagesPerDocumentForTests, type PrintOptions } from "./printService";

export const PRINT_TEST_HANDLE = "__TALLYQUILL_PRINT_TEST__";

export interface PrintTestHandle {
  /** Shows the document and answers its id. */
  show(doc: PrintDocumentInput): number;
  /** Prints the shown document's pages through the host on the request's printer: "printed", or the error. */
  print(request: Pick<PrintRequest, "printer">): Promise<"printed">;
  clear(): void;
  /** Prints cheques through the print service: "printed", or the error it ended with. */
  printJobs(jobs: ChequeJob[], profile: PrinterProfile, options?: PrintOptions): Promise<TestOutcome>;
  /** Saves cheques as a PDF through the export: its answer, and the bytes made (Base64). */
  exportPdf(jobs: ChequeJob[], fileName: string): Promise<TestOutcome & { path?: string | null; bytes?: string }>;
  /** Saves bytes (Base64) through the save dialog and the file plugin, as the screens save non-PDF files. */
  saveFile(bytesBase64: string, defaultName: string, filters: FileFilter[]): Promise<TestOutcome & { path?: string | null }>;
  /** The most pages one document of a part holds from now on (a part of a few cheques in several documents). */
  setPagesPerDocument(pages: number): void;
  /**
   * Holds every part before its document at `position` (from 0) until `releaseDocument()`: the part
   * stays open at the printer with the documents before it. `heldAt()` answers the position a part
   * waits at, or null.
   */
  holdBeforeDocument(position: number | null): void;
  heldAt(): number | null;
  releaseDocument(): void;
}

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

export function attachPrintTestHandle(): void {
  let held: { position: number; release: () => void } | null = null;
  const handle: PrintTestHandle = {
    show(doc) {
      printDocumentStore.getState().show(doc);
      return printDocumentStore.getState().doc?.id ?? 0;
    },
    async print(request) {
      const shown = printDocumentStore.getState().doc;
      if (!shown || shown.pages.length === 0) throw new Error("print test: no print page is shown");
      await printService.printNatively(shown, request.printer ?? null);
      return "printed";
    },
    clear() {
      printDocumentStore.getState().clear();
    },
    setPagesPerDocument(pages) {
      setPagesPerDocumentForTests(pages);
    },
    holdBeforeDocument(position) {
      setDocumentGateForTests(
        position === null
          ? null
          : (at) => (at === position ? new Promise<void>((release) => (held = { position: at, release })) : Promise.resolve()),
      );
    },
    heldAt() {
      return held?.position ?? null;
    },
    releaseDocument() {
      const waiting = held;
      held = null;
      waiting?.release();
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
        return { outcome: "done", path: await saveToChosenFile(decodeBase64(bytesBase64), defaultName, filters) };
      } catch (reason) {
        return failure(reason);
      }
    },
  };
  exposeTestSeam(PRINT_TEST_HANDLE, handle);
}
