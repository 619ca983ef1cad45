/**
 * The one way the page prints cheques or makes their PDF: render with the saved preferences,
 * refuse the whole job when a text does not fit, then show the pages and have the host (or the
 * browser) print them, or hand the renders to the PDF writer. Keeps nothing between calls.
 */
import type { PrintAdjustment } from "../data/repos/printAdjustments";
import type { PrinterProfile } from "../data/repos/printerProfiles";
import { getServices } from "../data/services";
import { decodeImages, imageOps, loadImageForPdf, resolvePrintImageUrls, tintedImageKey, type PictureBytes, type PrintImageUrls } from "../images";
import type { ChequeJob } from "../model/cheque";
import type { HostPlatform } from "../platform/shell";
import { uiSettingsStore } from "../prefs/store";
import { APP_NAME } from "../start/constants";
import { loadFontBytes, loadPrintFonts } from "../render/fonts";
import { getTextMeasurer } from "../render/measure";
import { createChequeRenderer, renderCheques } from "../render/renderCheque";
import type { ChequeRender, RenderContext } from "../render/types";
import { printNative, PrintCancelledError, PrintPartlySentError, type NativePrintAnswer, type PrintRequest } from "./nativePrint";
import { groupPagesBySize } from "./pageLayout";
import { placeChequeOnPage } from "./placement";
import { nativePrintPlatform } from "./platform";
import { printDocumentStore, type PrintDocumentInput, type PrintDocumentStore } from "./printDocument";
import { PRINT_ROOT_ID } from "./PrintRoot";

/**
 * The most pages one host print shows and sends: the web process lays out and turns into a PDF
 * only what is shown, so a batch of thousands of cheques goes out in jobs of this size, one after
 * the other, and never holds more than these pages at once.
 */
export const PAGES_PER_JOB = 100;

