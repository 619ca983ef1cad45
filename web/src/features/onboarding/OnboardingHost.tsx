import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router-dom";
import { uiSettingsStore } from "@/app/prefs/store";
import { ensureOnboardingFlags, tourStore, updateOnboardingFlags, useOnboardingFlags, type OnboardingFlags } from "@/app/tour";
import { useClearOfOverlays, useDelayFlag, useEndWhenLeft, useLatchedReady, useTourAnchor } from "./coach";
import { GuideLayer } from "./GuideLayer";
import { TourPopover } from "./TourPopover";
import { COACH_GIVE_UP_MS, TOUR_ANCHOR_WAIT_MS, tourAnchor, tourSteps } from "./tourSteps";
import { WelcomeDialog } from "./WelcomeDialog";
import { effectiveLanguage } from "@/app/i18n/languages";

export interface OnboardingHostProps {
  /** True while the corrections notice is loading or shown: the welcome waits for it. */
  noticePending: boolean;
}

/** The welcome, the tour and the first-cheque guide, once the preferences and the flags are known. */
export function OnboardingHost({ noticePending }: OnboardingHostProps) {
  const loaded = uiSettingsStore((state) => state.loaded);
  const flags = useOnboardingFlags();
  useEffect(() => {
    if (loaded && !flags) void ensureOnboardingFlags();
  }, [loaded, flags]);
  if (!loaded || !flags) return null;
  return <OnboardingLayer flags={flags} noticePending={noticePending} />;
}

function OnboardingLayer({ flags, noticePending }: { flags: OnboardingFlags; noticePending: boolean }) {
  return (
    <>
      <WelcomeLayer flags={flags} noticePending={noticePending} />
      <TourLayer flags={flags} />
      <GuideLayer flags={flags} />
    </>
  );
}

function WelcomeLayer({ flags, noticePending }: { flags: OnboardingFlags; noticePending: boolean }) {
  const { t, i18n } = useTranslation("onboarding");
  const wanted = !flags.welcomeSeen && !noticePending;
  const clear = useClearOfOverlays(wanted, { untilOpen: true });
  return (
    <WelcomeDialog
      open={wanted && clear}
      title={t("welcome.title")}
      body={t("welcome.body")}
      primaryLabel={t("welcome.tour")}
      onPrimary={() => {
        updateOnboardingFlags({ welcomeSeen: true });
        tourStore.getState().startTour();
      }}
      secondaryLabel={t("welcome.skip")}
      onSecondary={() => updateOnboardingFlags({ welcomeSeen: true, tourDone: true })}
      lang={effectiveLanguage(i18n.language)}
    />
  );
}

function TourLayer({ flags }: { flags: OnboardingFlags }) {
  const { t, i18n } = useTranslation("onboarding");
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const tourStep = tourStore((state) => state.tourStep);
  const stop = tourStep === null ? null : (tourSteps[tourStep - 1] ?? null);
  const { setTourStep, endTour } = tourStore.getState();

  // A stop that lives on another page takes the user there, once, as it begins.
  useEffect(() => {
    if (stop?.page && stop.page !== pathname) navigate(stop.page);
    // Only a new stop navigates: leaving its page afterwards ends the tour instead.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tourStep]);

  const onPage = stop !== null && (stop.page === null || stop.page === pathname);
  const { anchor, settled } = useTourAnchor(stop ? [tourAnchor(stop.id)] : null);
  const clear = useClearOfOverlays(stop !== null && flags.welcomeSeen, { inside: anchor });
  // While another dialog is open, the wait for the stop's page starts again.
  useEndWhenLeft(stop?.page ? tourStep : null, onPage, endTour, COACH_GIVE_UP_MS, !clear);
  const waited = useDelayFlag(onPage ? tourStep : null, TOUR_ANCHOR_WAIT_MS);
  // The wait's end opens a centred bubble only for a stop whose anchor is missing: one that is there
  // but still moving (a rail widening, a screen sliding in) is waited for until it stands still.
  const ready = useLatchedReady(tourStep, onPage && (settled || (waited && anchor === null)));
  if (!stop || tourStep === null) return null;
  const last = tourStep === tourSteps.length;
  return (
    <TourPopover
      open={onPage && flags.welcomeSeen && clear && ready}
      anchor={settled ? anchor : null}
      placement={stop.placement}
      step={tourStep}
      total={tourSteps.length}
      title={t(`tour.steps.${stop.id}.title`)}
      body={t(`tour.steps.${stop.id}.body`)}
      nextLabel={last ? t("tour.done") : t("tour.next")}
      backLabel={t("tour.back")}
      skipLabel={t("tour.skip")}
      onNext={() => (last ? endTour() : setTourStep(tourStep + 1))}
      onBack={() => setTourStep(Math.max(1, tourStep - 1))}
      onSkip={endTour}
      lang={effectiveLanguage(i18n.language)}
    />
  );
}
