import { motion } from "framer-motion";
import { useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { directionOf, disabledClass, focusRingClass, joinClasses, motionTransition, transitionClass, useMotionTokens } from "../theme";
import { renderIcon, type IconSource } from "./icon";
import { applyRovingMove, firstEnabled, rovingMove } from "./roving";

export interface TabOption<V extends string = string> {
  value: V;
  label: ReactNode;
  icon?: IconSource;
  title?: string;
  disabled?: boolean;
  badge?: ReactNode;
}

export interface TabsProps<V extends string = string> {
  tabs: readonly TabOption<V>[];
  value: V;
  onChange: (value: V) => void;
  ariaLabel?: string;
  id?: string;
}

/** A horizontal tab list with one tab stop; the arrows move and choose. */
export function Tabs<V extends string = string>({ tabs, value, onChange, ariaLabel, id }: TabsProps<V>) {
  const tokens = useMotionTokens();
  const markerId = useId();
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  const flags = tabs.map((tab) => !!tab.disabled);
  const chosen = tabs.findIndex((tab) => tab.value === value);
  const tabStop = chosen >= 0 && !flags[chosen] ? chosen : firstEnabled(flags);

  const choose = (index: number) => {
    const tab = tabs[index];
    if (tab && !tab.disabled && tab.value !== value) onChange(tab.value);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const move = rovingMove(event.key, directionOf(event.currentTarget), { homeEnd: true });
    if (move === null) return;
    event.preventDefault();
    const from = buttons.current.findIndex((button) => button === document.activeElement);
    const index = applyRovingMove(flags, from < 0 ? tabStop : from, move);
    if (index < 0) return;
    buttons.current[index]?.focus();
    choose(index);
  };

  return (
    <div id={id} role="tablist" aria-label={ariaLabel} aria-orientation="horizontal" className="flex min-w-0 items-stretch gap-1 border-b border-border" onKeyDown={onKeyDown}>
      {tabs.map((tab, index) => {
        const selected = index === chosen;
        return (
          <button
            key={tab.value}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            role="tab"
            aria-selected={selected}
            tabIndex={index === tabStop ? 0 : -1}
            title={tab.title}
            disabled={tab.disabled}
            data-value={tab.value}
            onClick={() => choose(index)}
            className={joinClasses(
              "relative inline-flex h-8 shrink-0 items-center gap-1.5 rounded-t px-2.5 text-sm font-medium whitespace-nowrap",
              selected ? "text-fg" : "text-fg-muted hover:text-fg",
              transitionClass,
              focusRingClass,
              disabledClass,
            )}
          >
            {renderIcon(tab.icon, "size-4 shrink-0")}
            <span>{tab.label}</span>
            {tab.badge !== undefined && tab.badge !== null && <span className="rounded-sm bg-surface-2 px-1 text-2xs font-semibold text-fg-muted">{tab.badge}</span>}
            {selected && (
              <motion.span
                layoutId={markerId}
                aria-hidden="true"
                className="absolute inset-x-0 -bottom-px h-0.5 rounded-full bg-accent"
                transition={motionTransition("base", "standard", tokens)}
              />
            )}
          </button>
        );
      })}
    </div>
  );
}
