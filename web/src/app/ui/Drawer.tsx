import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { useId, useMemo, useRef, type ReactNode } from "react";
import { directionOf, joinClasses, motionTransition, useMotionTokens, usePresenceKey } from "../theme";
import { backdropClose, trapKeys, useFocusTrap } from "./focus";
import { leavingProps, Portal } from "./overlay";
import { OverlayFooter, OverlayHeader, OverlayScrim } from "./overlayParts";
import { useLatest } from "./useLatest";

export type DrawerWidth = "sm" | "md" | "lg";

export interface DrawerProps {
  open: boolean;
  title: ReactNode;
  children?: ReactNode;
  onClose: () => void;
  footer?: ReactNode;
  side?: "start" | "end";
  width?: DrawerWidth;
  closeLabel?: string;
}

const widths: Readonly<Record<DrawerWidth, string>> = {
  sm: "w-[20rem]",
  md: "w-[26.25rem]",
  lg: "w-[35rem]",
};

/** A full-height sheet sliding in from a side of the window; always closable. */
export function Drawer(props: DrawerProps) {
  const key = usePresenceKey(props.open);
  return (
    <Portal>
      <AnimatePresence>{props.open && <DrawerSurface key={key} {...props} />}</AnimatePresence>
    </Portal>
  );
}

function DrawerSurface({ title, children, onClose, footer, side = "end", width = "md", closeLabel }: DrawerProps) {
  const tokens = useMotionTokens();
  const present = useIsPresent();
  const sheet = useRef<HTMLDivElement | null>(null);
  const titleId = useId();
  const latestClose = useLatest(onClose);
  useFocusTrap(sheet, present);
  const backdrop = useMemo(() => backdropClose(() => latestClose.current()), [latestClose]);
  // The sheet enters from its own window edge: the end edge is the left one in right-to-left.
  const fromRight = (side === "end") === (directionOf() === "ltr");
  const offscreen = fromRight ? "100%" : "-100%";

  return (
    <div
      data-overlay-backdrop=""
      className="fixed inset-0 z-50"
      onKeyDown={(event) => trapKeys(event, sheet.current, () => latestClose.current())}
      {...backdrop}
      {...leavingProps(!present)}
    >
      <OverlayScrim exitSpeed="base" />
      <motion.div
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={joinClasses(
          "absolute inset-y-0 flex max-w-full flex-col bg-surface text-fg shadow-lg outline-none",
          side === "end" ? "end-0 border-s border-border" : "start-0 border-e border-border",
          widths[width],
        )}
        initial={{ x: offscreen }}
        animate={{ x: 0, transition: motionTransition("base", "emphasized", tokens) }}
        exit={{ x: offscreen, transition: motionTransition("base", "standard", tokens) }}
      >
        <OverlayHeader titleId={titleId} title={title} onClose={() => latestClose.current()} closeLabel={closeLabel} />
        <div className="min-h-0 flex-1 overflow-auto px-4 py-3 text-sm">{children}</div>
        <OverlayFooter>{footer}</OverlayFooter>
      </motion.div>
    </div>
  );
}
