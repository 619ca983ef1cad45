export { alignmentPieces, type AlignmentDialogPieceProps, type AlignmentPieces, type FeedingGuidePieceProps } from "./alignmentPieces";
export { PDF_CHOICE, PrintDialog, type PrintDialogProps } from "./PrintDialog";
export { PrintLoadingPanel, type PrintLoadingPanelProps } from "./PrintLoadingPanel";
export { counterText, offPageCount, runCounters, type ChequeSize, type PrintPart, type PrintStep, type RunCounters } from "./printRun";
