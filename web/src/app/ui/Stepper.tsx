import { Check } from "lucide-react";
import { Fragment } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../theme";

export interface StepperStep {
  id: string;
  label: string;
}

export interface StepperProps {
  steps: readonly StepperStep[];
  current: number;
  onStepClick?: (index: number) => void;
  /** Which steps `onStepClick` offers; the completed ones unless a screen has its own rule. */
  canClickStep?: (index: number) => boolean;
  ariaLabel?: string;
}

/**
 * Numbered steps joined by lines: done ones ticked, the current one filled, later ones outlined.
 * With `onStepClick` the completed steps are buttons, or those `canClickStep` names.
 */
export function Stepper({ steps, current, onStepClick, canClickStep = (index) => index < current, ariaLabel }: StepperProps) {
  return (
    <ol aria-label={ariaLabel} className="flex min-w-0 items-center gap-2">
      {steps.map((step, index) => {
        const done = index < current;
        const isCurrent = index === current;
        const marker = (
          <span
            aria-hidden="true"
            className={joinClasses(
              "inline-flex size-6 shrink-0 items-center justify-center rounded-full border text-xs font-semibold tabular-nums",
              done && "border-accent bg-accent/12 text-accent",
              isCurrent && "border-accent bg-accent text-accent-contrast",
              !done && !isCurrent && "border-border-strong text-fg-muted",
            )}
          >
            {done ? <Check className="size-3.5" strokeWidth={3} /> : index + 1}
          </span>
        );
        const label = (
          <span className={joinClasses("truncate text-sm", isCurrent ? "font-semibold text-fg" : "hidden text-fg-muted regular:inline")}>{step.label}</span>
        );
        return (
          <Fragment key={step.id}>
            {index > 0 && (
              <li aria-hidden="true" className="relative h-0.5 min-w-4 flex-1 overflow-hidden rounded-full bg-border">
                {done && <span className="absolute inset-0 bg-accent" />}
                {/* Keyed on the current step, so the line grows in again each time it moves. */}
                {isCurrent && <span key={`grow-${current}`} className="absolute inset-0 animate-ny-stroke bg-accent" />}
              </li>
            )}
            <li aria-current={isCurrent ? "step" : undefined} className="flex min-w-0 shrink-0 items-center" data-step={step.id}>
              {onStepClick && canClickStep(index) ? (
                <button
                  type="button"
                  onClick={() => onStepClick(index)}
                  aria-label={`${index + 1}. ${step.label}`}
                  className={joinClasses("inline-flex min-w-0 items-center gap-2 rounded-full pe-1 hover:text-fg", transitionClass, focusRingClass)}
                >
                  {marker}
                  {label}
                </button>
              ) : (
                <span className="inline-flex min-w-0 items-center gap-2">
                  {marker}
                  <span aria-hidden="true" className="contents">
                    {label}
                  </span>
                  <span className="sr-only">{`${index + 1}. ${step.label}`}</span>
                </span>
              )}
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}
