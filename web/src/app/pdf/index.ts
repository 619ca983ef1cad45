export { savePdf, type SavePdfReply } from "./savePdf";
export { fontRuns, shapeText, visualRuns, type ShapedText, type VisualRun } from "./shapeText";
export { PT_PER_MM, writeChequesPdf, type PdfInfo, type PdfWriterDeps } from "./writeChequesPdf";
