import { useRef, type KeyboardEvent, type ReactNode } from "react";
import { directionOf, disabledClass, focusRingClass, joinClasses, transitionClass } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { applyRovingMove, firstEnabled, rovingMove } from "./roving";

export interface SegmentedOption<V extends string | number = string> {
  value: V;
  /** Text, or an element such as a name marked with its own language. */
  label: ReactNode;
  icon?: IconSource;
  title?: string;
  disabled?: boolean;
}

export interface SegmentedControlProps<V extends string | number = string> {
  options: readonly SegmentedOption<V>[];
  /** The chosen value; null or a value of no option: nothing is chosen. */
  value: V | null;
  onChange: (value: V) => void;
  size?: "sm" | "md";
  ariaLabel?: string;
  iconOnly?: boolean;
  disabled?: boolean;
  id?: string;
}

/** The frame of a row of segments; other one-of-a-few choices (the rotation dial's angles) share it. */
export const segmentGroupClass = (size: "sm" | "md") =>
  joinClasses("inline-flex w-fit max-w-full shrink-0 items-stretch gap-0.5 rounded border border-border-strong bg-surface-2 p-0.5", size === "sm" ? "h-[1.375rem]" : "h-[1.625rem]");

/** One segment, filled with the accent when chosen. */
export const segmentClass = (selected: boolean, size: "sm" | "md") =>
  joinClasses(
    "inline-flex min-w-0 items-center justify-center gap-1 rounded-sm font-medium whitespace-nowrap select-none",
    size === "sm" ? "px-1.5 text-xs" : "px-2.5 text-xs",
    selected ? "bg-accent text-accent-contrast shadow-sm" : "text-fg-muted hover:bg-raised hover:text-fg",
    transitionClass,
    focusRingClass,
    disabledClass,
  );

/** A row of mutually exclusive choices (a radio group) with one tab stop. */
export function SegmentedControl<V extends string | number = string>({
  options,
  value,
  onChange,
  size = "md",
  ariaLabel,
  iconOnly = false,
  disabled = false,
  id,
}: SegmentedControlProps<V>) {
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  const flags = options.map((option) => disabled || !!option.disabled);
  const chosen = options.findIndex((option) => option.value === value);
  const tabStop = chosen >= 0 && !flags[chosen] ? chosen : firstEnabled(flags);

  const choose = (index: number) => {
    const option = options[index];
    if (!option || flags[index]) return;
    if (option.value !== value) onChange(option.value);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const move = rovingMove(event.key, directionOf(event.currentTarget), { vertical: true });
    if (move === null) return;
    event.preventDefault();
    const from = buttons.current.findIndex((button) => button === document.activeElement);
    const index = applyRovingMove(flags, from < 0 ? tabStop : from, move);
    if (index < 0) return;
    buttons.current[index]?.focus();
    choose(index);
  };

  return (
    <div
      id={id}
      role="radiogroup"
      aria-label={ariaLabel}
      aria-disabled={disabled || undefined}
      className={segmentGroupClass(size)}
      onKeyDown={onKeyDown}
    >
      {options.map((option, index) => {
        const selected = index === chosen;
        const text = typeof option.label === "string" ? option.label : undefined;
        const name = iconOnly ? (option.title ?? text) : undefined;
        return (
          <button
            key={String(option.value)}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            role="radio"
            aria-checked={selected}
            aria-label={name}
            title={option.title ?? (iconOnly ? text : undefined)}
            tabIndex={index === tabStop ? 0 : -1}
            disabled={flags[index]}
            data-value={String(option.value)}
            onClick={() => choose(index)}
            className={segmentClass(selected, size)}
          >
            {renderIcon(option.icon, "size-3.5 shrink-0")}
            {!iconOnly && <span className="truncate">{option.label}</span>}
          </button>
        );
      })}
    </div>
  );
}
