import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { useId, useMemo, useRef, type ReactNode } from "react";
import { joinClasses, motionTransition, useMotionTokens, usePresenceKey } from "../theme";
import { backdropClose, trapKeys, useFocusTrap } from "./focus";
import { leavingProps, Portal } from "./overlay";
import { OverlayFooter, OverlayHeader, OverlayScrim } from "./overlayParts";
import { useLatest } from "./useLatest";

export type ModalSize = "sm" | "md" | "lg" | "xl";

export interface ModalProps {
  open: boolean;
  title: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  onClose: () => void;
  size?: ModalSize;
  /** The close button's name; the common "Close" when not given. */
  closeLabel?: string;
  /** False: no close button, and Escape and backdrop clicks do nothing. */
  dismissible?: boolean;
}

const widths: Readonly<Record<ModalSize, string>> = {
  sm: "max-w-[25rem]",
  md: "max-w-[35rem]",
  lg: "max-w-[47.5rem]",
  xl: "max-w-[62.5rem]",
};

/** A dialog over the page: focus kept inside, Escape and the backdrop close it when dismissible. */
export function Modal(props: ModalProps) {
  const key = usePresenceKey(props.open);
  return (
    <Portal>
      <AnimatePresence>{props.open && <ModalSurface key={key} {...props} />}</AnimatePresence>
    </Portal>
  );
}

function ModalSurface({ title, children, footer, onClose, size = "md", closeLabel, dismissible = true }: ModalProps) {
  const tokens = useMotionTokens();
  const present = useIsPresent();
  const dialog = useRef<HTMLDivElement | null>(null);
  const titleId = useId();
  const latestClose = useLatest(onClose);
  useFocusTrap(dialog, present);
  const close = dismissible ? () => latestClose.current() : null;
  const backdrop = useMemo(() => backdropClose(() => latestClose.current()), [latestClose]);

  return (
    <div
      data-overlay-backdrop=""
      className="fixed inset-0 z-50 flex items-center justify-center p-4"
      onKeyDown={(event) => trapKeys(event, dialog.current, close)}
      {...(dismissible ? backdrop : { onMouseDown: backdrop.onMouseDown })}
      {...leavingProps(!present)}
    >
      <OverlayScrim exitSpeed="fast" />
      <motion.div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={joinClasses(
          "relative flex max-h-full w-full flex-col overflow-hidden rounded-lg border border-border bg-surface text-fg shadow-lg outline-none",
          widths[size],
        )}
        initial={{ opacity: 0, scale: 0.98, y: 8 }}
        animate={{ opacity: 1, scale: 1, y: 0, transition: motionTransition("slow", "emphasized", tokens) }}
        exit={{ opacity: 0, scale: 0.98, transition: motionTransition("fast", "standard", tokens) }}
      >
        <OverlayHeader titleId={titleId} title={title} onClose={dismissible ? () => latestClose.current() : undefined} closeLabel={closeLabel} />
        <div className="max-h-[80vh] min-h-0 overflow-auto px-4 py-3 text-sm">{children}</div>
        <OverlayFooter>{footer}</OverlayFooter>
      </motion.div>
    </div>
  );
}
