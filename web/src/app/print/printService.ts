/**
 * The one way the page prints cheques or makes their PDF: render with the saved preferences,
 * refuse the whole job when a text does not fit, then either write the printed sheets as PDF
 * documents for the host to print (the desktop program), or show the pages for the browser's own
 * print, or hand the renders to the PDF writer. Keeps nothing between calls.
 */
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { getServices } from "../data/services";
import { decodeImages, loadImageForPdf, resolvePrintImageUrls, type PictureBytes, type PrintImageUrls } from "../images";
import type { ChequeJob } from "../model/cheque";
import { createSheetWriter, startSheetWriterWorker, type SheetWriter } from "../pdf/sheetWriter";
import type { SheetPage } from "../pdf/sheetPage";
import type { HostPlatform } from "../platform/shell";
import { uiSettingsStore } from "../prefs/store";
import { newId } from "../start/ids";
import { APP_NAME } from "../start/constants";
import { loadFontBytes, loadPrintFonts } from "../render/fonts";
import { getTextMeasurer } from "../render/measure";
import { createChequeRenderer, renderCheques } from "../render/renderCheque";
import type { ChequeRender, RenderContext } from "../render/types";
import { errorText } from "../model/errorText";
import {
  closingRequest,
  isHostVerdict,
  mayHavePrinted,
  printNative,
  PrintCancelledError,
  PrintMayHavePrintedError,
  type NativePrintAnswer,
  type PrintRequest,
} from "./nativePrint";
import { groupPagesBySize } from "./pageLayout";
import { placeChequeOnPage } from "./placement";
import { nativePrintPlatform } from "./platform";
import { printDocumentStore, type PrintDocumentInput, type PrintDocumentStore } from "./printDocument";
import { PRINT_ROOT_ID } from "./PrintRoot";
import { printSheet } from "./printSheets";
import { nativePrintsStore } from "./printUnderWay";

/**
 * The most pages one PDF document of a native print holds: the page never holds more than one
 * document's renders and bytes, however many cheques a part has; the part's documents go to the
 * host one after another as one printer job.
 */
export const PAGES_PER_DOCUMENT = 100;

// The desktop tests make parts of several documents from a few cheques, and hold a part open
// between two of its documents (test handle only).
let pagesPerDocument = PAGES_PER_DOCUMENT;
let documentGate: ((position: number) => Promise<void>) | null = null;
export function setPagesPerDocumentForTests(pages: number): void {
  pagesPerDocument = Math.max(1, Math.floor(pages));
}
export function setDocumentGateForTests(gate: ((position: number) => Promise<void>) | null): void {
  documentGate = gate;
}

export interface PrintOptions {
  /** The system printer; null or absent: the system's default printer. */
  printer?: string | null;
  /** Template id → correction, over the saved ones (the alignment test's correction being tried). */
  adjustments?: Readonly<Record<string, PrintAdjustment>>;
  /** The alignment test page: no overflow check, corner marks on the paper. */
  alignmentTest?: boolean;
  /**
   * Told how many pages the host has taken so far, after each document of a long run: the
   * dialog's progress. Not called in a browser, which prints everything at once.
   */
  onSent?(pages: number, of: number): void;
  /**
   * Aborted when the user cancels, or the screen that printed goes: the part's printer job is
   * cancelled at once, even with a document on its way, and nothing of it prints. Once the part has
   * been let go to print it can no longer be stopped this way: the print then ends as if not aborted.
   */
  signal?: AbortSignal;
  /** The batch whose part is printed (its id), for the host to keep with the part's printer job. */
  batch?: string | null;
  /**
   * The part's printer job, named by the caller, who asks the user how many of its cheques came out
   * right and tells the host the answer (`recordAnswer`): the host keeps the job until then. Without
   * it nobody is asked (the alignment test's page).
   */
  job?: string;
}

export interface BlockedCheque {
  /** Position in the job list, from 0. */
  index: number;
  /** Overflowing fields, in field order. */
  fieldIds: string[];
}

export class ChequeBlockedError extends Error {
  override readonly name = "ChequeBlockedError";
  readonly blocked: BlockedCheque[];

