// The alignment test and the feeding guide, as other screens use them. Both come with a chunk of
// their own, loaded when first shown.
import { deferredComponent, deferredDialog } from "@/app/ui/deferred";

export type { AlignmentDialogProps } from "./AlignmentDialog";
export type { ChequeFeedingGuideProps, FeedingGuideVariant } from "./ChequeFeedingGuide";
export { buildAlignmentTestPage, type TestPageTexts } from "./testPage";

export const AlignmentDialog = deferredDialog(
  () => import("./AlignmentDialog").then((module) => module.AlignmentDialog),
  (props) => props.open,
);
export const ChequeFeedingGuide = deferredComponent(() => import("./ChequeFeedingGuide").then((module) => module.ChequeFeedingGuide));
