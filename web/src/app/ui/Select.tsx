import { ChevronDown } from "lucide-react";
import { forwardRef } from "react";
import { joinClasses } from "../theme";
import { fieldBox } from "./fieldClasses";

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SelectProps {
  options: readonly SelectOption[];
  value: string;
  onChange: (value: string) => void;
  /** Shown as a disabled empty first option while the value is none of the options. */
  placeholder?: string;
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

/** The platform's own select, drawn like the kit's fields. */
export const Select = forwardRef<HTMLSelectElement, SelectProps>(function Select(
  { options, value, onChange, placeholder, invalid, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const known = options.some((option) => option.value === value);
  const showPlaceholder = placeholder !== undefined && !known;
  return (
    <div className={joinClasses("relative min-w-0", className)}>
      <select
        ref={ref}
        id={id}
        name={name}
        value={showPlaceholder ? "" : value}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-invalid={invalid || undefined}
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
        className={fieldBox({ invalid, className: joinClasses("h-7 w-full min-w-0 appearance-none ps-2 pe-7", showPlaceholder && "text-fg-subtle") })}
      >
        {showPlaceholder && (
          <option value="" disabled>
            {placeholder}
          </option>
        )}
        {options.map((option) => (
          <option key={option.value} value={option.value} disabled={option.disabled} className="text-fg">
            {option.label}
          </option>
        ))}
      </select>
      <ChevronDown className="pointer-events-none absolute end-2 top-1/2 size-3.5 -translate-y-1/2 text-fg-subtle" aria-hidden="true" />
    </div>
  );
});
