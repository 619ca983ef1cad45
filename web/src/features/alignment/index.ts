// The alignment test and the feeding guide, as other screens use them.
export { AlignmentDialog, type AlignmentDialogProps } from "./AlignmentDialog";
export { ChequeFeedingGuide, type ChequeFeedingGuideProps, type FeedingGuideVariant } from "./ChequeFeedingGuide";
export { buildAlignmentTestPage, type TestPageTexts } from "./testPage";
