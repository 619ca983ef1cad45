// The pieces a modal dialog and a drawer draw alike, so the two keep one look and one set of labels.
import { motion } from "framer-motion";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { motionTransition, useMotionTokens, type MotionDuration } from "../theme";
import { IconButton } from "./Button";

/** The dimmed layer behind an overlay; it fades out at the overlay's own leaving speed. */
export function OverlayScrim({ exitSpeed }: { exitSpeed: MotionDuration }) {
  const tokens = useMotionTokens();
  return (
    <motion.div
      aria-hidden="true"
      className="pointer-events-none absolute inset-0 bg-scrim/40"
      initial={{ opacity: 0 }}
      animate={{ opacity: 1, transition: motionTransition("base", "standard", tokens) }}
      exit={{ opacity: 0, transition: motionTransition(exitSpeed, "standard", tokens) }}
    />
  );
}

/** The title row; without `onClose` it has no close button. */
export function OverlayHeader({ titleId, title, onClose, closeLabel }: { titleId: string; title: ReactNode; onClose?: () => void; closeLabel?: string }) {
  const { t } = useTranslation();
  return (
    <header data-overlay-header="" className="flex min-h-11 shrink-0 items-center gap-2 border-b border-border ps-4 pe-2">
      <h2 id={titleId} className="min-w-0 flex-1 truncate text-base font-semibold">
        {title}
      </h2>
      {onClose && <IconButton icon={X} label={closeLabel ?? t("actions.close")} onClick={onClose} />}
    </header>
  );
}

/** The row of actions under an overlay's body, drawn only when there is something in it. */
export function OverlayFooter({ children }: { children?: ReactNode }) {
  if (children === undefined || children === null) return null;
  return <footer className="flex shrink-0 flex-wrap items-center justify-end gap-2 border-t border-border bg-surface-2/60 px-4 py-2.5">{children}</footer>;
}
