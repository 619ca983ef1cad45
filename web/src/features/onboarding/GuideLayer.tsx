import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router-dom";
import { uiSettingsStore } from "@/app/prefs/store";
import { tourStore, updateOnboardingFlags, type OnboardingFlags, type ShowMeHint } from "@/app/tour";
import { useToast } from "@/app/ui/Toast";
import { useClearOfOverlays, useDelayFlag, useEndWhenLeft, useLatchedReady, useTourAnchor } from "./coach";
import { FirstChequeGuide } from "./FirstChequeGuide";
import { guideHintFor, guideProgress, isGuidePage, type GuideStep } from "./guide";
import { watchPage } from "./pageWatch";
import { TourPopover } from "./TourPopover";
import { COACH_GIVE_UP_MS, TOUR_ANCHOR_WAIT_MS } from "./tourSteps";
import { useGuideFacts } from "./useGuideFacts";
import { useGuideFieldFocus } from "./useGuideFieldFocus";
import { effectiveLanguage } from "@/app/i18n/languages";

/** The first-cheque card in its corner and the show-me bubble of its current hint. */
export function GuideLayer({ flags }: { flags: OnboardingFlags }) {
  const { t, i18n } = useTranslation("onboarding");
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const { show: showToast } = useToast();
  const tourStep = tourStore((state) => state.tourStep);
  const hint = tourStore((state) => state.hint);
  const guideRequested = tourStore((state) => state.guideRequested);
  const lastTemplateId = uiSettingsStore((state) => state.lastTemplateId);
  const [finishingPath, setFinishingPath] = useState<string | null>(null);
  const [hintOpen, setHintOpen] = useState(false);
  const returnFocus = useRef<HTMLElement | null>(null);

  const guidePage = isGuidePage(pathname);
  const allowed = flags.welcomeSeen && tourStep === null && !flags.guideDismissed && guidePage;
  const wanted = allowed && (!flags.guideDone || guideRequested || finishingPath !== null);
  const facts = useGuideFacts(wanted || hint !== null);
  const shown = wanted && facts !== null;
  const progress = facts ? guideProgress(facts) : [];
  const allDone = progress.length > 0 && progress.every((item) => item.done);

  // Every step done: the path is remembered; moving on from it finishes the guide for good.
  useEffect(() => {
    if (!shown || flags.guideDone) return;
    if (allDone && finishingPath === null) setFinishingPath(pathname);
    if (!allDone && finishingPath !== null) setFinishingPath(null);
  }, [shown, flags.guideDone, allDone, finishingPath, pathname]);

  useEffect(() => {
    if (finishingPath === null || pathname === finishingPath) return;
    setFinishingPath(null);
    tourStore.getState().setGuideRequested(false);
    updateOnboardingFlags({ guideDone: true });
    showToast({ tone: "success", title: t("guide.finished") });
  }, [pathname, finishingPath, showToast, t]);

  useEffect(() => {
    if (!guidePage && guideRequested) tourStore.getState().setGuideRequested(false);
  }, [guidePage, guideRequested]);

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

interface GuideCardProps {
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

const overlaps = (a: DOMRect, b: DOMRect) =>
  Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

const REM = () => parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
const HEADER_GAP_PX = 8;

/** The card's holder: its corner, lifted above toasts, collapsed when it would cover the page's own controls. */
function GuideCard({ flags, hidden, requested, progress, title, progressLabel, lang, onShowMe, onRemember }: GuideCardProps) {
  const { t } = useTranslation("onboarding");
  const card = useRef<HTMLDivElement | null>(null);
  const [autoCollapsed, setAutoCollapsed] = useState(false);
  const [expandedByHand, setExpandedByHand] = useState(false);
  const [bottom, setBottom] = useState<number | null>(null);
  const collapsed = flags.guideCollapsed || (autoCollapsed && !expandedByHand);

  // A request from the help menu counts as expanding the card by hand.
  useEffect(() => {
    if (!requested) return;
    setExpandedByHand(true);
    setAutoCollapsed(false);
  }, [requested]);

  // Collapses by itself as soon as it covers an element the page keeps clear.
  useLayoutEffect(() => {
    if (expandedByHand || autoCollapsed) return;
    const check = () => {
      const box = card.current?.getBoundingClientRect();
      if (!box) return;
      for (const element of document.querySelectorAll("[data-guide-keep-clear]")) {
        if (overlaps(box, element.getBoundingClientRect())) {
          setAutoCollapsed(true);
          return;
        }
      }
    };
    check();
    const stop = watchPage(check);
    const resize = new ResizeObserver(check);
    if (card.current) resize.observe(card.current);
    window.addEventListener("resize", check);
    return () => {
      stop();
      resize.disconnect();
      window.removeEventListener("resize", check);
    };
  }, [expandedByHand, autoCollapsed]);

  // Above the toasts while they show, but never over the page's header block.
  useLayoutEffect(() => {
    let stack: Element | null = null;
    let header: Element | null = null;
    const resize = new ResizeObserver(() => place());
    const place = () => {
      const nextStack = document.querySelector("[data-toast-stack]");
      const nextHeader = document.querySelector("main h1")?.parentElement?.parentElement ?? null;
      for (const [old, next] of [
        [stack, nextStack],
        [header, nextHeader],
      ] as const) {
        if (old === next) continue;
        if (old) resize.unobserve(old);
        if (next) resize.observe(next);
      }
      stack = nextStack;
      header = nextHeader;
      const rem = REM();
      const stackHeight = stack && stack.querySelector("[data-toast]:not([data-leaving])") ? stack.getBoundingClientRect().height : 0;
      if (stackHeight <= 0) return setBottom(null);
      let lifted = 1.5 * rem + stackHeight;
      const cardHeight = card.current?.offsetHeight ?? 0;
      if (header) {
        const limit = window.innerHeight - cardHeight - header.getBoundingClientRect().bottom - HEADER_GAP_PX;
        lifted = Math.max(rem, Math.min(lifted, limit));
      } else {
        lifted = rem + stackHeight;
      }
      setBottom(lifted);
    };
    place();
    const stop = watchPage(place);
    if (card.current) resize.observe(card.current);
    window.addEventListener("resize", place);
    return () => {
      stop();
      resize.disconnect();
      window.removeEventListener("resize", place);
    };
  }, []);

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
      style={{ bottom: bottom ?? "1rem", visibility: hidden ? "hidden" : undefined }}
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

/** The bubble of the guide's current show-me hint (or its lead while the own anchor is missing). */
function HintLayer({ hint, onOpenChange, onClosed }: { hint: ShowMeHint | null; onOpenChange: (open: boolean) => void; onClosed: () => void }) {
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
