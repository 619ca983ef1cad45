// The sheet writer's worker: writes the documents of one printed part, one request at a time, and
// hands each document's bytes back without copying them. Its fonts are fetched, parsed and
// compressed once for the part; the page ends the worker with the part.
import { createFontLoading, fontAssetUrl } from "../render/fonts";
import type { SheetDocumentRequest } from "./sheetDocument";
import { writeSheetDocument, type SheetWriterState } from "./writeSheetDocument";

const state: SheetWriterState = {
  loadFont: createFontLoading(fontAssetUrl).loadFontBytes,
  shared: { parsed: new WeakMap(), compressed: new WeakMap() },
};

self.onmessage = async (event: MessageEvent<SheetDocumentRequest>) => {
  const reply = await writeSheetDocument(event.data, state);
  self.postMessage(reply, { transfer: reply.ok ? [reply.bytes.buffer as ArrayBuffer] : [] });
};
