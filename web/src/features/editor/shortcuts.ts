/**
 * The editor's keys, listened to on the window: nudging the selection with the arrows, deleting,
 * undo and redo, duplicating, selecting all, saving and clearing the selection.
 */
import { useEffect, useRef } from "react";
import { editorStore, type EditorStore } from "./editorStore";
import { gestureViewStore } from "./gestureViewStore";
import { zoneKey } from "./zoneRef";

/** Millimetres one arrow press moves the selection; with Shift the larger step. */
export const NUDGE_MM = 0.5;
export const NUDGE_SHIFT_MM = 5;
/** The selection counts as being dragged until this long after the last nudge. */
export const NUDGE_SETTLE_MS = 250;

// Arrow keys inside these move within the control itself.
const ARROW_OWNERS = '[role="radiogroup"],[role="tablist"],[role="toolbar"],[role="menu"],[role="menubar"],[role="listbox"],[role="slider"],[role="grid"],[role="tree"]';

const arrows: Readonly<Record<string, readonly [number, number]>> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

function typesText(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.matches("input, textarea, select")) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

const dialogOpen = (): boolean => document.querySelector('[role="dialog"][aria-modal="true"], [role="alertdialog"]') !== null;

export type ShortcutAction =
  | { kind: "nudge"; dx: number; dy: number }
  | { kind: "delete" | "undo" | "redo" | "duplicate" | "selectAll" | "save" | "deselect" };

/**
 * What a key press asks of the editor, or null when the editor leaves it alone. `hasSelection`:
 * something is selected. Pure, apart from reading where the event's target sits in the page.
 */
export function shortcutFor(event: KeyboardEvent, hasSelection: boolean): ShortcutAction | null {
  if (event.defaultPrevented || typesText(event.target) || dialogOpen()) return null;
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const arrow = arrows[event.key];
  if (arrow) {
    if (!hasSelection || mod) return null;
    if (event.target instanceof Element && event.target.closest(ARROW_OWNERS)) return null;
    const step = event.shiftKey ? NUDGE_SHIFT_MM : NUDGE_MM;
    return { kind: "nudge", dx: arrow[0] * step, dy: arrow[1] * step };
  }
  if (key === "Delete" || key === "Backspace") return hasSelection ? { kind: "delete" } : null;
  if (key === "Escape") return { kind: "deselect" };
  if (!mod) return null;
  switch (key) {
    case "z":
      return { kind: event.shiftKey ? "redo" : "undo" };
    case "y":
      return { kind: "redo" };
    case "d":
      return { kind: "duplicate" };
    case "a":
      return { kind: "selectAll" };
    case "s":
      return { kind: "save" };
    default:
      return null;
  }
}

/** Listens on the window while mounted; `onSave` is the screen's Save. */
export function useEditorShortcuts(onSave: () => void, store: EditorStore = editorStore): void {
  const save = useRef(onSave);
  save.current = onSave;

  useEffect(() => {
    let settleTimer: ReturnType<typeof setTimeout> | undefined;

    const nudge = (dx: number, dy: number) => {
      const state = store.getState();
      const mergeKey = `nudge:${state.selection.map(zoneKey).join(",")}`;
      state.moveSelection(dx, dy, true, mergeKey);
      state.setDragging(true);
      clearTimeout(settleTimer);
      settleTimer = setTimeout(() => store.getState().setDragging(false), NUDGE_SETTLE_MS);
      gestureViewStore.setState({ key: null });
    };

    const onKeyDown = (event: KeyboardEvent) => {
      const state = store.getState();
      const action = shortcutFor(event, state.selection.length > 0);
      if (!action) return;
      event.preventDefault();
      switch (action.kind) {
        case "nudge":
          return nudge(action.dx, action.dy);
        case "delete":
          return state.deleteSelection();
        case "undo":
          return state.undo();
        case "redo":
          return state.redo();
        case "duplicate":
          return state.duplicateSelection();
        case "selectAll":
          return state.selectAll();
        case "save":
          return save.current();
        case "deselect":
          return state.select(null);
      }
    };

    window.addEventListener("keydown", onKeyDown);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      clearTimeout(settleTimer);
      store.getState().setDragging(false);
    };
  }, [store]);
}
