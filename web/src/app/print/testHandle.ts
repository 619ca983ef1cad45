/**
 * Under test automation only, the page lets a desktop test print before any screen does: show a
 * document in the print container, then print it through the host. Never present in a normal start.
 */
import { decodeImages } from "../images";
import { isUnderTestAutomation } from "../platform/shell";
import { printNative, type NativePrintAnswer, type PrintRequest } from "./nativePrint";
import { printDocumentStore, type PrintDocumentInput } from "./printDocument";
import { PRINT_PAGE_CLASS, PRINT_ROOT_ID } from "./PrintRoot";

export const PRINT_TEST_HANDLE = "__TALLYQUILL_PRINT_TEST__";

export interface PrintTestHandle {
  /** Shows the document and answers its id. */
  show(doc: PrintDocumentInput): number;
  /** Prints the shown pages once they are drawn, fonts and pictures included. */
  print(request: PrintRequest): Promise<NativePrintAnswer>;
  clear(): void;
}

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

export function attachPrintTestHandle(): void {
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
  };
  Object.defineProperty(window, PRINT_TEST_HANDLE, { value: Object.freeze(handle), configurable: false });
}