  constructor(blocked: BlockedCheque[]) {
    const entries = blocked.map((cheque) => `#${cheque.index + 1} ${cheque.fieldIds.join(", ")}`).join("; ");
    super(`${blocked.length} cheque(s) blocked: text does not fit (${entries})`);
    this.blocked = blocked;
  }
}

/** The browser window as the print service uses it. */
export interface PrintWindow {
  addEventListener(type: "afterprint", listener: () => void): void;
  removeEventListener(type: "afterprint", listener: () => void): void;
  print(): unknown;
}

/** The PDF writer as the export calls it: a page at each cheque's size. */
export type WritePdf = (
  renders: readonly ChequeRender[],
  loads: { loadFont: PrintServiceDeps["loadFont"]; loadImage: PrintServiceDeps["loadImage"] },
  info: { title?: string; creator?: string },
) => Promise<Uint8Array>;

export interface PrintServiceDeps {
  loadPrintFonts(): Promise<void>;
  renderContext(): RenderContext;
  savedAdjustments(printerName: string): Promise<Record<string, PrintAdjustment>>;
  resolvePrintImageUrls(renders: readonly ChequeRender[]): Promise<PrintImageUrls>;
  store: PrintDocumentStore;
  nativePlatform(): HostPlatform | null;
  printNative(request: PrintRequest, document: Uint8Array): Promise<NativePrintAnswer>;
  /** An id for one part's printer job. */
  newJobId(): string;
  /** The most pages one document of a part holds. */
  pagesPerDocument?(): number;
  /** Waited for before each document of a part goes to the host (position from 0). */
  beforeDocument?(position: number): Promise<void>;
  /** Told when a native print begins and ends: it shows nothing while it runs. */
  nativePrints: { begin(): void; end(): void };
  writePdf: WritePdf;
  /** A writer for the printed sheets of one part, its pictures loaded through `loadImage`; ended with the part. */
  startSheetWriter(loadImage: PrintServiceDeps["loadImage"]): SheetWriter;
  pagesReady(): Promise<void>;
  window(): PrintWindow;
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  loadImage(assetId: string, tint: string | null): Promise<PictureBytes | null>;
}

/** The pages of a native print, and what places them on their sheets. */
export type NativePrintDocument = Pick<PrintDocumentInput, "pages" | "profile" | "adjustments" | "pageMarks">;

export interface PrintService {
  print(jobs: readonly ChequeJob[], profile: PrinterProfile, options?: PrintOptions): Promise<void>;
  exportPdf(jobs: readonly ChequeJob[]): Promise<Uint8Array>;
  pagesReady(): Promise<void>;
  /** Writes the document's sheets and has the host print them as one printer job. */
  printNatively(doc: NativePrintDocument, printer: string | null, options?: PrintOptions): Promise<void>;
  printInBrowser(doc: PrintDocumentInput): Promise<void>;
  findOverflows(renders: readonly ChequeRender[]): BlockedCheque[];
  renderForOutput(jobs: readonly ChequeJob[]): Promise<ChequeRender[]>;
  adjustmentsFor(
    jobs: readonly ChequeJob[],
    profile: PrinterProfile,
    explicit?: Readonly<Record<string, PrintAdjustment>>,
  ): Promise<(PrintAdjustment | null)[]>;
}

export function findOverflows(renders: readonly ChequeRender[]): BlockedCheque[] {
  const blocked: BlockedCheque[] = [];
  renders.forEach((render, index) => {
    const fieldIds = render.fields.filter((field) => field.overflow).map((field) => field.fieldId);
    if (fieldIds.length > 0) blocked.push({ index, fieldIds });
  });
  return blocked;
}

function own<T>(map: Readonly<Record<string, T>> | undefined, key: string): T | undefined {
  return map !== undefined && Object.hasOwn(map, key) ? map[key] : undefined;
}

function isPromiseLike(value: unknown): value is PromiseLike<unknown> {
  return typeof value === "object" && value !== null && typeof (value as { then?: unknown }).then === "function";
}

/** A native print without its pages, which it draws a document at a time. */
type SheetsOf = Omit<NativePrintDocument, "pages">;

/** The pages of a native print: their sizes up front, their renders drawn a document at a time, in order. */
interface PageSource {
  sizes: readonly { widthMm: number; heightMm: number }[];
  /** The renders of the pages from `start` to `end` (exclusive). */
  draw(start: number, end: number): ChequeRender[];
  /** The first job's name: the documents' title. */
  title?: string;
}

