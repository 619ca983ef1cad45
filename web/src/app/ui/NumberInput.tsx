import { forwardRef, type FocusEvent, type KeyboardEvent, type ReactNode } from "react";
import { joinClasses } from "../theme";
import { bareInputClass, fieldFrame } from "./fieldClasses";
import { clampNumber, decimalsOf, formatNumberText, parseNumberText, roundDecimal } from "./numberText";
import { useReportedText } from "./useReportedText";

export interface NumberInputProps {
  value: number | null;
  onChange: (value: number | null) => void;
  step?: number;
  min?: number;
  max?: number;
  /** A unit shown at the end edge. */
  suffix?: ReactNode;
  /** Decimals kept and shown. */
  precision?: number;
  placeholder?: string;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

export interface NumberRules {
  min?: number;
  max?: number;
  precision?: number;
}

/** What a committed number becomes: clamped, rounded on its decimal text, never −0. */
export function commitNumber(value: number, rules: NumberRules): number {
  const clamped = clampNumber(value, rules.min, rules.max);
  const rounded = rules.precision === undefined ? clamped : roundDecimal(clamped, rules.precision);
  return rounded === 0 ? 0 : rounded;
}

/**
 * One arrow step from `text` (or from `current` when the text is not a number, 0 when there is
 * none): clamped and rounded to `precision`, or to the larger number of decimals of the step and
 * of the starting number.
 */
export function stepNumber(text: string, current: number | null, delta: number, rules: NumberRules): number {
  const parsed = parseNumberText(text);
  const start = typeof parsed === "number" ? parsed : (current ?? 0);
  const decimals = rules.precision ?? Math.max(decimalsOf(Math.abs(delta)), decimalsOf(start));
  const clamped = clampNumber(roundDecimal(start + delta, decimals), rules.min, rules.max);
  const rounded = roundDecimal(clamped, decimals);
  return rounded === 0 ? 0 : rounded;
}

/**
 * A number field: typing is free and reports every text that reads as a number; Enter and leaving
 * the field commit (clamp and round), the arrows step. Reads Arabic-Indic digits and separators.
 */
export const NumberInput = forwardRef<HTMLInputElement, NumberInputProps>(function NumberInput(
  { value, onChange, step = 1, min, max, suffix, precision, placeholder, onBlur, invalid, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const rules: NumberRules = { min, max, precision };
  const format = (next: number | null) => formatNumberText(next, precision);
  const field = useReportedText(value, format);

  const report = (next: number | null, fromTyping: boolean) => {
    if (Object.is(next, value) || next === value) return;
    if (fromTyping) field.markReported(next);
    onChange(next);
  };

  const commit = () => {
    const parsed = parseNumberText(field.text);
    if (parsed === undefined) {
      field.setText(format(value));
      return;
    }
    const next = parsed === null ? null : commitNumber(parsed, rules);
    report(next, false);
    field.setText(format(next));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      commit();
      return;
    }
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    const delta = (event.shiftKey ? step * 10 : step) * (event.key === "ArrowUp" ? 1 : -1);
    const next = stepNumber(field.text, value, delta, rules);
    report(next, false);
    field.setText(format(next));
  };

  return (
    <div className={fieldFrame({ invalid, disabled, className })}>
      <input
        ref={ref}
        id={id}
        name={name}
        type="text"
        inputMode="decimal"
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        dir="ltr"
        value={field.text}
        placeholder={placeholder}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-invalid={invalid || undefined}
        autoFocus={autoFocus}
        className={joinClasses(bareInputClass, "font-mono tabular-nums")}
        onChange={(event) => {
          const text = event.target.value;
          field.setText(text);
          const parsed = parseNumberText(text);
          if (parsed === undefined) return;
          report(parsed === null || precision === undefined ? parsed : roundDecimal(parsed, precision), true);
        }}
        onKeyDown={onKeyDown}
        onBlur={(event) => {
          commit();
          onBlur?.(event);
        }}
      />
      {suffix !== undefined && suffix !== null && (
        <span className="shrink-0 pe-2 text-xs text-fg-subtle">
          {suffix}
        </span>
      )}
    </div>
  );
});
