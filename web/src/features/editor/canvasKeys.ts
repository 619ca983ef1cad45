/**
 * The canvas's keyboard: moving through the fields and the selection's handles, and the steps of
 * a focused handle. A resize handle steps its sides by half a millimetre (five with Shift) along
 * the zone's own axes; the rotation knob turns by a degree (to the next fifteen with Shift).
 */
import { useLayoutEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import type { Template } from "@/app/model/template";
import { rotateVector, stepRotation } from "./angles";
import { visibleFieldsInReadingOrder } from "./canvasMath";
import { editorStore } from "./editorStore";
import { noteHandleKey } from "./gestureViewStore";
import { keyboardResizeDelta, resizeZoneRotated, type ResizeHandle } from "./resize";
import type { ZoneRef } from "./zoneRef";
import { zoneMinimum } from "./zoneSizes";

/** The resize and rotate keys of a focused handle; true when the key was used. */
function handleKeyStep(ref: ZoneRef, handle: ResizeHandle | "rotate", event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey) return false;
  const state = editorStore.getState();
  const field = state.template?.fields.find((f) => f.id === ref.fieldId);
  const zone = field?.zones[ref.zoneIndex];
  if (!field || !zone || field.locked) return false;
  if (handle === "rotate") {
    const direction = event.key === "ArrowRight" || event.key === "ArrowUp" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowDown" ? -1 : 0;
    if (direction === 0) return false;
    state.updateField(field.id, { rotation: stepRotation(field.rotation, direction, event.shiftKey) }, true, `keys:${field.id}:rotate`);
    noteHandleKey(ref, "rotate");
    return true;
  }
  const delta = keyboardResizeDelta(handle, event.key, event.shiftKey ? 5 : 0.5);
  if (!delta) return false;
  // The step runs along the zone's own axes: turned to the screen, it comes back unturned.
  const screen = rotateVector(delta.dx, delta.dy, field.rotation);
  const next = resizeZoneRotated(zone, handle, screen.x, screen.y, {
    min: zoneMinimum(field, ref.zoneIndex),
    keepRatio: handle.length === 2 && field.type === "image",
    fromCentre: event.altKey,
    rotation: field.rotation,
    pivots: ref.zoneIndex === 0,
  });
  state.setZone(ref, next, true, `keys:${field.id}:${ref.zoneIndex}:${handle}`);
  noteHandleKey(ref, handle);
  return true;
}

/** The selection's handle buttons under `root`, in the order the keys walk them. */
function handleButtons(root: HTMLElement | null): HTMLElement[] {
  if (!root) return [];
  return Array.from(root.querySelectorAll<HTMLElement>(".tq-selection [data-handle]")).sort(
    (a, b) => Number(a.dataset.handle) - Number(b.dataset.handle),
  );
}

export interface CanvasKeysOptions {
  rootRef: RefObject<HTMLElement | null>;
  template: Template;
  selection: readonly ZoneRef[];
  focusCanvas(): void;
}

/**
 * The canvas's own keys: Tab and Shift+Tab select the next field in reading order, "[" and "]"
 * walk the selection's handles (on into the next or previous zone), Escape on a handle gives the
 * focus back to the canvas; and the handler of a focused handle's keys.
 */
export function useCanvasKeys({ rootRef, template, selection, focusCanvas }: CanvasKeysOptions) {
  const pendingHandleFocus = useRef<"first" | "last" | null>(null);

  // The field list and palette may change the selection; a handle asked for by "[" or "]" takes
  // the focus once it is drawn.
  useLayoutEffect(() => {
    const which = pendingHandleFocus.current;
    if (!which) return;
    pendingHandleFocus.current = null;
    const handles = handleButtons(rootRef.current);
    (which === "first" ? handles[0] : handles[handles.length - 1])?.focus();
  });

  const walkHandles = (forward: boolean) => {
    const { template: current, selection: sel } = editorStore.getState();
    if (!current || sel.length === 0) return;
    const fieldId = sel[0]!.fieldId;
    const field = current.fields.find((f) => f.id === fieldId);
    if (!field || field.locked || sel.some((r) => r.fieldId !== fieldId)) return;
    const handles = handleButtons(rootRef.current);
    const at = handles.indexOf(document.activeElement as HTMLElement);
    const select = (zoneIndex: number, which: "first" | "last") => {
      pendingHandleFocus.current = which;
      editorStore.getState().select({ fieldId, zoneIndex });
      // The same selection draws nothing new: focus at once.
      const again = handleButtons(rootRef.current);
      if (again.length && sel.length === 1 && sel[0]!.zoneIndex === zoneIndex) {
        pendingHandleFocus.current = null;
        (which === "first" ? again[0] : again[again.length - 1])?.focus();
      }
    };
    if (at < 0) {
      const indexes = sel.map((r) => r.zoneIndex);
      select(forward ? Math.min(...indexes) : Math.max(...indexes), forward ? "first" : "last");
      return;
    }
    const next = at + (forward ? 1 : -1);
    if (next >= 0 && next < handles.length) {
      handles[next]!.focus();
      return;
    }
    const zoneIndex = sel[0]!.zoneIndex + (forward ? 1 : -1);
    if (zoneIndex >= 0 && zoneIndex < field.zones.length) select(zoneIndex, forward ? "first" : "last");
    else focusCanvas();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if ((event.target as Element).closest(".tq-inline-edit")) return;
    if (event.key === "Tab" && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const order = visibleFieldsInReadingOrder(template);
      const first = selection[0];
      const at = first ? order.findIndex((f) => f.id === first.fieldId) : -1;
      const next = first ? order[at + (event.shiftKey ? -1 : 1)] : event.shiftKey ? order[order.length - 1] : order[0];
      if (!next || (first && at < 0)) return;
      event.preventDefault();
      editorStore.getState().selectField(next.id);
      focusCanvas();
      return;
    }
    const bracket = event.key === "]" || event.code === "BracketRight" ? 1 : event.key === "[" || event.code === "BracketLeft" ? -1 : 0;
    if (bracket && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      walkHandles(bracket > 0);
      return;
    }
    if (event.key === "Escape" && (event.target as Element).closest("[data-handle]")) {
      event.preventDefault();
      focusCanvas();
    }
  };

  const onHandleKey = (event: KeyboardEvent, ref: ZoneRef, handle: ResizeHandle | "rotate") => {
    // An arrow on a handle belongs to the handle even when it cannot go that way (the left side
    // pressed up): it never falls through to the editor's nudge of the whole field.
    const arrow = event.key.startsWith("Arrow") && !event.ctrlKey && !event.metaKey;
    if (handleKeyStep(ref, handle, event) || arrow) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  return { onKeyDown, onHandleKey };
}
