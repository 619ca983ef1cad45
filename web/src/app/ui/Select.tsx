import { ChevronDown } from "lucide-react";
import { forwardRef, useRef, useState, type Ref } from "react";
import { joinClasses } from "../theme";
import { fieldBox } from "./fieldClasses";
import { Tooltip } from "./Tooltip";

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

let measuring: CanvasRenderingContext2D | null = null;

/** Whether the chosen option's text is wider than the select shows. */
function choiceIsCut(select: HTMLSelectElement): boolean {
  const text = select.selectedOptions[0]?.text ?? "";
  if (text === "") return false;
  measuring ??= document.createElement("canvas").getContext("2d");
  if (!measuring) return false;
  const style = getComputedStyle(select);
  measuring.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  return measuring.measureText(text).width > room + 0.5;
}

function assign<T>(ref: Ref<T> | undefined, value: T): void {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T }).current = value;
}

/**
 * The platform's own select, drawn like the kit's fields. Each option keeps its own direction (a
 * name in the other script is cut at its end), and a chosen option too long for the box shows
 * whole in a tooltip.
 */
export const Select = forwardRef<HTMLSelectElement, SelectProps>(function Select(
  { options, value, onChange, placeholder, invalid, id, name, disabled, ariaLabel, autoFocus, className },
  ref,
) {
  const known = options.some((option) => option.value === value);
  const showPlaceholder = placeholder !== undefined && !known;
  const own = useRef<HTMLSelectElement | null>(null);
  const [cut, setCut] = useState<string | null>(null);
  const chosenLabel = options.find((option) => option.value === value)?.label;
  return (
    <div className={joinClasses("relative min-w-0", className)}>
      <Tooltip content={cut !== null && cut === chosenLabel ? <span dir="auto">{cut}</span> : null}>
        <select
          ref={(element) => {
            own.current = element;
            assign(ref, element);
          }}
          onPointerEnter={() => setCut(own.current && choiceIsCut(own.current) ? (chosenLabel ?? null) : null)}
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
            <option key={option.value} value={option.value} disabled={option.disabled} dir="auto" className="text-fg">
              {option.label}
            </option>
          ))}
        </select>
      </Tooltip>
      <ChevronDown className="pointer-events-none absolute end-2 top-1/2 size-3.5 -translate-y-1/2 text-fg-subtle" aria-hidden="true" />
    </div>
  );
});
