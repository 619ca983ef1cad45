import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { X } from "lucide-react";
import { useId, useMemo, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { joinClasses, motionTransition, useMotionTokens, usePresenceKey } from "../theme";
import { IconButton } from "./Button";
import { backdropClose, trapKeys, useFocusTrap } from "./focus";
import { leavingProps, Portal } from "./overlay";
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
  const { t } = useTranslation();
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
      <motion.div
        aria-hidden="true"
        className="pointer-events-none absolute inset-0 bg-scrim/40"
        initial={{ opacity: 0 }}
        animate={{ opacity: 1, transition: motionTransition("base", "standard", tokens) }}
        exit={{ opacity: 0, transition: motionTransition("fast", "standard", tokens) }}
      />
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
        <header data-overlay-header="" className="flex min-h-11 shrink-0 items-center gap-2 border-b border-border ps-4 pe-2">
          <h2 id={titleId} className="min-w-0 flex-1 truncate text-base font-semibold">
            {title}
          </h2>
          {dismissible && <IconButton icon={X} label={closeLabel ?? t("actions.close")} onClick={() => latestClose.current()} />}
        </header>
        <div className="max-h-[80vh] min-h-0 overflow-auto px-4 py-3 text-sm">{children}</div>
        {footer !== undefined && footer !== null && (
          <footer className="flex shrink-0 flex-wrap items-center justify-end gap-2 border-t border-border bg-surface-2/60 px-4 py-2.5">{footer}</footer>
        )}
      </motion.div>
    </div>
  );
}
