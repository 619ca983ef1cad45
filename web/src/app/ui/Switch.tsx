import { forwardRef, useId, type ReactNode } from "react";
import { disabledClass, focusRingClass, joinClasses, transitionClass } from "../theme";

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: ReactNode;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
}

/** An on/off switch; its knob sits at the end side when on. */
export const Switch = forwardRef<HTMLButtonElement, SwitchProps>(function Switch({ checked, onChange, label, id, name, disabled, ariaLabel, autoFocus }, ref) {
  const labelId = useId();
  const hasLabel = label !== undefined && label !== null;
  const button = (
    <button
      ref={ref}
      id={id}
      name={name}
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={ariaLabel}
      aria-labelledby={!ariaLabel && hasLabel ? labelId : undefined}
      disabled={disabled}
      autoFocus={autoFocus}
      onClick={() => onChange(!checked)}
      className={joinClasses(
        "relative inline-flex h-5 w-9 shrink-0 items-center rounded-full border",
        checked ? "border-accent bg-accent" : "border-border-strong bg-surface-2 hover:border-fg-subtle",
        transitionClass,
        "duration-base",
        focusRingClass,
        "focus-visible:ring-offset-1 focus-visible:ring-offset-bg",
        disabledClass,
      )}
    >
      <span
        aria-hidden="true"
        className={joinClasses(
          "absolute top-1/2 size-3.5 -translate-y-1/2 rounded-full shadow-sm transition-[inset-inline-start,background-color] duration-base ease-standard",
          checked ? "start-[calc(100%-1rem)] bg-accent-contrast" : "start-0.5 bg-fg-subtle",
        )}
      />
    </button>
  );
  if (!hasLabel) return button;
  return (
    <span className={joinClasses("inline-flex items-center gap-2 text-sm", disabled && "opacity-50")}>
      {button}
      <span id={labelId} className="min-w-0 cursor-pointer select-none" onClick={() => !disabled && onChange(!checked)}>
        {label}
      </span>
    </span>
  );
});
