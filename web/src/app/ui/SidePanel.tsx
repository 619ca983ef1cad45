import { AnimatePresence, motion } from "framer-motion";
import { useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { directionOf, joinClasses, motionTransition, useMotionTokens } from "../theme";
import { Drawer, type DrawerWidth } from "./Drawer";
import { useOpenState } from "./overlay";
import { OverlayHeader } from "./overlayParts";

export interface SidePanelProps {
  /**
   * "docked" beside the content; "drawer" a modal sheet over the window; "overlay" a sheet over
   * the content it sits in (which must be positioned) that leaves the focus where it is.
   */
  mode: "docked" | "drawer" | "overlay";
  title: ReactNode;
  children?: ReactNode;
  side?: "start" | "end";
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  actions?: ReactNode;
  closeLabel?: string;
  /** Width in rem (default 20). */
  width?: number;
  /** "overlay" only: takes the focus when it opens (opened on purpose, not along with something else). */
  focusOnOpen?: boolean;
}

/** The drawer width class that holds a panel of `rem` width. */
export function drawerWidthFor(rem: number): DrawerWidth {
  if (rem <= 22) return "sm";
  if (rem <= 30) return "md";
  return "lg";
}

/** A side column that is docked beside the content on wide windows and a drawer on narrow ones. */
export function SidePanel({ mode, title, children, side = "end", open, onOpenChange, actions, closeLabel, width = 20, focusOnOpen = false }: SidePanelProps) {
  const [isOpen, setOpen] = useOpenState(open, onOpenChange);
  if (mode === "overlay") {
    return (
      <OverlayPanel title={title} side={side} open={isOpen} onClose={() => setOpen(false)} closeLabel={closeLabel} width={width} focusOnOpen={focusOnOpen}>
        {actions !== undefined && actions !== null && <div className="mb-3 flex flex-wrap items-center justify-end gap-1">{actions}</div>}
        {children}
      </OverlayPanel>
    );
  }
  if (mode === "drawer") {
    return (
      <Drawer open={isOpen} onClose={() => setOpen(false)} title={title} side={side} width={drawerWidthFor(width)} closeLabel={closeLabel}>
        {actions !== undefined && actions !== null && <div className="mb-3 flex flex-wrap items-center justify-end gap-1">{actions}</div>}
        {children}
      </Drawer>
    );
  }
  return (
    <aside
      aria-label={typeof title === "string" ? title : undefined}
      data-side-panel="docked"
      className={joinSide(side)}
      style={{ width: `${width}rem` }}
    >
      <header className="flex min-h-10 shrink-0 items-center gap-2 border-b border-border px-3">
        <h2 className="min-w-0 flex-1 truncate text-sm font-semibold">{title}</h2>
        {actions !== undefined && actions !== null && <div className="flex shrink-0 items-center gap-1">{actions}</div>}
      </header>
      <div className="min-h-0 flex-1 overflow-auto">{children}</div>
    </aside>
  );
}

function joinSide(side: "start" | "end"): string {
  return `flex h-full min-h-0 shrink-0 flex-col bg-surface ${side === "end" ? "border-s" : "border-e"} border-border`;
}

interface OverlayPanelProps {
  title: ReactNode;
  side: "start" | "end";
  open: boolean;
  onClose: () => void;
  closeLabel?: string;
  width: number;
  focusOnOpen: boolean;
  children: ReactNode;
}

/**
 * A panel over the end (or start) of its content, sliding in from that edge. It is not modal: what
 * had the focus keeps it, and the content beside the panel stays in use. Escape inside it closes it.
 */
function OverlayPanel({ title, side, open, onClose, closeLabel, width, focusOnOpen, children }: OverlayPanelProps) {
  const tokens = useMotionTokens();
  const titleId = useId();
  const panel = useRef<HTMLElement | null>(null);
  // What had the focus before the panel took it, given back when the panel closes with the focus in it.
  const opener = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    if (!open || !focusOnOpen) return;
    opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus({ preventScroll: true });
  }, [open, focusOnOpen]);
  const close = () => {
    const inside = panel.current?.contains(document.activeElement) ?? false;
    onClose();
    if (inside) opener.current?.focus({ preventScroll: true });
  };
  // It enters from its own edge: the end edge is the left one in right-to-left.
  const offscreen = (side === "end") === (directionOf() === "ltr") ? "100%" : "-100%";
  return (
    <AnimatePresence>
      {open && (
        <motion.aside
          key="panel"
          ref={panel}
          tabIndex={-1}
          aria-labelledby={titleId}
          data-side-panel="overlay"
          className={joinClasses(
            "absolute inset-y-0 z-30 flex max-w-full flex-col bg-surface text-fg shadow-lg outline-none",
            side === "end" ? "end-0 border-s border-border" : "start-0 border-e border-border",
          )}
          style={{ width: `${width}rem` }}
          initial={{ x: offscreen }}
          animate={{ x: 0, transition: motionTransition("base", "emphasized", tokens) }}
          exit={{ x: offscreen, transition: motionTransition("base", "standard", tokens) }}
          onKeyDown={(event) => {
            if (event.key !== "Escape" || event.defaultPrevented) return;
            event.stopPropagation();
            close();
          }}
        >
          <OverlayHeader titleId={titleId} title={title} onClose={close} closeLabel={closeLabel} />
          <div className="min-h-0 flex-1 overflow-auto p-3">{children}</div>
        </motion.aside>
      )}
    </AnimatePresence>
  );
}
