import { AnimatePresence, motion, useIsPresent } from "framer-motion";
import { useId, useRef } from "react";
import { BrandMark } from "@/app/shell/BrandMark";
import { APP_NAME } from "@/app/start/constants";
import { textDirection } from "@/app/i18n";
import { motionTransition, useMotionTokens } from "@/app/theme";
import { Button } from "@/app/ui/Button";
import { trapKeys, useFocusTrap } from "@/app/ui/focus";
import { leavingProps, Portal, useReducedMotionTokens } from "@/app/ui/overlay";

export interface WelcomeDialogProps {
  open: boolean;
  title: string;
  body: string;
  primaryLabel: string;
  onPrimary: () => void;
  secondaryLabel: string;
  onSecondary: () => void;
  lang: string;
  appName?: string;
}

/** The greeting a new user sees once, offering the tour. Escape counts as the secondary choice. */
export function WelcomeDialog(props: WelcomeDialogProps) {
  return (
    <Portal>
      <AnimatePresence>{props.open && <WelcomeSurface key="welcome" {...props} />}</AnimatePresence>
    </Portal>
  );
}

function WelcomeSurface({ title, body, primaryLabel, onPrimary, secondaryLabel, onSecondary, lang, appName = APP_NAME }: WelcomeDialogProps) {
  const tokens = useMotionTokens();
  const reduced = useReducedMotionTokens();
  const dialog = useRef<HTMLDivElement | null>(null);
  const titleId = useId();
  const bodyId = useId();
  const present = useIsPresent();
  useFocusTrap(dialog, present);

  return (
    <div
      data-overlay-backdrop=""
      className="fixed inset-0 z-50 flex items-center justify-center p-4"
      onKeyDown={(event) => trapKeys(event, dialog.current, onSecondary)}
      {...leavingProps(!present)}
    >
      <motion.div
        aria-hidden="true"
        className="pointer-events-none absolute inset-0 bg-scrim/45"
        initial={{ opacity: 0 }}
        animate={{ opacity: 1, transition: motionTransition("base", "standard", tokens) }}
        exit={{ opacity: 0, transition: motionTransition("fast", "standard", tokens) }}
      />
      <motion.div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        lang={lang}
        dir={textDirection(lang)}
        tabIndex={-1}
        data-welcome=""
        className="relative w-[24rem] max-w-[92vw] overflow-hidden rounded-xl border border-border bg-surface text-center text-fg shadow-lg outline-none"
        initial={{ opacity: 0, scale: 0.98, y: 10 }}
        animate={{ opacity: 1, scale: 1, y: 0, transition: motionTransition("slow", "emphasized", tokens) }}
        exit={{ opacity: 0, scale: 0.98, transition: motionTransition("fast", "standard", tokens) }}
      >
        <div className="relative flex h-28 items-center justify-center bg-accent/6">
          <span aria-hidden="true" className="absolute inset-x-10 top-7 h-px bg-accent/40" />
          <span aria-hidden="true" className="absolute inset-x-16 bottom-7 h-px bg-accent/25" />
          <motion.div
            dir="ltr"
            initial={{ y: 6, opacity: 0 }}
            animate={{ y: 0, opacity: 1, transition: { ...motionTransition("slow", "emphasized", tokens), delay: reduced ? 0 : 0.08 } }}
          >
            <BrandMark name={appName} size="xl" />
          </motion.div>
        </div>
        <div className="flex flex-col items-center gap-2 px-6 pt-5 pb-6">
          <h2 id={titleId} className="text-lg font-semibold">
            {title}
          </h2>
          <p id={bodyId} className="max-w-[19rem] text-sm text-fg-muted">
            {body}
          </p>
          <div className="mt-4 flex w-full flex-col gap-1.5">
            <Button variant="primary" size="lg" block data-autofocus="" onClick={onPrimary}>
              {primaryLabel}
            </Button>
            <Button variant="ghost" block onClick={onSecondary}>
              {secondaryLabel}
            </Button>
          </div>
        </div>
      </motion.div>
    </div>
  );
}
