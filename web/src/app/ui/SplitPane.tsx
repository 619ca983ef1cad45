import { AnimatePresence, motion } from "framer-motion";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { directionOf, focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";

export interface SplitPaneProps {
  start?: ReactNode;
  end?: ReactNode;
  children?: ReactNode;
  collapsible?: boolean;
  /** rem */
  startSize?: number;
  /** rem */
  endSize?: number;
  /** Given: controlled by the parent. */
  startCollapsed?: boolean;
  endCollapsed?: boolean;
  onStartCollapsedChange?: (collapsed: boolean) => void;
  onEndCollapsedChange?: (collapsed: boolean) => void;
  toggleStartLabel?: string;
  toggleEndLabel?: string;
  className?: string;
}

type Side = "start" | "end";

// In rem, so the slide keeps its size at every interface size.
const SLIDE_REM = 0.5;

function useCollapsed(controlled: boolean | undefined, onChange: ((collapsed: boolean) => void) | undefined) {
  const [own, setOwn] = useState(false);
  const collapsed = controlled ?? own;
  const set = (next: boolean) => {
    if (controlled === undefined) setOwn(next);
    onChange?.(next);
  };
  return [collapsed, set] as const;
}

interface PaneProps {
  side: Side;
  content: ReactNode;
  sizeRem: number;
  collapsible: boolean;
  collapsed: boolean;
  onToggle: () => void;
  toggleLabel: string | undefined;
}

function Pane({ side, content, sizeRem, collapsible, collapsed, onToggle, toggleLabel }: PaneProps) {
  const tokens = useMotionTokens();
  const paneId = useId();
  const shown = !collapsible || !collapsed;
  // The chevron points the way the pane will move: towards its own side while open.
  const towardsStart = side === "start" ? !collapsed : collapsed;
  const Chevron = towardsStart ? ChevronLeft : ChevronRight;
  const outward = (side === "start" ? -1 : 1) * (directionOf() === "rtl" ? -1 : 1) * SLIDE_REM;
  const strip = collapsible && (
    <div className={joinClasses("flex w-6 shrink-0 flex-col items-center bg-surface py-2", side === "start" ? "border-e border-border" : "border-s border-border")}>
      <button
        type="button"
        aria-expanded={!collapsed}
        aria-controls={shown ? paneId : undefined}
        aria-label={toggleLabel}
        title={toggleLabel}
        data-split-toggle={side}
        onClick={onToggle}
        className={joinClasses("inline-flex size-5 items-center justify-center rounded text-fg-muted hover:bg-surface-2 hover:text-fg", transitionClass, focusRingClass)}
      >
        <Chevron className="size-3.5 rtl:-scale-x-100" aria-hidden="true" />
      </button>
    </div>
  );
  const pane = (
    <AnimatePresence initial={false}>
      {shown && (
        <motion.aside
          key="pane"
          id={paneId}
          data-split-pane={side}
          className={joinClasses("flex min-h-0 shrink-0 flex-col overflow-auto bg-surface", side === "start" ? "border-e border-border" : "border-s border-border")}
          style={{ width: `${sizeRem}rem` }}
          initial={{ opacity: 0, x: `${outward}rem` }}
          animate={{ opacity: 1, x: "0rem" }}
          exit={{ opacity: 0, transition: { duration: 0 } }}
          transition={motionTransition("base", "standard", tokens)}
        >
          {content}
        </motion.aside>
      )}
    </AnimatePresence>
  );
  return side === "start" ? (
    <>
      {pane}
      {strip}
    </>
  ) : (
    <>
      {strip}
      {pane}
    </>
  );
}

/** Side panes around a scrolling middle; collapsible panes fold away to a strip with a chevron. */
export function SplitPane({
  start,
  end,
  children,
  collapsible = false,
  startSize = 16,
  endSize = 20,
  startCollapsed,
  endCollapsed,
  onStartCollapsedChange,
  onEndCollapsedChange,
  toggleStartLabel,
  toggleEndLabel,
  className,
}: SplitPaneProps) {
  const [startIsCollapsed, setStartCollapsed] = useCollapsed(startCollapsed, onStartCollapsedChange);
  const [endIsCollapsed, setEndCollapsed] = useCollapsed(endCollapsed, onEndCollapsedChange);
  const has = (node: ReactNode) => node !== undefined && node !== null && node !== false;
  return (
    <div className={joinClasses("flex h-full min-h-0 min-w-0", className)}>
      {has(start) && (
        <Pane
          side="start"
          content={start}
          sizeRem={startSize}
          collapsible={collapsible}
          collapsed={startIsCollapsed}
          onToggle={() => setStartCollapsed(!startIsCollapsed)}
          toggleLabel={toggleStartLabel}
        />
      )}
      <div className="min-h-0 min-w-0 flex-1 overflow-auto" data-split-middle="">
        {children}
      </div>
      {has(end) && (
        <Pane side="end" content={end} sizeRem={endSize} collapsible={collapsible} collapsed={endIsCollapsed} onToggle={() => setEndCollapsed(!endIsCollapsed)} toggleLabel={toggleEndLabel} />
      )}
    </div>
  );
}
