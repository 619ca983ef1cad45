import { Plus } from "lucide-react";
import { useEffect, useId, useRef, useState, type FocusEvent, type KeyboardEvent, type ReactNode } from "react";
import { joinClasses } from "../theme";
import { comboboxEntries, type ComboboxEntry, type ComboboxOption } from "./choices";
import { bareInputClass, fieldFrame } from "./fieldClasses";
import { Portal } from "./overlay";
import { useDropdownPosition } from "./useDropdownPosition";

export type { ComboboxOption } from "./choices";

export interface ComboboxProps {
  options: readonly ComboboxOption[];
  /** The text in the field. */
  value: string;
  onChange: (text: string) => void;
  onSelect?: (option: ComboboxOption) => void;
  /** Given: a text that is no option's label can be created. */
  onCreate?: (text: string) => void;
  createLabel?: (text: string) => ReactNode;
  placeholder?: string;
  dir?: "ltr" | "rtl" | "auto";
  /** Shown alone when nothing matches; without it an empty list does not show. */
  emptyLabel?: ReactNode;
  filter?: boolean;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
  invalid?: boolean;
  id?: string;
  name?: string;
  disabled?: boolean;
  ariaLabel?: string;
  autoFocus?: boolean;
  className?: string;
}

/** A text field with suggestions below it: type freely, or pick (or create) an entry. */
export function Combobox({
  options,
  value,
  onChange,
  onSelect,
  onCreate,
  createLabel,
  placeholder,
  dir,
  emptyLabel,
  filter = true,
  onBlur,
  invalid,
  id,
  name,
  disabled = false,
  ariaLabel,
  autoFocus,
  className,
}: ComboboxProps) {
  const listId = useId();
  const frame = useRef<HTMLDivElement | null>(null);
  const list = useRef<HTMLDivElement | null>(null);
  const entryRefs = useRef<Array<HTMLDivElement | null>>([]);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const entries = comboboxEntries(options, value, { filter, canCreate: onCreate !== undefined });
  const shown = open && !disabled && (entries.length > 0 || (emptyLabel !== undefined && emptyLabel !== null));
  const active = shown && highlight >= 0 && highlight < entries.length ? highlight : -1;
  useDropdownPosition(shown, frame, list);

  useEffect(() => {
    if (active >= 0) entryRefs.current[active]?.scrollIntoView?.({ block: "nearest" });
  }, [active]);

  const close = () => {
    setOpen(false);
    setHighlight(-1);
  };

  const choose = (entry: ComboboxEntry) => {
    if (entry.kind === "option") {
      onChange(entry.option.label);
      onSelect?.(entry.option);
    } else {
      onCreate?.(entry.text);
    }
    close();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const last = entries.length - 1;
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        if (!open) {
          setOpen(true);
          setHighlight(0);
        } else setHighlight((index) => Math.min(index + 1, last));
        break;
      case "ArrowUp":
        event.preventDefault();
        if (!open) {
          setOpen(true);
          setHighlight(last);
        } else setHighlight((index) => (index < 0 ? 0 : Math.max(index - 1, 0)));
        break;
      case "Enter": {
        const entry = active >= 0 ? entries[active] : undefined;
        if (!entry) break;
        event.preventDefault();
        choose(entry);
        break;
      }
      case "Escape":
        if (!shown) break;
        // The list closes; the key goes no further, so an enclosing dialog stays open.
        event.preventDefault();
        event.stopPropagation();
        close();
        break;
      case "Tab":
        close();
        break;
      default:
        break;
    }
  };

  return (
    <div ref={frame} className={fieldFrame({ invalid, disabled, className })}>
      <input
        id={id}
        name={name}
        type="text"
        role="combobox"
        aria-expanded={shown}
        aria-controls={shown ? listId : undefined}
        aria-autocomplete="list"
        aria-activedescendant={active >= 0 ? `${listId}-${active}` : undefined}
        aria-label={ariaLabel}
        aria-invalid={invalid || undefined}
        autoComplete="off"
        autoFocus={autoFocus}
        disabled={disabled}
        placeholder={placeholder}
        dir={dir}
        value={value}
        className={bareInputClass}
        onChange={(event) => {
          onChange(event.target.value);
          setOpen(true);
          setHighlight(-1);
        }}
        onClick={() => setOpen(true)}
        onKeyDown={onKeyDown}
        onBlur={(event) => {
          close();
          onBlur?.(event);
        }}
      />
      {shown && (
        <Portal>
          <div
            ref={list}
            id={listId}
            role="listbox"
            aria-label={ariaLabel}
            className="fixed top-0 left-0 z-50 opacity-0 max-h-[15rem] overflow-auto rounded-md border border-border bg-raised py-1 text-sm text-fg shadow-md"
            // Pressing an entry must not take focus from the field.
            onMouseDown={(event) => event.preventDefault()}
          >
            {entries.length === 0 ? (
              <div className="px-3 py-1.5 text-fg-subtle">{emptyLabel}</div>
            ) : (
              entries.map((entry, index) => (
                <div
                  key={entry.kind === "option" ? `o:${entry.option.value}` : "create"}
                  ref={(element) => {
                    entryRefs.current[index] = element;
                  }}
                  id={`${listId}-${index}`}
                  role="option"
                  aria-selected={index === active}
                  data-combobox-entry={entry.kind}
                  className={joinClasses(
                    "mx-1 flex min-h-7 cursor-default items-center gap-2 rounded px-2 py-1",
                    index === active ? "bg-accent/12 text-accent" : "text-fg",
                  )}
                  onPointerMove={() => setHighlight(index)}
                  onClick={() => choose(entry)}
                >
                  {entry.kind === "option" ? (
                    <>
                      {entry.option.leading}
                      <span className="min-w-0 flex-1 truncate" dir="auto">
                        {entry.option.label}
                      </span>
                      {entry.option.hint !== undefined && <span className="shrink-0 text-xs text-fg-subtle">{entry.option.hint}</span>}
                    </>
                  ) : (
                    <>
                      <Plus className="size-4 shrink-0" aria-hidden="true" />
                      <span className="min-w-0 flex-1 truncate">{createLabel ? createLabel(entry.text) : entry.text}</span>
                    </>
                  )}
                </div>
              ))
            )}
          </div>
        </Portal>
      )}
    </div>
  );
}
