/**
 * The page's side of the extraction worker: numbers requests, hands each picture over as a copy,
 * matches replies to requests, and falls back to running the same code on the page where there is
 * no worker. One extractor serves one screen and is disposed of with it.
 */
import type { DetectionResult, Picture, Quad } from "../detect";
import { handleExtractRequest } from "./handleExtractRequest";
import type { ExtractDetectOptions, ExtractRequest, Extractor, Pixels } from "./types";
import { errorText } from "@/app/model/errorText";

export const EXTRACTOR_DISPOSED = "extractor disposed";
export const UNREADABLE_REPLY = "extract worker: unreadable reply";
export const WORKER_FAILED = "extract worker failed: ";

/** What a worker tells its extractor. */
export interface ExtractWorkerEvents {
  reply(data: unknown): void;
  /** A reply arrived that could not be read. */
  unreadable(): void;
  /** The worker failed; the message when it gave one. */
  failed(message: string | undefined): void;
}

/** A started worker, as the extractor uses it. */
export interface ExtractWorkerPort {
  post(request: ExtractRequest, transfer: Transferable[]): void;
  end(): void;
}

export type ExtractWorkerFactory = (events: ExtractWorkerEvents) => ExtractWorkerPort;

export interface ExtractorOptions {
  /** Runs every request on the page's own thread. */
  inline?: boolean;
  /** Starts the worker; the embedded module worker unless a test gives its own. */
  startWorker?: ExtractWorkerFactory;
}

/** The embedded extraction worker, started as a module worker. */
export const startExtractWorker: ExtractWorkerFactory = (events) => {
  const worker = new Worker(new URL("./extract.worker.ts", import.meta.url), { type: "module" });
  worker.onmessage = (event) => events.reply(event.data);
  worker.onmessageerror = () => events.unreadable();
  worker.onerror = (event) => events.failed(event instanceof ErrorEvent ? event.message : undefined);
  return {
    post: (request, transfer) => worker.postMessage(request, transfer),
    end: () => worker.terminate(),
  };
};

interface Pending {
  resolve(result: unknown): void;
  reject(error: Error): void;
}

const copyPicture = (picture: Picture): Picture => ({ width: picture.width, height: picture.height, data: picture.data.slice() });

export function createExtractor(options: ExtractorOptions = {}): Extractor {
  const inline = options.inline === true || (options.startWorker === undefined && typeof Worker === "undefined");
  const startWorker = options.startWorker ?? startExtractWorker;
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let disposed = false;
  let port: ExtractWorkerPort | null = null;

  const failAll = (text: string) => {
    const waiting = [...pending.values()];
    pending.clear();
    for (const request of waiting) request.reject(new Error(text));
  };

  const onReply = (data: unknown) => {
    const reply = data as { id?: unknown; ok?: unknown; result?: unknown; error?: unknown } | null;
    if (typeof reply !== "object" || reply === null || typeof reply.id !== "number") return;
    const request = pending.get(reply.id);
    if (!request) return;
    pending.delete(reply.id);
    if (reply.ok === true) request.resolve(reply.result);
    else request.reject(new Error(String(reply.error)));
  };

  /** The running worker, started at the first request and again after one failed. */
  const ensurePort = (): ExtractWorkerPort => {
    if (port) return port;
    // Events of a worker that has since been ended or replaced are stale.
    let started: ExtractWorkerPort | null = null;
    const current = () => started !== null && port === started;
    started = startWorker({
      reply: (data) => current() && onReply(data),
      unreadable: () => current() && failAll(UNREADABLE_REPLY),
      failed: (message) => {
        if (!current()) return;
        port = null;
        started?.end();
        failAll(WORKER_FAILED + (message || "unknown error"));
      },
    });
    port = started;
    return started;
  };

  const run = (build: (id: number) => ExtractRequest): Promise<unknown> => {
    if (disposed) return Promise.reject(new Error(EXTRACTOR_DISPOSED));
    const id = nextId++;
    if (inline) {
      return Promise.resolve().then(() => {
        if (disposed) throw new Error(EXTRACTOR_DISPOSED);
        const { response } = handleExtractRequest(build(id));
        if (!response.ok) throw new Error(response.error);
        return response.result;
      });
    }
    return new Promise((resolve, reject) => {
      let worker: ExtractWorkerPort;
      try {
        worker = ensurePort();
      } catch (error) {
        reject(new Error(WORKER_FAILED + errorText(error)));
        return;
      }
      try {
        const request = build(id);
        pending.set(id, { resolve, reject });
        worker.post(request, [request.image.data.buffer]);
      } catch (error) {
        pending.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  };

  return {
    detect(picture, opts = {}) {
      return run((id) => ({ type: "detect", id, image: inline ? picture : copyPicture(picture), opts: { mmPerPx: opts.mmPerPx ?? null } })) as Promise<DetectionResult | null>;
    },
    warp(picture: Picture, quad: Quad, width: number, height: number) {
      return run((id) => ({ type: "warp", id, image: inline ? picture : copyPicture(picture), quad, width, height })) as Promise<Pixels>;
    },
    dispose() {
      disposed = true;
      failAll(EXTRACTOR_DISPOSED);
      const running = port;
      port = null;
      running?.end();
    },
  };
}
