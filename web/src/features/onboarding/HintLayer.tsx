import { useEffect } from "react";
import { effectiveLanguage } from "@/app/i18n/languages";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router-dom";
import { tourStore, type ShowMeHint } from "@/app/tour";
import { useClearOfOverlays, useDelayFlag, useEndWhenLeft, useLatchedReady, useTourAnchor } from "./coach";
import { watchPage } from "./pageWatch";
import { TourPopover } from "./TourPopover";
import { COACH_GIVE_UP_MS, TOUR_ANCHOR_WAIT_MS } from "./tourSteps";
import { useGuideFieldFocus } from "./useGuideFieldFocus";

/** The bubble of the guide's current show-me hint (or its lead while the own anchor is missing). */
export function HintLayer({ hint, onOpenChange, onClosed }: { hint: ShowMeHint | null; onOpenChange: (open: boolean) => void; onClosed: () => void }) {
  const { t, i18n } = useTranslation("onboarding");
  const { pathname } = useLocation();
  const tourStep = tourStore((state) => state.tourStep);
  const onPage = hint !== null && pathname === hint.path.split("?")[0];
  const id = hint?.id ?? null;

  const close = () => {
    if (id !== null) tourStore.getState().clearHint(id);
    onClosed();
  };
  // While another dialog is open (the editor asking about unsaved changes before it lets the page
  // go), the hint's page cannot be reached: the wait for it starts again once the dialog is gone.
  const unobstructed = useClearOfOverlays(id !== null);
  useEndWhenLeft(id, onPage, () => id !== null && tourStore.getState().clearHint(id), COACH_GIVE_UP_MS, id !== null && !unobstructed);
  useGuideFieldFocus(hint);
  useReveal(onPage ? hint : null);

  const own = useTourAnchor(hint && onPage ? hint.anchors : null);
  const leadShown = hint !== null && hint.lead !== undefined && !hint.leadDone && own.anchor === null;
  const lead = useTourAnchor(leadShown && hint?.lead ? hint.lead.anchors : null);
  const waiting = hint !== null && hint.lead !== undefined && hint.leadDone && own.anchor === null;
  const current = leadShown ? lead : own;
  const clear = useClearOfOverlays(onPage && tourStep === null && !waiting, { inside: current.anchor });
  const key = id === null ? null : `${id}:${leadShown ? "lead" : "own"}`;
  const waited = useDelayFlag(onPage && !waiting ? key : null, TOUR_ANCHOR_WAIT_MS);
  const ready = useLatchedReady(key, onPage && !waiting && (current.settled || (waited && current.anchor === null)));
  const open = hint !== null && onPage && tourStep === null && !waiting && clear && ready;

  useEffect(() => onOpenChange(open), [open, onOpenChange]);
  if (!hint) return null;
  const copy = leadShown && hint.lead ? hint.lead.copy : hint.copy;
  const placement = (leadShown ? hint.lead?.placement : hint.placement) ?? "bottom";
  return (
    <TourPopover
      open={open}
      anchor={current.settled ? current.anchor : null}
      placement={placement}
      step={1}
      total={1}
      title={t(`showMe.steps.${copy}.title`)}
      body={t(`showMe.steps.${copy}.body`)}
      nextLabel={t("showMe.gotIt")}
      backLabel={t("tour.back")}
      skipLabel={t("showMe.close")}
      onNext={() => (leadShown ? tourStore.getState().ackLead(hint.id) : close())}
      onBack={() => {}}
      onSkip={close}
      lang={effectiveLanguage(i18n.language)}
    />
  );
}

/** Scrolls the hint's `reveal` element into view once, as soon as it is in the page. */
function useReveal(hint: ShowMeHint | null) {
  const id = hint?.reveal ? hint.id : null;
  const selector = hint?.reveal ?? null;
  useEffect(() => {
    if (id === null || selector === null) return;
    let stop: (() => void) | null = null;
    const look = () => {
      const element = document.querySelector(selector);
      if (!element) return;
      element.scrollIntoView({ block: "nearest", inline: "nearest" });
      stop?.();
      stop = null;
    };
    stop = watchPage(look);
    look();
    return () => stop?.();
  }, [id, selector]);
}
