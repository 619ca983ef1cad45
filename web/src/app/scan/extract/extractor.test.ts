import { describe, expect, it } from "vitest";
import { detectCheque, type Picture, type Quad } from "../detect";
import { createExtractor, type ExtractWorkerEvents, type ExtractWorkerFactory } from "./extractor";
import { handleExtractRequest } from "./handleExtractRequest";
import { DEGENERATE_QUAD } from "./homography";
import type { ExtractRequest, ExtractResponse } from "./types";
import { warpQuad } from "./warpQuad";

const picture = (width = 40, height = 30, value = 200): Picture => ({ width, height, data: new Uint8ClampedArray(width * height * 4).fill(value) });
const whole = (w: number, h: number): Quad => [
  { x: 0, y: 0 },
  { x: w, y: 0 },
  { x: w, y: h },
  { x: 0, y: h },
];

describe("handleExtractRequest", () => {
  it("detects, and hands nothing over with the result", () => {
    const image = picture();
    const { response, transfer } = handleExtractRequest({ type: "detect", id: 3, image, opts: {} });
    expect(response).toEqual({ id: 3, ok: true, result: detectCheque(image, {}) });
    expect(transfer).toEqual([]);
  });

  it("straightens, and hands the result's buffer over", () => {
    const image = picture(4, 4);
    const { response, transfer } = handleExtractRequest({ type: "warp", id: 4, image, quad: whole(4, 4), width: 2, height: 2 });
    expect(response).toEqual({ id: 4, ok: true, result: warpQuad(image, whole(4, 4), 2, 2) });
    expect(transfer).toHaveLength(1);
    expect(transfer[0]).toBe(response.ok && (response.result as { data: Uint8ClampedArray }).data.buffer);
  });

  const throwingPicture = {
    get width(): number {
      throw new Error("picture unreadable");
    },
    height: 10,
    data: new Uint8Array(400),
  } as Picture;
  it.each([
    ["an unknown type", { type: "rotate", id: 5 }, { id: 5, ok: false, error: "unknown request type: rotate" }],
    ["a detection that throws", { type: "detect", id: 6, image: throwingPicture, opts: {} }, { id: 6, ok: false, error: "picture unreadable" }],
    ["a degenerate quad", { type: "warp", id: 7, image: picture(4, 4), quad: [{ x: 1, y: 1 }, { x: 1, y: 1 }, { x: 1, y: 1 }, { x: 1, y: 1 }], width: 5, height: 5 }, { id: 7, ok: false, error: DEGENERATE_QUAD }],
    ["a thrown value that is not an error", { type: "detect", id: 8, get image(): Picture { throw "no picture"; }, opts: {} }, { id: 8, ok: false, error: "no picture" }],
  ])("answers %s with ok false, never throwing", (_name, request, expected) => {
    expect(handleExtractRequest(request as unknown as ExtractRequest)).toEqual({ response: expected, transfer: [] });
  });

  it("answers even a request that is no object", () => {
    expect(handleExtractRequest(null as unknown as ExtractRequest).response.ok).toBe(false);
  });
});

/** A worker the test drives by hand: what it was sent, and what it says back. */
class FakeWorkers {
  readonly started: FakeWorker[] = [];
  readonly factory: ExtractWorkerFactory = (events) => {
    const worker = new FakeWorker(events);
    this.started.push(worker);
    return worker;
  };
  get last(): FakeWorker {
    const worker = this.started.at(-1);
    if (!worker) throw new Error("no worker started");
    return worker;
  }
}

class FakeWorker {
  readonly received: ExtractRequest[] = [];
  /** The buffers the page posted, as they are on the page's side after posting. */
  readonly posted: ArrayBuffer[] = [];
  ended = false;
  constructor(readonly events: ExtractWorkerEvents) {}
  post(request: ExtractRequest, transfer: Transferable[]) {
    this.posted.push(request.image.data.buffer as ArrayBuffer);
    // As a real worker gets it: a structured clone that takes the listed buffers with it.
    this.received.push(structuredClone(request, { transfer }));
  }
  end() {
    this.ended = true;
  }
  /** Answers a received request as the real worker would. */
  answer(id: number) {
    const request = this.received.find((r) => r.id === id);
    if (!request) throw new Error(`no request ${id}`);
    this.events.reply(handleExtractRequest(request).response);
  }
  reply(response: ExtractResponse | unknown) {
    this.events.reply(response);
  }
}

/** Settles to the value or the error's text, so outcomes compare as data. */
const outcome = (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ value }),
    (error: Error) => ({ error: error.message }),
  );

