import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import type { TourPlacement } from "@/app/tour";
import { textDirection } from "@/app/i18n";
import { joinClasses, motionTransition, useMotionTokens } from "@/app/theme";
import { Button } from "@/app/ui/Button";
import { trapKeys, useFocusTrap } from "@/app/ui/focus";
import { leavingProps, Portal, useReducedMotionTokens } from "@/app/ui/overlay";
import { useLatest } from "@/app/ui/useLatest";
import { useKeepFocus, useSpotlightRect } from "./coach";
import { placeTourPopover, type PopoverPosition, type PopoverSide } from "./placeTourPopover";

export interface TourPopoverProps {
  open: boolean;
  anchor: Element | null;
  placement: TourPlacement;
  step: number;
  total: number;
  title: string;
  body: string;
  nextLabel: string;
  backLabel: string;
  skipLabel: string;
  onNext: () => void;
  onBack: () => void;
  onSkip: () => void;
  lang: string;
}

const SLIDE_PX = 6;
/** Where the bubble starts: 6 px closer to its anchor. */
const slideFrom: Readonly<Record<PopoverSide, { x: number; y: number }>> = {
  top: { x: 0, y: SLIDE_PX },
  bottom: { x: 0, y: -SLIDE_PX },
  left: { x: SLIDE_PX, y: 0 },
  right: { x: -SLIDE_PX, y: 0 },
};

/** A coach bubble over a dimmed page, pointing at one element (or centred without one). */
export function TourPopover(props: TourPopoverProps) {
  return (
    <Portal>
      <AnimatePresence>{props.open && <TourPopoverSurface key="coach" {...props} />}</AnimatePresence>
    </Portal>
  );
}

function TourPopoverSurface({ anchor, placement, step, total, title, body, nextLabel, backLabel, skipLabel, onNext, onBack, onSkip, lang }: TourPopoverProps) {
  const tokens = useMotionTokens();
  const reduced = useReducedMotionTokens();
  const bubble = useRef<HTMLDivElement | null>(null);
  const primary = useRef<HTMLButtonElement | null>(null);
  const titleId = useId();
  const bodyId = useId();
  const dir = textDirection(lang);
  const spotlight = useSpotlightRect(anchor);
  const [position, setPosition] = useState<PopoverPosition | null>(null);
  const [viewport, setViewport] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  const latestSkip = useLatest(onSkip);

  const present = useIsPresent();
  useFocusTrap(bubble, present);
  useKeepFocus(bubble, primary, present, step);

  useEffect(() => {
    anchor?.scrollIntoView({ block: "nearest", inline: "nearest", behavior: reduced ? "auto" : "smooth" });
  }, [anchor, reduced]);

  useEffect(() => {
    const onResize = () => setViewport({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  useLayoutEffect(() => {
    const element = bubble.current;
    if (!element) return;
    const size = { width: element.offsetWidth, height: element.offsetHeight };
    setPosition(placeTourPopover({ spotlight: anchor ? spotlight : null, bubble: size, viewport, placement, dir }));
  }, [anchor, spotlight, viewport, placement, dir, step, title, body]);

  const spotTransition = motionTransition("base", "emphasized", tokens);
  const from = position?.side ? slideFrom[position.side] : { x: 0, y: 0 };

  return (
    <div
      className="fixed inset-0 z-60"
      data-coach-layer=""
      onKeyDown={(event) => trapKeys(event, bubble.current, () => latestSkip.current())}
      {...leavingProps(!present)}
    >
      {anchor && spotlight ? (
        <motion.div
          key="spotlight"
          aria-hidden="true"
          data-coach-spotlight=""
          className="pointer-events-none absolute rounded-md ring-2 ring-accent shadow-[0_0_0_200vmax_rgb(var(--pw-scrim)/0.45)]"
          initial={false}
          animate={{ opacity: 1, left: spotlight.left, top: spotlight.top, width: spotlight.width, height: spotlight.height, transition: spotTransition }}
        />
      ) : (
        <motion.div key="dim" aria-hidden="true" data-coach-dim="" className="pointer-events-none absolute inset-0 bg-scrim/45" initial={{ opacity: 0 }} animate={{ opacity: 1, transition: spotTransition }} />
      )}
      <motion.div
        ref={bubble}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        lang={lang}
        dir={dir}
        tabIndex={-1}
        data-coach-bubble=""
        data-side={position?.side ?? "none"}
        className="absolute w-[18.5rem] max-w-[calc(100vw-1rem)] rounded-lg border border-border bg-raised p-4 text-fg shadow-lg outline-none"
        style={{ left: position?.left ?? 0, top: position?.top ?? 0, visibility: position ? "visible" : "hidden" }}
        initial={{ opacity: 0, ...from }}
        animate={position ? { opacity: 1, x: 0, y: 0, transition: motionTransition("base", "emphasized", tokens) } : { opacity: 0, ...from }}
      >
        {position?.side && position.arrow !== null && <Arrow side={position.side} offset={position.arrow} />}
        <div className="flex items-center gap-2">
          <div className="flex items-center gap-1" aria-hidden="true">
            {Array.from({ length: total }, (_, index) => (
              <span
                key={index}
                className={joinClasses(
                  "h-1.5 rounded-full",
                  index + 1 === step ? "w-4 bg-accent" : "w-1.5",
                  index + 1 < step && "bg-accent/50",
                  index + 1 > step && "bg-border-strong",
                )}
              />
            ))}
          </div>
          <span dir="ltr" className="ms-auto font-mono text-xs text-fg-muted" data-coach-counter="">
            {step} / {total}
          </span>
        </div>
        <h2 id={titleId} className="mt-2 text-base font-semibold">
          {title}
        </h2>
        <p id={bodyId} className="mt-1 text-sm text-fg-muted">
          {body}
        </p>
        <p className="sr-only" aria-live="polite">
          {`${step} / ${total}. ${title}`}
        </p>
        <div className="mt-4 flex items-center gap-2">
          <Button variant="ghost" onClick={onSkip}>
            {skipLabel}
          </Button>
          <span className="flex-1" />
          {step >= 2 && (
            <Button variant="secondary" onClick={onBack}>
              {backLabel}
            </Button>
          )}
          <div data-coach-next="">
            <Button ref={primary} variant="primary" data-autofocus="" onClick={onNext}>
              {nextLabel}
            </Button>
          </div>
        </div>
      </motion.div>
    </div>
  );
}

/** A 10 px square turned 45°, half outside the edge that faces the anchor. */
function Arrow({ side, offset }: { side: PopoverSide; offset: number }) {
  const along = side === "top" || side === "bottom" ? { left: offset - 5 } : { top: offset - 5 };
  // Turned 45°, the square's top border faces up-right, its right border down-right, and so on:
  // only the two borders outside the bubble are drawn.
  const edge: Record<PopoverSide, CSSProperties> = {
    top: { bottom: -5, borderTopWidth: 0, borderLeftWidth: 0 },
    bottom: { top: -5, borderRightWidth: 0, borderBottomWidth: 0 },
    left: { right: -5, borderBottomWidth: 0, borderLeftWidth: 0 },
    right: { left: -5, borderTopWidth: 0, borderRightWidth: 0 },
  };
  return <span aria-hidden="true" data-coach-arrow={side} className="absolute size-2.5 rotate-45 border border-border bg-raised" style={{ ...along, ...edge[side] }} />;
}
