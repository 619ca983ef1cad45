export { correctionsNoticeStore, readCorrectionsNotice, useCorrectionsResetNotice, type CorrectionsNotice, type CorrectionsResetNotice } from "./correctionsNotice";
export {
  NativePrintError,
  nativePrintErrorOf,
  PrintCancelledError,
  PrintMayHavePrintedError,
  printNative,
  type NativePrintAnswer,
  type NativePrintErrorCode,
  type PrintRequest,
} from "./nativePrint";
export { exportChequesPdf, PdfExportError, type ExportPdfDeps } from "./exportChequesPdf";
export { PageMarks } from "./PageMarks";
export { groupPagesBySize, printPageLayout, type PageBox, type PageRun, type PrintLayoutMode, type PrintPage, type PrintPageLayout } from "./pageLayout";
export {
  A4_PAGE,
  adjustmentTransform,
  fitsOnA4,
  isQuarterTurn,
  mapChequePoint,
  placeChequeOnPage,
  placementTransform,
  scaleFromRuler,
  type PagePlacement,
} from "./placement";
export { canChooseSystemPrinter, nativePrintPlatform, platformFromUserAgent } from "./platform";
export { clearPrintDocument, printDocumentStore, type PrintDocument, type PrintDocumentInput } from "./printDocument";
export {
  getPrinterSetup,
  listPrinterSetups,
  printerSetupStore,
  recordCorrectionsSaved,
  recordPrinterFace,
  recordTestPrinted,
  usePrinterSetup,
  usePrinterSetups,
} from "./printerSetup";
export { chooseSystemPrinter, listPrinters, type PrinterList } from "./printers";
export {
  adjustmentLimits,
  DEFAULT_PROFILE_NAME,
  defaultPrinterProfile,
  isNeutralAdjustment,
  isValidAdjustment,
  neutralAdjustment,
  profileLabel,
} from "./profiles";
export { PRINT_PAGE_CLASS, PRINT_ROOT_ID, PrintRoot } from "./PrintRoot";
export { installPrintShortcut, PRINT_REQUEST_EVENT, usePrintRequest } from "./shortcut";
export { usePrinterProfiles, withDefaultProfile, type PrinterProfilesChoice, type ProfileChange } from "./usePrinterProfiles";
export {
  ChequeBlockedError,
  createPrintService,
  findOverflows,
  printService,
  type BlockedCheque,
  type PrintOptions,
  type PrintService,
  type PrintServiceDeps,
} from "./printService";
export { savePdfThenRecord, type PdfOutcome } from "./pdfOutcome";
export {
  batchQueueReport,
  QueueAnswerError,
  queueReportLines,
  readPrintQueueReports,
  readQueueStates,
  recordAnswer,
  shownQueueState,
  usePrintQueueReport,
  useQueueStates,
  type AnsweredParts,
  type PartAnswer,
  type PartQuery,
  type PrintJournalHealth,
  type PrintQueueReport,
  type PrintQueueReports,
  type QueueState,
} from "./queueReport";
export { owedCancelTexts, paperOptionTexts, pdfNotRecordedTexts, printErrorText, profileCaption, signedOffset, type OffsetSigns, type PaperOptionTexts, type Translate } from "./printTexts";
export { SystemPrinterField, type SystemPrinterFieldProps } from "./SystemPrinterField";
export { useSystemPrinter, type SystemPrinterChoice, type SystemPrinterDeps } from "./useSystemPrinter";