describe("createExtractor with a worker", () => {
  it("hands over a copy of the picture and keeps the caller's", async () => {
    const workers = new FakeWorkers();
    const extractor = createExtractor({ startWorker: workers.factory });
    const image = picture(6, 5);
    const detecting = extractor.detect(image, { mmPerPx: 0.254 });
    const warping = extractor.warp(image, whole(6, 5), 3, 2);
    expect(workers.started).toHaveLength(1);
    const worker = workers.last;
    expect(worker.received.map((r) => [r.id, r.type])).toEqual([
      [1, "detect"],
      [2, "warp"],
    ]);
    expect(worker.received[0]).toMatchObject({ opts: { mmPerPx: 0.254 }, image: { width: 6, height: 5 } });
    expect(worker.posted.every((buffer) => buffer.byteLength === 0)).toBe(true);
    expect(image.data.buffer.byteLength).toBe(6 * 5 * 4);
    expect(worker.received[1]?.image.data).toEqual(image.data);
    worker.answer(2);
    worker.answer(1);
    expect(await warping).toEqual(warpQuad(image, whole(6, 5), 3, 2));
    expect(await detecting).toEqual(detectCheque(image, { mmPerPx: 0.254 }));
  });

  it("matches replies that come out of order and ignores one that nobody asked for", async () => {
    const workers = new FakeWorkers();
    const extractor = createExtractor({ startWorker: workers.factory });
    const first = outcome(extractor.detect(picture()));
    const second = outcome(extractor.detect(picture()));
    const third = outcome(extractor.warp(picture(), whole(40, 30), 10, 10));
    const worker = workers.last;
    worker.reply({ id: 3, ok: false, error: "warp went wrong" });
    worker.reply({ id: 99, ok: true, result: "stray" });
    worker.reply({ id: 3, ok: true, result: "late twin" });
    worker.reply("not a reply at all");
    worker.reply({ id: 1, ok: true, result: null });
    worker.reply({ id: 2, ok: true, result: { method: "floating" } });
    expect(await Promise.all([first, second, third])).toEqual([{ value: null }, { value: { method: "floating" } }, { error: "warp went wrong" }]);
  });

  it("fails every pending request on an unreadable reply and keeps its worker", async () => {
    const workers = new FakeWorkers();
    const extractor = createExtractor({ startWorker: workers.factory });
    const pending = [outcome(extractor.detect(picture())), outcome(extractor.warp(picture(), whole(40, 30), 8, 8))];
    workers.last.events.unreadable();
    expect(await Promise.all(pending)).toEqual([{ error: "extract worker: unreadable reply" }, { error: "extract worker: unreadable reply" }]);
    const next = extractor.detect(picture());
    expect(workers.started).toHaveLength(1);
    expect(workers.last.ended).toBe(false);
    workers.last.answer(3);
    expect(await next).toEqual(detectCheque(picture(), {}));
  });

  it.each([
    ["its message", "worker script crashed", "extract worker failed: worker script crashed"],
    ["no message", undefined, "extract worker failed: unknown error"],
  ])("ends a failed worker (%s) and starts a new one for the next request", async (_name, message, text) => {
    const workers = new FakeWorkers();
    const extractor = createExtractor({ startWorker: workers.factory });
    const pending = outcome(extractor.detect(picture()));
    const failed = workers.last;
    failed.events.failed(message);
    expect(await pending).toEqual({ error: text });
    expect(failed.ended).toBe(true);
    const next = extractor.detect(picture());
    expect(workers.started).toHaveLength(2);
    // The ended worker's late words change nothing.
    failed.reply({ id: 2, ok: true, result: "from the old worker" });
    failed.events.failed("again");
    workers.last.answer(2);
    expect(await next).toEqual(detectCheque(picture(), {}));
  });

  it("fails a request whose worker cannot be started, and tries again at the next", async () => {
    let attempts = 0;
    const workers = new FakeWorkers();
    const extractor = createExtractor({
      startWorker: (events) => {
        if (++attempts === 1) throw new Error("blocked by policy");
        return workers.factory(events);
      },
    });
    expect(await outcome(extractor.detect(picture()))).toEqual({ error: "extract worker failed: blocked by policy" });
    const next = extractor.detect(picture());
    workers.last.answer(2);
    expect(await next).toEqual(detectCheque(picture(), {}));
  });

  it("rejects pending requests at once on dispose, ends the worker and refuses later calls", async () => {
    const workers = new FakeWorkers();
    const extractor = createExtractor({ startWorker: workers.factory });
    const pending = outcome(extractor.detect(picture()));
    extractor.dispose();
    expect(await pending).toEqual({ error: "extractor disposed" });
    expect(workers.last.ended).toBe(true);
    workers.last.answer(1);
    expect(await outcome(extractor.detect(picture()))).toEqual({ error: "extractor disposed" });
    expect(await outcome(extractor.warp(picture(), whole(40, 30), 5, 5))).toEqual({ error: "extractor disposed" });
    expect(workers.started).toHaveLength(1);
    extractor.dispose();
  });
});

describe("createExtractor inline", () => {
  it("runs the same code on the page, answering later rather than at once", async () => {
    const extractor = createExtractor({ inline: true });
    const image = picture(12, 8, 90);
    let settled = false;
    const warping = extractor.warp(image, whole(12, 8), 6, 4).then((result) => ((settled = true), result));
    expect(settled).toBe(false);
    expect(await warping).toEqual(warpQuad(image, whole(12, 8), 6, 4));
    expect(await extractor.detect(image, { mmPerPx: 0.5 })).toEqual(detectCheque(image, { mmPerPx: 0.5 }));
    expect(image.data.every((v) => v === 90)).toBe(true);
  });

  it("is what a page without workers gets", async () => {
    expect(typeof Worker).toBe("undefined");
    const extractor = createExtractor();
    expect(await extractor.warp(picture(2, 2), whole(2, 2), 2, 2)).toEqual(warpQuad(picture(2, 2), whole(2, 2), 2, 2));
  });

  it("rejects a degenerate quad with the homography's text, and everything once disposed", async () => {
    const extractor = createExtractor({ inline: true });
    const tr = { x: 30, y: 2 };
    expect(await outcome(extractor.warp(picture(), [{ x: 1, y: 1 }, tr, { ...tr }, { x: 1, y: 28 }], 100, 50))).toEqual({ error: DEGENERATE_QUAD });
    const queued = outcome(extractor.detect(picture()));
    extractor.dispose();
    expect(await queued).toEqual({ error: "extractor disposed" });
    expect(await outcome(extractor.detect(picture()))).toEqual({ error: "extractor disposed" });
  });
});
