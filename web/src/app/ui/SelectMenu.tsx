import { Check, ChevronsUpDown, Search } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { disabledClass, focusRingClass, joinClasses, transitionClass } from "../theme";
import { isSearchable, selectMenuMatches, type SelectMenuOption } from "./choices";
import { fieldBorder } from "./fieldClasses";
import { Portal } from "./overlay";
import { TruncatedText } from "./TruncatedText";
import { useDropdownPosition } from "./useDropdownPosition";

export type { SelectMenuOption } from "./choices";

export interface SelectMenuProps {
  options: readonly SelectMenuOption[];
  value: string | null;
  onChange: (value: string) => void;
  placeholder?: ReactNode;
  /** Default: from 8 options on. */
  searchable?: boolean;
  searchPlaceholder?: string;
  emptyLabel?: ReactNode;
  width?: "full" | "auto";
  size?: "sm" | "md";
  /** Shown under the list. */
  footer?: ReactNode;
  invalid?: boolean;
  id?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  /** False: the chosen option's trailing element shows in the list only (the screen shows it beside). */
  trailingInTrigger?: boolean;
}

const enabledIn = (options: readonly SelectMenuOption[]) => options.flatMap((option, index) => (option.disabled ? [] : [index]));

/** A select of rich options in a pop-up list, searchable when the list is long. */
export function SelectMenu({
  options,
  value,
  onChange,
  placeholder,
  searchable,
  searchPlaceholder,
  emptyLabel,
  width = "full",
  size = "md",
  footer,
  invalid,
  id,
  disabled = false,
  ariaLabel,
  autoFocus,
  trailingInTrigger = true,
}: SelectMenuProps) {
  const listId = useId();
  const trigger = useRef<HTMLButtonElement | null>(null);
  const panel = useRef<HTMLDivElement | null>(null);
  const list = useRef<HTMLDivElement | null>(null);
  const search = useRef<HTMLInputElement | null>(null);
  const optionRefs = useRef<Array<HTMLDivElement | null>>([]);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(-1);
  const withSearch = isSearchable(options.length, searchable);
  const shown = withSearch ? selectMenuMatches(options, query) : [...options];
  const chosen = options.find((option) => option.value === value) ?? null;
  const showHint = size === "md" && chosen?.hint !== undefined && chosen.hint !== "";
  useDropdownPosition(open, trigger, panel, { minWidthOnly: width === "auto" });

  const close = (refocus: boolean) => {
    setOpen(false);
    setQuery("");
    if (refocus) trigger.current?.focus();
  };

  const openMenu = () => {
    if (disabled) return;
    const index = options.findIndex((option) => option.value === value);
    setHighlight(index >= 0 ? index : 0);
    setOpen(true);
  };

  // On opening, focus goes to the search field, else to the list.
  useLayoutEffect(() => {
    if (!open) return;
    (withSearch ? search.current : list.current)?.focus({ preventScroll: true });
  }, [open, withSearch]);

  useEffect(() => {
    if (open && highlight >= 0) optionRefs.current[highlight]?.scrollIntoView?.({ block: "nearest" });
  }, [open, highlight]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      if (panel.current?.contains(target) || trigger.current?.contains(target)) return;
      close(false);
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => document.removeEventListener("pointerdown", onPress, true);
  }, [open]);

  const choose = (option: SelectMenuOption | undefined) => {
    if (!option || option.disabled) return;
    if (option.value !== value) onChange(option.value);
    close(true);
  };

  const onPanelKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const enabled = enabledIn(shown);
    const at = enabled.indexOf(highlight);
    const move = (index: number | undefined) => {
      if (index !== undefined) setHighlight(index);
    };
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        move(enabled[at < 0 ? 0 : (at + 1) % enabled.length]);
        break;
      case "ArrowUp":
        event.preventDefault();
        move(enabled[at < 0 ? enabled.length - 1 : (at - 1 + enabled.length) % enabled.length]);
        break;
      case "Home":
        event.preventDefault();
        move(enabled[0]);
        break;
      case "End":
        event.preventDefault();
        move(enabled.at(-1));
        break;
      case "Enter":
        event.preventDefault();
        choose(shown[highlight]);
        break;
      case " ":
        if (withSearch) break;
        event.preventDefault();
        choose(shown[highlight]);
        break;
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        close(true);
        break;
      case "Tab":
        // Focus moves on from the trigger, as if the list had never been open.
        close(true);
        break;
      default:
        break;
    }
  };

  return (
    <>
      <button
        ref={trigger}
        id={id}
        type="button"
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-label={ariaLabel}
        aria-invalid={invalid || undefined}
        autoFocus={autoFocus}
        disabled={disabled}
        className={joinClasses(
          "inline-flex min-w-0 items-center gap-2 rounded bg-raised px-2 text-start text-sm text-fg",
          showHint ? "h-11" : "h-7",
          width === "full" ? "w-full" : "max-w-full",
          fieldBorder(invalid),
          transitionClass,
          focusRingClass,
          disabledClass,
        )}
        onClick={() => (open ? close(false) : openMenu())}
        onKeyDown={(event) => {
          if (open || !["ArrowDown", "ArrowUp", "Enter", " "].includes(event.key)) return;
          event.preventDefault();
          openMenu();
        }}
      >
        {chosen?.leading}
        <span className="flex min-w-0 flex-1 flex-col">
          {chosen ? <TruncatedText text={chosen.label} /> : <span className="truncate text-fg-subtle">{placeholder}</span>}
          {showHint && <TruncatedText text={chosen?.hint ?? ""} className="text-xs text-fg-subtle" />}
        </span>
        {trailingInTrigger && chosen?.trailing}
        <ChevronsUpDown className="size-3.5 shrink-0 text-fg-subtle" aria-hidden="true" />
      </button>
      {open && (
        <Portal>
          <div
            ref={panel}
            data-select-menu=""
            className="fixed top-0 left-0 z-50 opacity-0 flex flex-col overflow-hidden rounded-md border border-border bg-raised text-sm text-fg shadow-md"
            onKeyDown={onPanelKey}
          >
            {withSearch && (
              <div className="flex items-center gap-1.5 border-b border-border px-2">
                <Search className="size-3.5 shrink-0 text-fg-subtle" aria-hidden="true" />
                <input
                  ref={search}
                  type="text"
                  role="combobox"
                  aria-expanded="true"
                  aria-autocomplete="list"
                  aria-controls={listId}
                  aria-activedescendant={highlight >= 0 ? `${listId}-${highlight}` : undefined}
                  aria-label={searchPlaceholder}
                  placeholder={searchPlaceholder}
                  autoComplete="off"
                  spellCheck={false}
                  value={query}
                  className="h-8 min-w-0 flex-1 bg-transparent outline-none placeholder:text-fg-subtle"
                  onChange={(event) => {
                    const next = event.target.value;
                    setQuery(next);
                    setHighlight(enabledIn(selectMenuMatches(options, next))[0] ?? -1);
                  }}
                />
              </div>
            )}
            <div
              ref={list}
              id={listId}
              role="listbox"
              aria-label={ariaLabel}
              tabIndex={-1}
              aria-activedescendant={!withSearch && highlight >= 0 ? `${listId}-${highlight}` : undefined}
              className="max-h-[18rem] overflow-auto py-1 outline-none"
            >
              {shown.length === 0 && emptyLabel !== undefined && <div className="px-3 py-1.5 text-fg-subtle">{emptyLabel}</div>}
              {shown.map((option, index) => {
                const heading = option.group !== undefined && option.group !== shown[index - 1]?.group;
                const selected = option.value === value;
                return (
                  <div key={option.value} role="presentation">
                    {heading && <div className="px-3 pt-2 pb-1 text-2xs font-semibold text-fg-subtle ny-kicker">{option.group}</div>}
                    <div
                      ref={(element) => {
                        optionRefs.current[index] = element;
                      }}
                      id={`${listId}-${index}`}
                      role="option"
                      aria-selected={selected}
                      aria-disabled={option.disabled || undefined}
                      data-value={option.value}
                      data-highlighted={index === highlight || undefined}
                      className={joinClasses(
                        "mx-1 flex min-h-7 cursor-default items-center gap-2 rounded px-2 py-1",
                        index === highlight && !option.disabled ? "bg-accent/12 text-accent" : "text-fg",
                        option.disabled && "opacity-50",
                      )}
                      onMouseDown={(event) => event.preventDefault()}
                      onPointerMove={() => {
                        if (!option.disabled) setHighlight(index);
                      }}
                      onClick={() => choose(option)}
                    >
                      {option.leading}
                      <span className="flex min-w-0 flex-1 flex-col">
                        <TruncatedText text={option.label} />
                        {option.hint !== undefined && option.hint !== "" && <TruncatedText text={option.hint} className="text-xs text-fg-subtle" />}
                      </span>
                      {option.trailing}
                      <Check className={joinClasses("size-3.5 shrink-0", selected ? "text-accent" : "invisible")} aria-hidden="true" />
                    </div>
                  </div>
                );
              })}
            </div>
            {footer !== undefined && footer !== null && <div className="border-t border-border px-2 py-1.5">{footer}</div>}
          </div>
        </Portal>
      )}
    </>
  );
}
