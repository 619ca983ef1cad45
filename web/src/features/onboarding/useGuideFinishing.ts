import { useEffect, type Dispatch, type SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { tourStore, updateOnboardingFlags } from "@/app/tour";
import { useToast } from "@/app/ui/Toast";

export interface GuideFinishing {
  /** The path on which every step was found done; the guide stays on screen while it is set. */
  finishingPath: [string | null, Dispatch<SetStateAction<string | null>>];
  /** The guide is on screen, its facts known. */
  shown: boolean;
  guideDone: boolean;
  allDone: boolean;
  pathname: string;
  guidePage: boolean;
  guideRequested: boolean;
}

/**
 * Finishes the guide: once every step is done the path is remembered, and moving on from it
 * finishes the guide for good, with a toast. A request from the help menu ends off the guide's pages.
 */
export function useGuideFinishing({ finishingPath: [finishingPath, setFinishingPath], shown, guideDone, allDone, pathname, guidePage, guideRequested }: GuideFinishing): void {
  const { t } = useTranslation("onboarding");
  const { show: showToast } = useToast();

  useEffect(() => {
    if (!shown || guideDone) return;
    if (allDone && finishingPath === null) setFinishingPath(pathname);
    if (!allDone && finishingPath !== null) setFinishingPath(null);
  }, [shown, guideDone, allDone, finishingPath, setFinishingPath, pathname]);

  useEffect(() => {
    if (finishingPath === null || pathname === finishingPath) return;
    setFinishingPath(null);
    tourStore.getState().setGuideRequested(false);
    updateOnboardingFlags({ guideDone: true });
    showToast({ tone: "success", title: t("guide.finished") });
  }, [pathname, finishingPath, setFinishingPath, showToast, t]);

  useEffect(() => {
    if (!guidePage && guideRequested) tourStore.getState().setGuideRequested(false);
  }, [guidePage, guideRequested]);
}
