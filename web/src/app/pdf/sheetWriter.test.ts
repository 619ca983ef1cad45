import { PDFDocument } from "pdf-lib";
import { describe, expect, it, vi } from "vitest";
import { chequeOf, fieldOf, imageOp, textOp } from "../cheque/testing/renders";
import type { SheetDocumentReply, SheetDocumentRequest } from "./sheetDocument";
import type { SheetPage } from "./sheetPage";
import { createSheetWriter, DOCUMENTS_PER_WORKER, type SheetWriterEvents, type SheetWriterWorker } from "./sheetWriter";
import { loadNodeFont } from "./testing/nodeFonts";

const sheet: SheetPage = { widthMm: 210, heightMm: 297, chequeToSheet: { a: 1, b: 0, c: 0, d: 1, e: 17.5, f: 0 }, marks: [] };
const PNG = { bytes: Uint8Array.of(1, 2, 3), type: "png" as const };

/** A worker that keeps what it is asked and answers when the test says. */
function fakeWorker() {
  const requests: SheetDocumentRequest[] = [];
  let events: SheetWriterEvents | null = null;
  const ended = vi.fn();
  const started = vi.fn();
  const start: SheetWriterWorker = (given) => {
    started();
    events = given;
    return { post: (request) => requests.push(request), end: ended };
  };
  const answer = (reply: SheetDocumentReply | unknown) => events!.reply(reply);
  return { start, started, requests, ended, answer, fail: (message: string) => events!.failed(message) };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the sheet writer", () => {
  it("hands each document to its worker with the pictures its pages draw, and answers each with its own bytes", async () => {
    const worker = fakeWorker();
    const loadImage = vi.fn(async (assetId: string) => (assetId === "stamp" ? PNG : null));
    const writer = createSheetWriter({ loadImage, loadFont: loadNodeFont, startWorker: worker.start });
    const stamped = chequeOf([fieldOf("s", [imageOp("s", "stamp", null), imageOp("s", "seal", "#112233")])]);
    const first = writer.write([stamped, stamped], [sheet, sheet], { creator: "Tallyquill" });
    const second = writer.write([chequeOf([])], [sheet], {});
    await flush();
    const byId = [...worker.requests].sort((a, b) => a.id - b.id);
    expect(byId.map((request) => [request.id, request.renders.length, request.pictures])).toEqual([
      [1, 2, [["stamp|", PNG], ["seal|#112233", null]]],
      [2, 1, []],
    ]);
    worker.answer({ id: 2, ok: true, bytes: Uint8Array.of(2) });
    worker.answer({ id: 1, ok: true, bytes: Uint8Array.of(1) });
    await expect(first).resolves.toEqual(Uint8Array.of(1));
    await expect(second).resolves.toEqual(Uint8Array.of(2));
    writer.end();
    expect(worker.ended).toHaveBeenCalledOnce();
  });

  it("gives its worker up after so many documents and starts a fresh one for the next", async () => {
    const worker = fakeWorker();
    const writer = createSheetWriter({ loadImage: async () => null, loadFont: loadNodeFont, startWorker: worker.start });
    for (let id = 1; id <= DOCUMENTS_PER_WORKER + 1; id++) {
      const written = writer.write([chequeOf([])], [sheet], {});
      await flush();
      worker.answer({ id, ok: true, bytes: Uint8Array.of(id) });
      await expect(written).resolves.toEqual(Uint8Array.of(id));
    }
    expect(worker.started).toHaveBeenCalledTimes(2);
    expect(worker.ended).toHaveBeenCalledOnce();
    writer.end();
    expect(worker.ended).toHaveBeenCalledTimes(2);
  });

  it("fails a document the worker could not write, and every document once the worker itself failed", async () => {
    const worker = fakeWorker();
    const writer = createSheetWriter({ loadImage: async () => null, loadFont: loadNodeFont, startWorker: worker.start });
    const refused = writer.write([chequeOf([])], [sheet], {});
    await flush();
    worker.answer({ id: 1, ok: false, error: "font Cairo-Regular.ttf could not be loaded: 404" });
    await expect(refused).rejects.toThrow("font Cairo-Regular.ttf could not be loaded: 404");

    const waiting = writer.write([chequeOf([])], [sheet], {});
    await flush();
    worker.fail("out of memory");
    await expect(waiting).rejects.toThrow("the PDF writer failed: out of memory");
    await expect(writer.write([chequeOf([])], [sheet], {})).rejects.toThrow("the PDF writer failed: out of memory");
  });

  it("writes on the page where there is no worker, each document a whole PDF of its sheets", async () => {
    const writer = createSheetWriter({ loadImage: async () => null, loadFont: loadNodeFont, startWorker: null });
    const cheque = chequeOf([fieldOf("f", [textOp("f", { text: "Pay Ada" })])]);
    for (const count of [2, 1]) {
      const bytes = await writer.write(Array.from({ length: count }, () => cheque), Array.from({ length: count }, () => sheet), { title: "Book" });
      const doc = await PDFDocument.load(bytes, { updateMetadata: false });
      expect(doc.getPageCount()).toBe(count);
      expect(doc.getPage(0).getSize().width).toBeCloseTo((210 * 72) / 25.4, 2);
      expect(doc.getTitle()).toBe("Book");
    }
    writer.end();
  });
});
