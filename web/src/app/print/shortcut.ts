/**
 * Ctrl or Cmd with P asks the screen on show to print (it decides how); the page's own print
 * never runs, since it would print the screen instead of the cheques. The page's context menu
 * shows only where the user edits text.
 */
import { useEffect, useRef } from "react";

export const PRINT_REQUEST_EVENT = "tallyquill:print-request";

export function isPrintShortcut(event: KeyboardEvent): boolean {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return false;
  return event.code === "KeyP" || event.key === "p" || event.key === "P";
}

const textInputTypes = new Set(["text", "search", "email", "url", "tel", "password", "number"]);

/** Whether the user edits text at `target` (a text node is judged by its element). */
export function isEditableTarget(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  if (element === null) return false;
  if (element instanceof HTMLTextAreaElement) return !element.readOnly && !element.disabled;
  if (element instanceof HTMLInputElement) {
    return textInputTypes.has(element.type) && !element.readOnly && !element.disabled;
  }
  return element.closest('[contenteditable]:not([contenteditable="false" i])') !== null;
}

/** Installs both listeners on the window, ahead of every other listener; answers their remover. */
export function installPrintShortcut(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!isPrintShortcut(event)) return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat) target.dispatchEvent(new CustomEvent(PRINT_REQUEST_EVENT));
  };
  const onContextMenu = (event: MouseEvent) => {
    if (!isEditableTarget(event.target)) event.preventDefault();
  };
  target.addEventListener("keydown", onKeyDown, true);
  target.addEventListener("contextmenu", onContextMenu, true);
  return () => {
    target.removeEventListener("keydown", onKeyDown, true);
    target.removeEventListener("contextmenu", onContextMenu, true);
  };
}

/** Calls the latest `callback` on every print request while `enabled`. */
export function usePrintRequest(callback: () => void, enabled: boolean): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    if (!enabled) return;
    const onRequest = () => latest.current();
    window.addEventListener(PRINT_REQUEST_EVENT, onRequest);
    return () => window.removeEventListener(PRINT_REQUEST_EVENT, onRequest);
  }, [enabled]);
}
