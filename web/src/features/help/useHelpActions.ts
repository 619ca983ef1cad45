import { useLocation, useNavigate } from "react-router-dom";
import { tourStore, updateOnboardingFlags } from "@/app/tour";
import { isGuidePage } from "@/features/onboarding";

export interface HelpActions {
  restartTour(): void;
  /** Brings the first-cheque guide back (on the templates list unless a guide page is open). */
  showGuide(): void;
}

export function useHelpActions(): HelpActions {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  return {
    restartTour: () => tourStore.getState().startTour(),
    showGuide: () => {
      updateOnboardingFlags({ guideDismissed: false, guideCollapsed: false });
      tourStore.getState().setGuideRequested(true);
      if (!isGuidePage(pathname)) navigate("/");
    },
  };
}
