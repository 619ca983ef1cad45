import { CalendarDays } from "lucide-react";
import { forwardRef, useRef, useState } from "react";
import { joinClasses } from "../theme";
import { dateFieldText, DATE_FIELD_PATTERN, parseDateFieldText } from "./dateText";
import { bareInputClass, fieldFrame } from "./fieldClasses";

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

/**
 * A date typed and shown as DD/MM/YYYY in both languages (a native date field would follow the
 * system's order), always left to right, with the platform's calendar one click away. A typed date
 * is reported as soon as it is a real one; leaving the field with anything else shows the value
 * again.
 */
export const DateInput = forwardRef<HTMLInputElement, DateInputProps>(function DateInput(
  { value, onChange, min, max, invalid, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const [typed, setTyped] = useState<{ text: string; forValue: string } | null>(null);
  const picker = useRef<HTMLInputElement | null>(null);
  // A new value from outside replaces what is being typed, unless it is the one the typing reported.
  const text = typed !== null && typed.forValue === value ? typed.text : dateFieldText(value);
  const unreadable = typed !== null && typed.forValue === value && parseDateFieldText(typed.text) === undefined;

  const type = (next: string) => {
    const parsed = parseDateFieldText(next);
    const reported = parsed === undefined ? value : (parsed ?? "");
    setTyped({ text: next, forValue: reported });
    if (parsed !== undefined && reported !== value) onChange(reported);
  };
  const openCalendar = () => {
    const input = picker.current;
    if (!input) return;
    try {
      input.showPicker();
    } catch {
      input.focus();
    }
  };

  return (
    <div className={fieldFrame({ invalid: invalid || unreadable, disabled, className: joinClasses("relative h-7 min-w-[9rem]", className) })} dir="ltr">
      <input
        ref={ref}
        id={id}
        name={name}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        spellCheck={false}
        dir="ltr"
        value={text}
        placeholder={DATE_FIELD_PATTERN}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-invalid={invalid || unreadable || undefined}
        autoFocus={autoFocus}
        data-date-input=""
        onChange={(event) => type(event.target.value)}
        onBlur={() => setTyped(null)}
        className={joinClasses(bareInputClass, "font-mono tabular-nums")}
      />
      <button
        type="button"
        tabIndex={-1}
        aria-hidden="true"
        disabled={disabled}
        onClick={openCalendar}
        className="flex h-full shrink-0 items-center px-1.5 text-fg-subtle hover:text-fg"
      >
        <CalendarDays className="size-3.5" />
      </button>
      {/* The platform's calendar, for picking rather than typing; its own text is never shown. */}
      <input
        ref={picker}
        type="date"
        tabIndex={-1}
        aria-hidden="true"
        value={value}
        min={min}
        max={max}
        disabled={disabled}
        onChange={(event) => {
          setTyped(null);
          if (event.target.value !== value) onChange(event.target.value);
        }}
        className="pointer-events-none absolute end-0 top-0 h-full w-7 opacity-0"
      />
    </div>
  );
});