export interface PrintOptions {
  /** The system printer; null or absent: the system's default printer. */
  printer?: string | null;
  /** Template id → correction, over the saved ones (the alignment test's correction being tried). */
  adjustments?: Readonly<Record<string, PrintAdjustment>>;
  /** The alignment test page: no overflow check, corner marks on the paper. */
  alignmentTest?: boolean;
  /**
   * Told how many pages the host has taken so far, after each job of a long run: the dialog's
   * progress. Not called in a browser, which prints everything at once.
   */
  onSent?(pages: number, of: number): void;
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

export interface PrintServiceDeps {
  loadPrintFonts(): Promise<void>;
  renderContext(): RenderContext;
  savedAdjustments(printerName: string): Promise<Record<string, PrintAdjustment>>;
  resolvePrintImageUrls(renders: readonly ChequeRender[]): Promise<PrintImageUrls>;
  store: PrintDocumentStore;
  revoke(url: string): void;
  nativePlatform(): HostPlatform | null;
  printNative(request: PrintRequest): Promise<NativePrintAnswer>;
  pagesReady(): Promise<void>;
  window(): PrintWindow;
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  loadImage(assetId: string, tint: string | null): Promise<PictureBytes | null>;
}

export interface PrintService {
  print(jobs: readonly ChequeJob[], profile: PrinterProfile, options?: PrintOptions): Promise<void>;
  exportPdf(jobs: readonly ChequeJob[]): Promise<Uint8Array>;
  pagesReady(): Promise<void>;
  printNatively(doc: PrintDocumentInput, printer: string | null, onSent?: PrintOptions["onSent"]): Promise<void>;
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

/** A print's document without its pages, which a native print draws a run at a time. */
type NativeDocument = Omit<PrintDocumentInput, "pages" | "id">;

/** The pages of a native print: their sizes up front, their renders drawn a run at a time, in order. */
interface PageSource {
  sizes: readonly { widthMm: number; heightMm: number }[];
  /** The renders of the pages from `start` to `end` (exclusive). */
  draw(start: number, end: number): ChequeRender[];
}

/** What a print needs to know of all its cheques before the first page goes out. */
interface CheckedJobs {
  sizes: { widthMm: number; heightMm: number }[];
  blocked: BlockedCheque[];
  /** The renders that bring a picture (or a tint of one) no earlier render has. */
  withNewPictures: ChequeRender[];
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Renders every job once, keeping only its size, its overflows and the pictures it brings. Between
 * runs of pages it lets the page's other tasks in: checking thousands of cheques takes a while.
 */
async function checkJobs(jobs: readonly ChequeJob[], context: RenderContext): Promise<CheckedJobs> {
  const render = createChequeRenderer(context);
  const checked: CheckedJobs = { sizes: [], blocked: [], withNewPictures: [] };
  const pictures = new Set<string>();
  for (const [index, job] of jobs.entries()) {
    if (index > 0 && index % PAGES_PER_JOB === 0) await nextTask();
    const page = render(job);
    checked.sizes.push({ widthMm: page.widthMm, heightMm: page.heightMm });
    const [blocked] = findOverflows([page]);
    if (blocked) checked.blocked.push({ ...blocked, index });
    const keys = imageOps([page]).map((op) => (op.tint ? tintedImageKey(op.assetId, op.tint) : op.assetId));
    if (keys.some((key) => !pictures.has(key))) {
      for (const key of keys) pictures.add(key);
      checked.withNewPictures.push(page);
    }
  }
  return checked;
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
   * Shows and sends the pages a run of at most `PAGES_PER_JOB` at a time, drawing each run just
   * before it is shown: the page never holds more than one run's renders and drawing.
   */
  async function sendInRuns(doc: NativeDocument, source: PageSource, printer: string | null, onSent?: PrintOptions["onSent"]): Promise<void> {
    const placements = source.sizes.map((size) => placeChequeOnPage(size.widthMm, size.heightMm, doc.profile));
    const runs = groupPagesBySize(placements, PAGES_PER_JOB);
    let sent = 0;
    try {
      for (const [position, run] of runs.entries()) {
        const last = position === runs.length - 1;
        try {
          const shown: PrintDocumentInput = {
            profile: doc.profile,
            imageUrls: doc.imageUrls,
            pageMarks: doc.pageMarks,
            pages: source.draw(run.start, run.end),
            // No URL may be revoked while later runs still draw it.
            ownedUrls: last ? doc.ownedUrls : [],
          };
          if (doc.adjustments) shown.adjustments = doc.adjustments.slice(run.start, run.end);
          deps.store.getState().show(shown);
          await deps.pagesReady();
          const answer = await deps.printNative({
            pageWidthMm: run.widthMm,
            pageHeightMm: run.heightMm,
            printer,
            pages: run.end - run.start,
          });
          if (answer === "cancelled") throw new PrintCancelledError();
        } catch (error) {
          throw sent > 0 ? new PrintPartlySentError(sent, error) : error;
        }
        sent += run.end - run.start;
        onSent?.(sent, source.sizes.length);
      }
    } finally {
      const shown = deps.store.getState().doc;
      deps.store.getState().clear();
      if (shown === null || shown.ownedUrls !== doc.ownedUrls) {
        for (const url of doc.ownedUrls) deps.revoke(url);
      }
    }
  }

  function printNatively(doc: PrintDocumentInput, printer: string | null, onSent?: PrintOptions["onSent"]): Promise<void> {
    return sendInRuns(doc, { sizes: doc.pages, draw: (start, end) => doc.pages.slice(start, end) }, printer, onSent);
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
    const images = await deps.resolvePrintImageUrls(checked.withNewPictures);
    const adjustments = await adjustmentsFor(jobs, profile, options.adjustments);
    // The runs are drawn in order by a renderer of their own, so each page is drawn as it was checked.
    const draw = createChequeRenderer(context);
    const source: PageSource = {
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
    const doc: NativeDocument = { profile, imageUrls: images.urls, ownedUrls: images.owned, adjustments, pageMarks: options.alignmentTest === true };
    await sendInRuns(doc, source, options.printer ?? null, options.onSent);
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
    // The PDF library is large and only this needs it: it loads with the first export.
    const { writeChequesPdf } = await import("../pdf/writeChequesPdf");
    return writeChequesPdf(
      renders,
      { loadFont: deps.loadFont, loadImage: deps.loadImage },
      { ...(title === undefined ? {} : { title }), creator: APP_NAME },
    );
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
  revoke: (url) => URL.revokeObjectURL(url),
  nativePlatform: nativePrintPlatform,
  printNative: (request) => printNative(request),
  pagesReady,
  window: () => window,
  loadFont: loadFontBytes,
  loadImage: loadImageForPdf,
});
