import { Check, Minus } from "lucide-react";
import { forwardRef, useEffect, useImperativeHandle, useRef, type ReactNode } from "react";
import { focusRingClass, joinClasses, transitionClass } from "../theme";

export interface CheckboxProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: ReactNode;
  indeterminate?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

/** The platform's checkbox drawn as a 1 rem box; the label is part of what can be clicked. */
export const Checkbox = forwardRef<HTMLInputElement, CheckboxProps>(function Checkbox(
  { checked, onChange, label, indeterminate = false, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const input = useRef<HTMLInputElement | null>(null);
  useImperativeHandle(ref, () => input.current as HTMLInputElement);
  useEffect(() => {
    if (input.current) input.current.indeterminate = indeterminate;
  }, [indeterminate]);
  const marked = checked || indeterminate;
  return (
    <label className={joinClasses("inline-flex min-h-5 items-center gap-2 text-sm select-none", disabled ? "opacity-50" : "cursor-pointer", className)}>
      <span className="relative inline-flex size-4 shrink-0 transition-transform duration-micro active:scale-90">
        <input
          ref={input}
          id={id}
          name={name}
          type="checkbox"
          checked={checked}
          disabled={disabled}
          aria-label={ariaLabel}
          autoFocus={autoFocus}
          onChange={(event) => onChange(event.target.checked)}
          className={joinClasses(
            "peer size-4 shrink-0 cursor-[inherit] appearance-none rounded-sm border",
            marked ? "border-accent bg-accent" : "border-border-strong bg-raised hover:border-fg-subtle",
            transitionClass,
            focusRingClass,
            "focus-visible:ring-offset-1 focus-visible:ring-offset-bg",
          )}
        />
        {indeterminate ? (
          <Minus className="pointer-events-none absolute inset-0 m-auto size-3 text-accent-contrast" strokeWidth={3} aria-hidden="true" />
        ) : (
          checked && <Check className="pointer-events-none absolute inset-0 m-auto size-3 text-accent-contrast" strokeWidth={3} aria-hidden="true" />
        )}
      </span>
      {label !== undefined && label !== null && <span className="min-w-0">{label}</span>}
    </label>
  );
});
