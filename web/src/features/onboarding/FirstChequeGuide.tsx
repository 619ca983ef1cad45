import { AnimatePresence, motion } from "framer-motion";
import { Check, ChevronDown, ListChecks, X } from "lucide-react";
import { useId } from "react";
import { textDirection } from "@/app/i18n";
import { joinClasses, motionTransition, useMotionTokens } from "@/app/theme";
import { Button, IconButton } from "@/app/ui/Button";

export interface FirstChequeGuideStep {
  id: string;
  label: string;
  done: boolean;
  active: boolean;
  showMeLabel: string;
}

export interface FirstChequeGuideProps {
  title: string;
  progressLabel: string;
  steps: readonly FirstChequeGuideStep[];
  onShowMe: (id: string) => void;
  onDismiss: () => void;
  collapsed: boolean;
  onToggle: () => void;
  lang: string;
  dismissLabel?: string;
  toggleLabel?: string;
}

/** The card's own words for its two small buttons, used when the holder gives none. */
const builtIn = {
  en: { dismiss: "Hide this guide", expand: "Show the steps", collapse: "Hide the steps" },
  ar: { dismiss: "إخفاء هذا الدليل", expand: "إظهار الخطوات", collapse: "إخفاء الخطوات" },
} as const;

/** The checklist of steps to a first printed cheque, ticked from what is already done. */
export function FirstChequeGuide({ title, progressLabel, steps, onShowMe, onDismiss, collapsed, onToggle, lang, dismissLabel, toggleLabel }: FirstChequeGuideProps) {
  const tokens = useMotionTokens();
  const titleId = useId();
  const listId = useId();
  const texts = lang === "ar" ? builtIn.ar : builtIn.en;
  const doneCount = steps.filter((step) => step.done).length;
  const percent = steps.length === 0 ? 0 : Math.round((doneCount / steps.length) * 100);

  return (
    <section
      aria-labelledby={titleId}
      lang={lang}
      dir={textDirection(lang)}
      className="overflow-hidden rounded-lg border border-border bg-raised text-fg shadow-lg"
    >
      <div className="flex items-center gap-2 ps-3 pe-1.5 pt-2">
        <ListChecks size={16} aria-hidden="true" className="size-4 shrink-0 text-accent" />
        <button
          type="button"
          className="flex min-w-0 flex-1 items-center gap-2 rounded py-1 text-start outline-none focus-visible:ring-2 focus-visible:ring-focus"
          aria-expanded={!collapsed}
          aria-controls={listId}
          title={toggleLabel ?? (collapsed ? texts.expand : texts.collapse)}
          onClick={onToggle}
          data-guide-toggle=""
        >
          <span id={titleId} className="truncate text-sm font-semibold">
            {title}
          </span>
          <span className="shrink-0 text-xs text-fg-muted" data-guide-progress="">
            {progressLabel}
          </span>
          <ChevronDown
            size={14}
            aria-hidden="true"
            className={joinClasses("ms-auto size-3.5 shrink-0 text-fg-muted transition-transform duration-base", !collapsed && "rotate-180")}
          />
        </button>
        <IconButton icon={X} label={dismissLabel ?? texts.dismiss} onClick={onDismiss} data-guide-dismiss="" />
      </div>
      <div className="px-3 pt-1.5 pb-2.5">
        <div
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={steps.length}
          aria-valuenow={doneCount}
          aria-valuetext={progressLabel}
          aria-labelledby={titleId}
          className="h-1 overflow-hidden rounded-full bg-surface-2"
        >
          <motion.div className="h-full rounded-full bg-success" initial={false} animate={{ width: `${percent}%`, transition: motionTransition("slow", "standard", tokens) }} />
        </div>
      </div>
      <AnimatePresence initial={false}>
        {!collapsed && (
          <motion.ol
            id={listId}
            key="steps"
            className="overflow-hidden border-t border-border"
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: "auto", opacity: 1, transition: motionTransition("base", "emphasized", tokens) }}
            exit={{ height: 0, opacity: 0, transition: motionTransition("fast", "standard", tokens) }}
          >
            {steps.map((step, index) => (
              <li
                key={step.id}
                aria-current={step.active ? "step" : undefined}
                data-guide-step={step.id}
                data-done={step.done || undefined}
                className={joinClasses("flex min-h-9 items-center gap-2.5 px-3 py-1", step.active && "bg-accent/5")}
              >
                <StepMarker number={index + 1} done={step.done} active={step.active} />
                <span className={joinClasses("min-w-0 flex-1 text-sm", step.done && "text-fg-muted", step.active && "font-semibold")}>
                  {step.label}
                  {step.done && <span className="sr-only"> ✓</span>}
                </span>
                {!step.done && (
                  <Button size="sm" variant={step.active ? "primary" : "secondary"} ariaLabel={`${step.showMeLabel}: ${step.label}`} onClick={() => onShowMe(step.id)} data-show-me={step.id}>
                    {step.showMeLabel}
                  </Button>
                )}
              </li>
            ))}
          </motion.ol>
        )}
      </AnimatePresence>
    </section>
  );
}

function StepMarker({ number, done, active }: { number: number; done: boolean; active: boolean }) {
  const tokens = useMotionTokens();
  if (done) {
    return (
      <motion.span
        aria-hidden="true"
        className="flex size-5 shrink-0 items-center justify-center rounded-full bg-success text-white"
        initial={{ scale: 0.4 }}
        animate={{ scale: 1, transition: motionTransition("base", "emphasized", tokens) }}
      >
        <Check size={12} strokeWidth={3} className="size-3" />
      </motion.span>
    );
  }
  return (
    <span
      aria-hidden="true"
      dir="ltr"
      className={joinClasses(
        "flex size-5 shrink-0 items-center justify-center rounded-full font-mono text-[0.6875rem]",
        active ? "bg-accent text-accent-contrast ring-2 ring-accent/30 ring-offset-1 ring-offset-raised" : "bg-surface-2 text-fg-muted",
      )}
    >
      {number}
    </span>
  );
}