/** What a print needs to know of all its cheques before the first page goes out. */
interface CheckedJobs {
  sizes: { widthMm: number; heightMm: number }[];
  blocked: BlockedCheque[];
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Renders every job once, keeping only its size and its overflows. Between runs of pages it lets
 * the page's other tasks in: checking thousands of cheques takes a while.
 */
async function checkJobs(jobs: readonly ChequeJob[], context: RenderContext): Promise<CheckedJobs> {
  const render = createChequeRenderer(context);
  const checked: CheckedJobs = { sizes: [], blocked: [] };
  for (const [index, job] of jobs.entries()) {
    if (index > 0 && index % PAGES_PER_DOCUMENT === 0) await nextTask();
    const page = render(job);
    checked.sizes.push({ widthMm: page.widthMm, heightMm: page.heightMm });
    const [blocked] = findOverflows([page]);
    if (blocked) checked.blocked.push({ ...blocked, index });
  }
  return checked;
}

/** Loads each picture once however many documents of a part draw it. */
function loadedOnce(load: PrintServiceDeps["loadImage"]): PrintServiceDeps["loadImage"] {
  const loads = new Map<string, Promise<PictureBytes | null>>();
  return (assetId, tint) => {
    const key = `${assetId}|${tint ?? ""}`;
    let pending = loads.get(key);
    if (!pending) {
      pending = load(assetId, tint);
      loads.set(key, pending);
    }
    return pending;
  };
}

export function createPrintService(deps: PrintServiceDeps): PrintService {
  async function renderForOutput(jobs: readonly ChequeJob[]): Promise<ChequeRender[]> {
    await deps.loadPrintFonts();
    return renderCheques(jobs, deps.renderContext());
  }

  async function adjustmentsFor(
    jobs: readonly ChequeJob[],
    profile: PrinterProfile,
    explicit?: Readonly<Record<string, PrintAdjustment>>,
  ): Promise<(PrintAdjustment | null)[]> {
    let saved: Record<string, PrintAdjustment> = {};
    try {
      saved = await deps.savedAdjustments(profile.printerName);
    } catch {
      console.warn("print: the saved alignment corrections could not be read");
    }
    return jobs.map((job) => {
      const id = job.snapshot.templateId;
      return own(explicit, id) ?? own(saved, id) ?? null;
    });
  }

  /**
   * Writes the sheets a document of at most `PAGES_PER_DOCUMENT` pages at a time, drawing each
   * document's pages just before it is written, and hands the documents to the host as one
   * printer job, numbered in order. The host holds the job until its last document is in: a failure
   * before that, or a cancel, ends the job and nothing of the part prints. Only when letting the part
   * go to print got no answer may it have printed: `PrintMayHavePrintedError`.
   */
  async function sendDocuments(sheets: SheetsOf, source: PageSource, printer: string | null, options: PrintOptions): Promise<void> {
    const { onSent, signal, batch, job: asked } = options;
    if (signal?.aborted) throw new PrintCancelledError();
    const placements = source.sizes.map((size) => placeChequeOnPage(size.widthMm, size.heightMm, sheets.profile));
    const runs = groupPagesBySize(placements, deps.pagesPerDocument?.() ?? PAGES_PER_DOCUMENT);
    const job = asked ?? deps.newJobId();
    // Pictures are loaded once for all the part's documents; the writer keeps their fonts.
    const writer = deps.startSheetWriter(loadedOnce(deps.loadImage));
    const info = { ...(source.title === undefined ? {} : { title: source.title }), creator: APP_NAME };
    const write = async (run: (typeof runs)[number]): Promise<Uint8Array> => {
      const pages = source.draw(run.start, run.end);
      const onSheets = pages.map((_, i) => printSheet(placements[run.start + i]!, sheets.adjustments?.[run.start + i] ?? null, sheets.pageMarks));
      return writer.write(pages, onSheets, info);
    };
    let sent = 0;
    // The host cancels the part's job the moment the user cancels: a document on its way does not
    // hold the cancel up (a silent server may keep it for its whole time limit), the part never
    // prints, and the print ends at once. Only a part already let go to print goes on to its answer.
    let opened: PrintRequest | null = null;
    // The part's job is ended once, whether by the cancel or by a failure.
    let closing: Promise<NativePrintAnswer | null> | null = null;
    const close = (request: PrintRequest) => (closing ??= closeJob(request));
    let stop: (error: PrintCancelledError) => void = () => undefined;
    const stopped = new Promise<never>((_, reject) => {
      stop = reject;
    });
    stopped.catch(() => undefined);
    const cancel = () => {
      if (opened === null) return stop(new PrintCancelledError());
      void close(opened).then((closed) => {
        if (closed !== "released") stop(new PrintCancelledError());
      });
    };
    signal?.addEventListener("abort", cancel);
    deps.nativePrints.begin();
    // The next document is written while the host takes this one; its failure is the next run's.
    let next: Promise<Uint8Array> | null = null;
    try {
      for (const [position, run] of runs.entries()) {
        const request: PrintRequest = {
          pageWidthMm: run.widthMm,
          pageHeightMm: run.heightMm,
          printer,
          pages: run.end - run.start,
          job,
          last: position === runs.length - 1,
          index: position,
          ...(asked === undefined ? {} : { asks: true }),
          ...(batch ? { batch } : {}),
        };
        try {
          const document = await (next ?? write(run));
          const following = runs[position + 1];
          next = following ? write(following) : null;
          next?.catch(() => undefined);
          await deps.beforeDocument?.(position);
          if (signal?.aborted) throw new PrintCancelledError();
          opened = request;
          const answer = await Promise.race([deps.printNative(request, document), stopped]);
          if (answer === "cancelled") throw new PrintCancelledError();
        } catch (error) {
          if (mayHavePrinted(error)) throw new PrintMayHavePrintedError(error);
          // The cancel has already ended the part's job.
          if (error instanceof PrintCancelledError && signal?.aborted) throw error;
          // Failed before the part was let go to print: its job never prints. The host's own failure of
          // the last document is its last word, even where a cancel sent while the release was under
          // way heard "released": the host then found the job still held and cancelled it.
          const lastWord = opened === request && request.last && isHostVerdict(error);
          if (opened !== null && (await close(opened)) === "released" && !lastWord) throw new PrintMayHavePrintedError(error);
          if (signal?.aborted) throw new PrintCancelledError();
          throw error;
        }
        sent += request.pages;
        onSent?.(sent, source.sizes.length);
      }
    } finally {
      signal?.removeEventListener("abort", cancel);
      writer.end();
      deps.nativePrints.end();
    }
  }

  /**
   * Ends a part's job early: nothing of it prints, unless the host answers that it was already let
   * go to print. The failure that led here is the one reported.
   */
  async function closeJob(opened: PrintRequest): Promise<NativePrintAnswer | null> {
    try {
      return await deps.printNative(closingRequest(opened), new Uint8Array(0));
    } catch (error) {
      console.warn(`print: the printer job could not be ended early: ${errorText(error)}`);
      return null;
    }
  }

  function printNatively(doc: NativePrintDocument, printer: string | null, options: PrintOptions = {}): Promise<void> {
    return sendDocuments(doc, { sizes: doc.pages, draw: (start, end) => doc.pages.slice(start, end) }, printer, options);
  }

  async function printInBrowser(doc: PrintDocumentInput): Promise<void> {
    deps.store.getState().show(doc);
    const id = deps.store.getState().doc?.id;
    const finish = () => {
      if (deps.store.getState().doc?.id === id) deps.store.getState().clear();
    };
    const target = deps.window();
    let returned: unknown;
    try {
      await deps.pagesReady();
      target.addEventListener("afterprint", finish);
      returned = target.print();
    } catch (error) {
      target.removeEventListener("afterprint", finish);
      deps.store.getState().clear();
      throw error;
    }
    target.removeEventListener("afterprint", finish);
    if (isPromiseLike(returned)) {
      try {
        await returned;
      } catch (error) {
        deps.store.getState().clear();
        throw error;
      }
      // Left shown: the next document replaces it.
      return;
    }
    finish();
  }

  async function print(jobs: readonly ChequeJob[], profile: PrinterProfile, options: PrintOptions = {}): Promise<void> {
    if (deps.nativePlatform() === null) return printAllInBrowser(jobs, profile, options);
    await deps.loadPrintFonts();
    const context = deps.renderContext();
    const checked = await checkJobs(jobs, context);
    if (jobs.length === 0) return;
    if (!options.alignmentTest && checked.blocked.length > 0) throw new ChequeBlockedError(checked.blocked);
    const adjustments = await adjustmentsFor(jobs, profile, options.adjustments);
    // The documents are drawn in order by a renderer of their own, so each page is drawn as it was checked.
    const draw = createChequeRenderer(context);
    const title = jobs[0]?.snapshot.name;
    const source: PageSource = {
      ...(title === undefined ? {} : { title }),
      sizes: checked.sizes,
      draw(start, end) {
        const pages = jobs.slice(start, end).map(draw);
        // Fitting gives up after a time as well as a work budget: a page that came out otherwise
        // than checked still never prints a text that does not fit.
        const blocked = options.alignmentTest ? [] : findOverflows(pages);
        if (blocked.length > 0) throw new ChequeBlockedError(blocked.map((entry) => ({ ...entry, index: entry.index + start })));
        return pages;
      },
    };
    await sendDocuments({ profile, adjustments, pageMarks: options.alignmentTest === true }, source, options.printer ?? null, options);
  }

  async function printAllInBrowser(jobs: readonly ChequeJob[], profile: PrinterProfile, options: PrintOptions): Promise<void> {
    const renders = await renderForOutput(jobs);
    if (renders.length === 0) return;
    if (!options.alignmentTest) {
      const blocked = findOverflows(renders);
      if (blocked.length > 0) throw new ChequeBlockedError(blocked);
    }
    const images = await deps.resolvePrintImageUrls(renders);
    const adjustments = await adjustmentsFor(jobs, profile, options.adjustments);
    await printInBrowser({
      pages: renders,
      profile,
      imageUrls: images.urls,
      ownedUrls: images.owned,
      adjustments,
      pageMarks: options.alignmentTest === true,
    });
  }

  async function exportPdf(jobs: readonly ChequeJob[]): Promise<Uint8Array> {
    const renders = await renderForOutput(jobs);
    const blocked = findOverflows(renders);
    if (blocked.length > 0) throw new ChequeBlockedError(blocked);
    const title = jobs[0]?.snapshot.name;
    return deps.writePdf(renders, { loadFont: deps.loadFont, loadImage: deps.loadImage }, { ...(title === undefined ? {} : { title }), creator: APP_NAME });
  }

  return {
    print,
    exportPdf,
    pagesReady: deps.pagesReady,
    printNatively,
    printInBrowser,
    findOverflows,
    renderForOutput,
    adjustmentsFor,
  };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Two frames for the shown document to be laid out, then its fonts and pictures. */
async function pagesReady(): Promise<void> {
  await nextFrame();
  await nextFrame();
  await document.fonts.ready;
  const root = document.getElementById(PRINT_ROOT_ID);
  if (root) await decodeImages(root);
}

export const printService: PrintService = createPrintService({
  loadPrintFonts,
  renderContext: () => {
    const settings = uiSettingsStore.getState();
    return {
      defaultCurrency: settings.defaultCurrency,
      wordsStyle: { en: settings.wordsStyleEn, ar: settings.wordsStyleAr },
      measure: getTextMeasurer(),
    };
  },
  savedAdjustments: (printerName) => getServices().repos.printAdjustments.forPrinter(printerName),
  resolvePrintImageUrls,
  store: printDocumentStore,
  nativePlatform: nativePrintPlatform,
  printNative: (request, document) => printNative(request, document),
  newJobId: newId,
  pagesPerDocument: () => pagesPerDocument,
  beforeDocument: (position) => documentGate?.(position) ?? Promise.resolve(),
  nativePrints: nativePrintsStore.getState(),
  // The PDF library is large and only printing and exporting need it: it loads with the first.
  writePdf: async (...args) => (await import("../pdf/writeChequesPdf")).writeChequesPdf(...args),
  startSheetWriter: (loadImage) =>
    createSheetWriter({ loadImage, loadFont: loadFontBytes, startWorker: typeof Worker === "undefined" ? null : startSheetWriterWorker }),
  pagesReady,
  window: () => window,
  loadFont: loadFontBytes,
  loadImage: loadImageForPdf,
});
