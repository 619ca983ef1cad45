/**
 * What the overlays draw from: the live pointer gesture, the feedback of the last handle or knob
 * key, and the pointer's place on the cheque for the rulers. Kept apart from the editor store so a
 * drag never touches the template's store until it ends.
 */
import { create } from "zustand";
import type { GestureView } from "./gestures";
import type { ZoneRef } from "./zoneRef";
import type { ResizeHandle } from "./resize";

export interface KeyFeedback {
  ref: ZoneRef;
  handle: ResizeHandle | "rotate";
  seq: number;
}

export interface GestureViewState {
  view: GestureView | null;
  key: KeyFeedback | null;
}

export const gestureViewStore = create<GestureViewState>()(() => ({ view: null, key: null }));

export interface RulerCursor {
  x: number | null;
  y: number | null;
}

export const rulerCursorStore = create<RulerCursor>()(() => ({ x: null, y: null }));

/** How long the readout of a handle or knob key stays. */
export const KEY_FEEDBACK_MS = 1200;

let keyTimer: ReturnType<typeof setTimeout> | undefined;

/** Shows the readout of one more handle or knob key, cleared 1200 ms after the last one. */
export function noteHandleKey(ref: ZoneRef, handle: ResizeHandle | "rotate"): void {
  const seq = (gestureViewStore.getState().key?.seq ?? 0) + 1;
  gestureViewStore.setState({ key: { ref, handle, seq } });
  clearTimeout(keyTimer);
  keyTimer = setTimeout(() => gestureViewStore.setState({ key: null }), KEY_FEEDBACK_MS);
}
