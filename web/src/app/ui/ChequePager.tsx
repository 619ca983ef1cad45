import { AnimatePresence, motion } from "framer-motion";
import { ChevronLeft, ChevronRight, LayoutGrid, TriangleAlert } from "lucide-react";
import { useRef, type KeyboardEvent, type ReactNode } from "react";
import { directionOf, focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";
import { IconButton } from "./Button";
import { clampIndex, nextWarningIndex, pagerKeyMove } from "./pager";

export interface ChequePagerProps {
  index: number;
  count: number;
  onIndexChange: (index: number) => void;
  /** Names the pager and is shown between the arrows, e.g. "Cheque 3 of 20". */
  positionLabel: string;
  prevLabel: string;
  nextLabel: string;
  warningIndices?: readonly number[];
  nextWarningLabel?: string;
  onShowAll?: () => void;
  showAllLabel?: string;
  toolbar?: ReactNode;
  warnings?: ReactNode;
  children?: ReactNode;
}

const SLIDE_PX = 24;

/** One cheque at a time, with arrows, the position, a jump to the next warning and the cheque sliding in. */
export function ChequePager({
  index,
  count,
  onIndexChange,
  positionLabel,
  prevLabel,
  nextLabel,
  warningIndices = [],
  nextWarningLabel,
  onShowAll,
  showAllLabel,
  toolbar,
  warnings,
  children,
}: ChequePagerProps) {
  const tokens = useMotionTokens();
  const group = useRef<HTMLDivElement | null>(null);
  const shown = clampIndex(index, count);
  // The direction of travel: +1 forward, −1 back, kept from the last change of index.
  const travel = useRef({ index: shown, sign: 1 });
  if (travel.current.index !== shown) travel.current = { sign: shown > travel.current.index ? 1 : -1, index: shown };
  const go = (to: number) => {
    const next = clampIndex(to, count);
    if (next !== shown) onIndexChange(next);
  };
  const warned = new Set(warningIndices);
  const nextWarning = nextWarningIndex(shown, warningIndices, count);
  const rtl = directionOf(group.current) === "rtl";
  // Screen direction of "forward": right in left-to-right pages, left in right-to-left ones.
  const slide = (sign: number) => sign * SLIDE_PX * (rtl ? -1 : 1);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    const move = pagerKeyMove(event.key, directionOf(event.currentTarget) === "rtl");
    if (move === null) return;
    event.preventDefault();
    go(move === "first" ? 0 : move === "last" ? count - 1 : shown + move);
  };

  return (
    <div
      ref={group}
      role="group"
      tabIndex={0}
      aria-label={positionLabel}
      onKeyDown={onKeyDown}
      data-cheque-pager=""
      className={joinClasses("flex min-w-0 flex-col gap-2 rounded-lg", focusRingClass)}
    >
      <div className="flex min-w-0 flex-wrap items-center gap-2">
        <div className="flex items-center gap-1">
          <IconButton icon={<ChevronLeft className="size-4 rtl:-scale-x-100" />} label={prevLabel} disabled={shown <= 0} onClick={() => go(shown - 1)} data-pager="prev" />
          <span aria-live="polite" dir="auto" className="min-w-20 text-center text-sm font-medium text-fg tabular-nums" data-pager="position">
            {positionLabel}
          </span>
          <IconButton icon={<ChevronRight className="size-4 rtl:-scale-x-100" />} label={nextLabel} disabled={shown >= count - 1} onClick={() => go(shown + 1)} data-pager="next" />
        </div>
        {nextWarning !== null && nextWarningLabel && (
          <button
            type="button"
            onClick={() => go(nextWarning)}
            aria-label={nextWarningLabel}
            title={nextWarningLabel}
            data-pager="next-warning"
            className={joinClasses("inline-flex h-7 items-center gap-1.5 rounded border border-warning/40 bg-warning/10 px-2 text-xs font-semibold text-warning hover:bg-warning/15", transitionClass, focusRingClass)}
          >
            <TriangleAlert className="size-3.5" aria-hidden="true" />
            <span className="tabular-nums">{new Set(warningIndices.filter((at) => at >= 0 && at < count)).size}</span>
          </button>
        )}
        {onShowAll && (
          <button
            type="button"
            onClick={onShowAll}
            aria-label={showAllLabel}
            data-pager="show-all"
            className={joinClasses("inline-flex h-7 items-center gap-1.5 rounded px-2 text-sm text-fg-muted hover:bg-surface-2 hover:text-fg", transitionClass, focusRingClass)}
          >
            <LayoutGrid className="size-4" aria-hidden="true" />
            <span className="hidden regular:inline">{showAllLabel}</span>
          </button>
        )}
        {toolbar !== undefined && toolbar !== null && <div className="ms-auto flex min-w-0 items-center gap-1">{toolbar}</div>}
      </div>
      <div
        className={joinClasses("relative overflow-hidden rounded-lg border bg-canvas", warned.has(shown) ? "border-warning/60" : "border-border")}
        data-pager-warning={warned.has(shown) || undefined}
      >
        <AnimatePresence initial={false} mode="popLayout" custom={travel.current.sign}>
          <motion.div
            key={shown}
            custom={travel.current.sign}
            variants={{
              enter: (sign: number) => ({ x: slide(sign), opacity: 0 }),
              centre: { x: 0, opacity: 1 },
              leave: (sign: number) => ({ x: -slide(sign), opacity: 0 }),
            }}
            initial="enter"
            animate="centre"
            exit="leave"
            transition={motionTransition("base", "standard", tokens)}
            className="flex w-full items-center justify-center p-4"
            data-pager-page={shown}
          >
            {children}
          </motion.div>
        </AnimatePresence>
      </div>
      {warnings}
    </div>
  );
}
