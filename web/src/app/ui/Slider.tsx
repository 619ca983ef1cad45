import { forwardRef, type ReactNode } from "react";
import { disabledClass, focusRingClass, joinClasses } from "../theme";

export interface SliderProps {
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  step?: number;
  /** Shown after the slider; a text is also announced as the value. */
  valueLabel?: ReactNode;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
}

/** The platform's range input in the accent colour. */
export const Slider = forwardRef<HTMLInputElement, SliderProps>(function Slider({ value, onChange, min, max, step = 1, valueLabel, id, name, disabled, ariaLabel, autoFocus }, ref) {
  return (
    <span className="inline-flex w-full min-w-0 items-center gap-2">
      <input
        ref={ref}
        id={id}
        name={name}
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-valuetext={typeof valueLabel === "string" ? valueLabel : undefined}
        autoFocus={autoFocus}
        onChange={(event) => onChange(Number(event.target.value))}
        className={joinClasses("h-5 min-w-0 flex-1 cursor-pointer accent-accent", focusRingClass, "rounded", disabledClass)}
      />
      {valueLabel !== undefined && valueLabel !== null && <span className="shrink-0 font-mono text-xs text-fg-muted tabular-nums">{valueLabel}</span>}
    </span>
  );
});
