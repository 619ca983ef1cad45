import { useRef, useState } from "react";
import { effectiveLanguage } from "@/app/i18n/languages";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router-dom";
import { uiSettingsStore } from "@/app/prefs/store";
import { tourStore, type OnboardingFlags } from "@/app/tour";
import { GuideCard } from "./GuideCard";
import { guideHintFor, guideProgress, isGuidePage, type GuideStep } from "./guide";
import { HintLayer } from "./HintLayer";
import { useGuideFacts } from "./useGuideFacts";
import { useGuideFinishing } from "./useGuideFinishing";

/** The first-cheque card in its corner and the show-me bubble of its current hint. */
export function GuideLayer({ flags }: { flags: OnboardingFlags }) {
  const { t, i18n } = useTranslation("onboarding");
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const tourStep = tourStore((state) => state.tourStep);
  const hint = tourStore((state) => state.hint);
  const guideRequested = tourStore((state) => state.guideRequested);
  const lastTemplateId = uiSettingsStore((state) => state.lastTemplateId);
  const finishing = useState<string | null>(null);
  const [hintOpen, setHintOpen] = useState(false);
  const returnFocus = useRef<HTMLElement | null>(null);

  const guidePage = isGuidePage(pathname);
  const allowed = flags.welcomeSeen && tourStep === null && !flags.guideDismissed && guidePage;
  const wanted = allowed && (!flags.guideDone || guideRequested || finishing[0] !== null);
  const facts = useGuideFacts(wanted || hint !== null);
  const shown = wanted && facts !== null;
  const progress = facts ? guideProgress(facts) : [];
  const allDone = progress.length > 0 && progress.every((item) => item.done);

  useGuideFinishing({ finishingPath: finishing, shown, guideDone: flags.guideDone, allDone, pathname, guidePage, guideRequested });

  const showMe = (step: GuideStep) => {
    if (!facts) return;
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused.closest("[data-first-cheque-guide]")) returnFocus.current = focused;
    const request = guideHintFor(step, facts, lastTemplateId);
    tourStore.getState().showHint(request);
    if (request.path !== pathname + search) navigate(request.path);
  };

  const onHintClosed = () => {
    requestAnimationFrame(() => {
      const target = returnFocus.current;
      if ((document.activeElement === document.body || document.activeElement === null) && target?.isConnected) target.focus({ preventScroll: true });
    });
  };

  return (
    <>
      {shown && (
        <GuideCard
          flags={flags}
          hidden={hintOpen}
          requested={guideRequested}
          progress={progress.map((item) => ({
            id: item.id,
            label: t(`guide.steps.${item.id}`),
            done: item.done,
            active: item.active,
            showMeLabel: t("guide.showMe"),
          }))}
          title={t("guide.title")}
          progressLabel={t("guide.progress", { done: progress.filter((item) => item.done).length, total: progress.length })}
          lang={effectiveLanguage(i18n.language)}
          onShowMe={(id) => showMe(id as GuideStep)}
          onRemember={(element) => (returnFocus.current = element)}
        />
      )}
      <HintLayer hint={hint} onOpenChange={setHintOpen} onClosed={onHintClosed} />
    </>
  );
}
