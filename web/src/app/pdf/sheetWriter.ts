/**
 * The page's side of the sheet writer: the documents of one printed part written in a worker of
 * their own, ended with the part. Shaping and writing thousands of cheques makes a great deal of
 * short-lived memory; in the worker it stays in a small heap that is collected as it goes and
 * given up with the worker, instead of swelling the page's. Where there is no worker the same
 * code runs on the page.
 */
import type { PictureBytes } from "../images";
import { imageOps } from "../images/pictures";
import { errorText } from "../model/errorText";
import type { ChequeRender } from "../render/types";
import type { SheetPage } from "./sheetPage";
import type { PdfInfo, SharedFonts } from "./writeChequesPdf";
import { pictureKey, type SheetDocumentReply, type SheetDocumentRequest, type SheetPicture } from "./sheetDocument";

export const SHEET_WRITER_FAILED = "the PDF writer failed: ";

/**
 * Documents one worker writes before it is given up and the next document starts a fresh one. A
 * worker's heap only grows while it writes (about 8 MB a document of 100 pages); renewing it caps
 * what a part of any length holds, for the cost of loading its fonts again (a few hundred ms).
 */
export const DOCUMENTS_PER_WORKER = 10;

/** Writes one part's documents, one after another; `end` lets go of what they shared. */
export interface SheetWriter {
  write(renders: ChequeRender[], sheets: SheetPage[], info: PdfInfo): Promise<Uint8Array>;
  end(): void;
}

export interface SheetWriterEvents {
  reply(data: unknown): void;
  failed(message: string): void;
}

/** A started worker, as the writer uses it. */
export interface SheetWriterPort {
  post(request: SheetDocumentRequest): void;
  end(): void;
}

export type SheetWriterWorker = (events: SheetWriterEvents) => SheetWriterPort;

export interface SheetWriterOptions {
  /** The part's pictures, loaded on the page (their files and tints live in the page's data). */
  loadImage(assetId: string, tint: string | null): Promise<PictureBytes | null>;
  /** The page's own font bytes, for writing on the page. */
  loadFont(family: string, weight: number): Promise<Uint8Array>;
  /** Starts the worker; null writes on the page. */
  startWorker: SheetWriterWorker | null;
}

/** The embedded sheet writer, started as a module worker. */
export const startSheetWriterWorker: SheetWriterWorker = (events) => {
  const worker = new Worker(new URL("./sheetWriter.worker.ts", import.meta.url), { type: "module" });
  worker.onmessage = (event) => events.reply(event.data);
  worker.onmessageerror = () => events.failed("unreadable reply");
  worker.onerror = (event) => events.failed(event instanceof ErrorEvent && event.message ? event.message : "the worker stopped");
  return {
    post: (request) => worker.postMessage(request),
    end: () => worker.terminate(),
  };
};

async function picturesOf(renders: readonly ChequeRender[], loadImage: SheetWriterOptions["loadImage"]): Promise<SheetPicture[]> {
  const wanted = new Map<string, { assetId: string; tint: string | null }>();
  for (const op of imageOps(renders)) wanted.set(pictureKey(op.assetId, op.tint || null), { assetId: op.assetId, tint: op.tint || null });
  return Promise.all([...wanted].map(async ([key, { assetId, tint }]): Promise<SheetPicture> => [key, await loadImage(assetId, tint)]));
}

export function createSheetWriter(options: SheetWriterOptions): SheetWriter {
  let nextId = 1;
  let failure: string | null = null;
  const pending = new Map<number, { resolve(bytes: Uint8Array): void; reject(error: Error): void }>();
  let port: SheetWriterPort | null = null;
  let replies = 0;

  const fail = (message: string) => {
    failure = SHEET_WRITER_FAILED + message;
    const waiting = [...pending.values()];
    pending.clear();
    for (const request of waiting) request.reject(new Error(failure));
  };

  const onReply = (data: unknown) => {
    const reply = data as Partial<SheetDocumentReply> | null;
    if (typeof reply !== "object" || reply === null || typeof reply.id !== "number") return;
    const request = pending.get(reply.id);
    if (!request) return;
    pending.delete(reply.id);
    if (reply.ok === true && reply.bytes instanceof Uint8Array) request.resolve(reply.bytes);
    else request.reject(new Error(reply.ok === false ? String(reply.error) : `${SHEET_WRITER_FAILED}unreadable reply`));
    replies += 1;
    if (replies % DOCUMENTS_PER_WORKER === 0 && pending.size === 0) {
      port?.end();
      port = null;
    }
  };

  // Writing on the page shares the fonts between the part's documents just the same.
  let onPage: Promise<(request: SheetDocumentRequest) => Promise<SheetDocumentReply>> | null = null;
  const writeOnPage = () => {
    onPage ??= import("./writeSheetDocument").then(({ writeSheetDocument }) => {
      const state = { loadFont: options.loadFont, shared: { parsed: new WeakMap(), compressed: new WeakMap() } satisfies SharedFonts };
      return (request: SheetDocumentRequest) => writeSheetDocument(request, state);
    });
    return onPage;
  };

  return {
    async write(renders, sheets, info) {
      const request: SheetDocumentRequest = { id: nextId++, renders, sheets, info, pictures: await picturesOf(renders, options.loadImage) };
      if (!options.startWorker) {
        const reply = await (await writeOnPage())(request);
        if (!reply.ok) throw new Error(reply.error);
        return reply.bytes;
      }
      if (failure) throw new Error(failure);
      return new Promise<Uint8Array>((resolve, reject) => {
        pending.set(request.id, { resolve, reject });
        try {
          port ??= options.startWorker!({ reply: onReply, failed: fail });
          port.post(request);
        } catch (error) {
          fail(errorText(error));
        }
      });
    },
    end() {
      port?.end();
      port = null;
      fail("ended");
    },
  };
}
