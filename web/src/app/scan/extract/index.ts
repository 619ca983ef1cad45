// Perspective straightening and the extraction worker that runs it and cheque detection off the
// page's thread. The wizard and the cheque image dialog build on these.
export {
  createExtractor,
  EXTRACTOR_DISPOSED,
  startExtractWorker,
  type ExtractorOptions,
  type ExtractWorkerEvents,
  type ExtractWorkerFactory,
  type ExtractWorkerPort,
} from "./extractor";
export { handleExtractRequest, type HandledRequest } from "./handleExtractRequest";
export { applyHomography, DEGENERATE_QUAD, homography, type Matrix3 } from "./homography";
export type { ExtractDetectOptions, ExtractRequest, ExtractResponse, Extractor, Pixels } from "./types";
export { warpQuad } from "./warpQuad";
