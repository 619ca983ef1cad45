// The templates file: writing, reading and refusing.
export { canonicalJson } from "./canonicalJson";
export { templatesFileChecksum } from "./checksum";
export { cleanText } from "./cleanText";
export { templateToTransfer, transferToTemplate, type ImportedTemplate } from "./convert";
export { findEmbeddedData } from "./embeddedData";
export { templatesFileName } from "./fileName";
export type { TemplatesFile, TransferField, TransferTemplate } from "./fileSchema";
export {
  LEGACY_EXTENSION,
  LEGACY_FORMAT,
  TEMPLATES_EXTENSION,
  TEMPLATES_FORMAT,
  transferLimits,
} from "./limits";
export { exportProblemKey, fileProblemKey } from "./problemText";
export { readTemplatesFile, type ReadOptions, type TemplatesFileContent } from "./readFile";
export {
  readErrorCodes,
  TransferError,
  writeErrorCodes,
  type LeftOutTemplate,
  type ReadErrorCode,
  type TransferErrorCode,
  type WriteErrorCode,
} from "./transferError";
export { exportTemplates, writeTemplatesFile, type ExportResult, type WriteOptions } from "./writeFile";
