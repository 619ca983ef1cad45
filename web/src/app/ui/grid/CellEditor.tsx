import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type SyntheticEvent } from "react";
import { fieldBox } from "../fieldClasses";
import type { CellEditorKind, CellOption } from "./types";

/** How an editor ended: Enter and Escape hand focus back to the cell, leaving it does not. */
export type EditorEnd = "enter" | "escape" | "leave";

export interface CellEditorProps {
  kind: CellEditorKind;
  initial: string;
  options?: readonly CellOption[];
  labelledBy: string;
  /** Called once with the text to keep, or null when cancelled. */
  onEnd: (text: string | null, how: EditorEnd) => void;
  /** Called when the editor goes away without ending (its row scrolled out of view). */
  onDrop: (text: string) => void;
}

// Nothing inside the editor reaches the row or the grid: not its keys, not its clicks.
const keep = (event: SyntheticEvent) => event.stopPropagation();

export function CellEditor({ kind, initial, options = [], labelledBy, onEnd, onDrop }: CellEditorProps) {
  const [text, setText] = useState(initial);
  const ended = useRef(false);
  const latest = useRef({ text, onDrop });
  latest.current = { text, onDrop };
  const input = useRef<HTMLInputElement | HTMLSelectElement | null>(null);

  useLayoutEffect(() => {
    const element = input.current;
    if (!element) return;
    element.focus({ preventScroll: true });
    if (element instanceof HTMLInputElement) element.select();
  }, []);

  // An editor that disappears while open keeps what was typed.
  useEffect(
    () => () => {
      if (!ended.current && latest.current.text !== initial) {
        ended.current = true;
        latest.current.onDrop(latest.current.text);
      }
    },
    [initial],
  );

  const end = (value: string | null, how: EditorEnd) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(value, how);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Tab") event.stopPropagation();
    if (event.key === "Enter") {
      event.preventDefault();
      end(text, "enter");
    } else if (event.key === "Escape") {
      event.preventDefault();
      end(null, "escape");
    }
  };

  const common = {
    "aria-labelledby": labelledBy,
    "data-cell-editor": kind,
    onKeyDown,
    onKeyUp: keep,
    onClick: keep,
    onDoubleClick: keep,
    onMouseDown: keep,
    onBlur: () => end(text, "leave"),
  };
  const box = fieldBox({ className: "h-7 w-full min-w-0 px-1.5" });

  if (kind === "select") {
    return (
      <select ref={(element) => void (input.current = element)} value={text} onChange={(event) => setText(event.target.value)} className={box} {...common}>
        {!options.some((option) => option.value === text) && <option value={text}>{text}</option>}
        {options.map((option) => (
          <option key={option.value} value={option.value} disabled={option.disabled}>
            {option.label}
          </option>
        ))}
      </select>
    );
  }
  const leftToRight = kind === "number" || kind === "date";
  return (
    <input
      ref={(element) => void (input.current = element)}
      type="text"
      value={text}
      inputMode={kind === "number" ? "decimal" : undefined}
      dir={leftToRight ? "ltr" : undefined}
      autoComplete="off"
      spellCheck={false}
      onChange={(event) => setText(event.target.value)}
      className={box}
      {...common}
    />
  );
}
