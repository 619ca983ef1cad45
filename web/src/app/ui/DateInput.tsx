import { forwardRef } from "react";
import { joinClasses } from "../theme";
import { fieldBox } from "./fieldClasses";

export interface DateInputProps {
  /** "YYYY-MM-DD", or empty. */
  value: string;
  onChange: (text: string) => void;
  min?: string;
  max?: string;
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

/** The platform's date field, always left to right, in the theme's colour scheme. */
export const DateInput = forwardRef<HTMLInputElement, DateInputProps>(function DateInput({ value, onChange, min, max, invalid, id, name, disabled, ariaLabel, autoFocus, className }, ref) {
  return (
    <input
      ref={ref}
      id={id}
      name={name}
      type="date"
      dir="ltr"
      value={value}
      min={min}
      max={max}
      disabled={disabled}
      aria-label={ariaLabel}
      aria-invalid={invalid || undefined}
      autoFocus={autoFocus}
      onChange={(event) => onChange(event.target.value)}
      className={fieldBox({ invalid, className: joinClasses("h-7 min-w-0 px-2 font-mono tabular-nums", className) })}
    />
  );
});
