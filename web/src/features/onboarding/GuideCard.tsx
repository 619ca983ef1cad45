import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { updateOnboardingFlags, type OnboardingFlags } from "@/app/tour";
import { FirstChequeGuide } from "./FirstChequeGuide";
import { useBesideDockedPanels, useCoversKeptClear, useLiftAboveToasts } from "./guideCardPlacement";

export interface GuideCardProps {
  flags: OnboardingFlags;
  hidden: boolean;
  requested: boolean;
  progress: { id: string; label: string; done: boolean; active: boolean; showMeLabel: string }[];
  title: string;
  progressLabel: string;
  lang: string;
  onShowMe: (id: string) => void;
  onRemember: (element: HTMLElement) => void;
}

/** The card's holder: its corner, lifted above toasts, collapsed when it would cover the page's own controls. */
export function GuideCard({ flags, hidden, requested, progress, title, progressLabel, lang, onShowMe, onRemember }: GuideCardProps) {
  const { t } = useTranslation("onboarding");
  const card = useRef<HTMLDivElement | null>(null);
  const [autoCollapsed, setAutoCollapsed] = useState(false);
  const [expandedByHand, setExpandedByHand] = useState(false);
  const collapsed = flags.guideCollapsed || (autoCollapsed && !expandedByHand);

  // A request from the help menu counts as expanding the card by hand.
  useEffect(() => {
    if (!requested) return;
    setExpandedByHand(true);
    setAutoCollapsed(false);
  }, [requested]);

  // Collapses by itself as soon as it covers an element the page keeps clear.
  useCoversKeptClear(card, !expandedByHand && !autoCollapsed, () => setAutoCollapsed(true));
  const bottom = useLiftAboveToasts(card);
  const end = useBesideDockedPanels();

  const toggle = () => {
    if (collapsed) {
      if (flags.guideCollapsed) updateOnboardingFlags({ guideCollapsed: false });
      setAutoCollapsed(false);
      setExpandedByHand(true);
    } else {
      updateOnboardingFlags({ guideCollapsed: true });
    }
  };

  return (
    <div
      ref={card}
      data-first-cheque-guide=""
      data-collapsed={collapsed || undefined}
      className="fixed end-4 z-40 w-[21rem] max-w-[calc(100vw-2rem)] transition-[bottom] duration-base"
      style={{ bottom: bottom ?? "1rem", ...(end !== null && { insetInlineEnd: end }), visibility: hidden ? "hidden" : undefined }}
      onClickCapture={(event) => {
        const button = (event.target as Element).closest("button");
        if (button instanceof HTMLElement) onRemember(button);
      }}
    >
      <FirstChequeGuide
        title={title}
        progressLabel={progressLabel}
        steps={progress}
        onShowMe={onShowMe}
        onDismiss={() => updateOnboardingFlags({ guideDismissed: true })}
        collapsed={collapsed}
        onToggle={toggle}
        lang={lang}
        dismissLabel={t("guide.hide")}
        toggleLabel={collapsed ? t("guide.expand") : t("guide.collapse")}
      />
    </div>
  );
}
