import { deferredComponent } from "@/app/ui/deferred";

// The welcome, the tour and the guide come with a chunk of their own, loaded after the first frame.
export const OnboardingHost = deferredComponent(() => import("./OnboardingHost").then((module) => module.OnboardingHost));
export type { OnboardingHostProps } from "./OnboardingHost";
export { TourPopover, type TourPopoverProps } from "./TourPopover";
export { WelcomeDialog, type WelcomeDialogProps } from "./WelcomeDialog";
export { FirstChequeGuide, type FirstChequeGuideProps, type FirstChequeGuideStep } from "./FirstChequeGuide";
export { guideHintFor, guideProgress, guideStepDone, guideSteps, isGuidePage, GUIDE_REFRESH_MS, type GuideFacts, type GuideStep } from "./guide";
export { placeTourPopover, type PopoverPosition, type PopoverRequest } from "./placeTourPopover";
export { tourAnchor, tourSteps, COACH_GIVE_UP_MS, TOUR_ANCHOR_WAIT_MS } from "./tourSteps";
export { isOverlayOpen, useClearOfOverlays, useDelayFlag, useEndWhenLeft } from "./coach";
export { useGuideFacts } from "./useGuideFacts";
