export { alignmentPieces, type AlignmentDialogPieceProps, type AlignmentPieces, type FeedingGuidePieceProps } from "./alignmentPieces";
export { PDF_CHOICE, PrintDialog, type PrintDialogProps } from "./PrintDialog";
export { PrintLoadingPanel, type PrintLoadingPanelProps } from "./PrintLoadingPanel";
export { type ChequeSize, type PrintPart } from "./printRun";
export { journalNoticeTexts, PrintJournalNotice } from "./PrintJournalNotice";
