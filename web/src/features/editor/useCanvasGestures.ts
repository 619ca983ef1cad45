/**
 * The canvas's pointer controller. While the pointer moves it writes inline styles on the page's
 * zone and ink elements, at most once a frame; on release it puts every style back and writes one
 * change to the editor store, so a drag costs no store write, fit or render until it ends.
 */
import { useCallback, useEffect, useRef, type MutableRefObject, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { fieldPivot, zoneCss, type Point } from "./angles";
import { PX_PER_MM } from "./canvasMath";
import { editorStore, type EditorStore } from "./editorStore";
import { gestureViewStore } from "./gestureViewStore";
import {
  buildGestureView,
  gestureModifiers,
  isNoopGesture,
  startMove,
  startResize,
  startRotate,
  stepMove,
  stepResize,
  stepRotate,
  type GestureModifiers,
  type GestureStart,
  type GestureStep,
} from "./gestures";
import type { ResizeHandle } from "./resize";
import { zoneKey, type ZoneRef } from "./zoneRef";

const MOVE_THRESHOLD_PX = 3;
const SNAP_TOLERANCE_PX = 4;
/** Only these are written during a gesture, so only these are saved and put back. */
const TOUCHED = ["translate", "transform", "transformOrigin", "left", "top", "width", "height"] as const;
type Touched = (typeof TOUCHED)[number];
const MODIFIER_KEYS = new Set(["Shift", "Alt", "Meta", "Control"]);

export interface CanvasGestureDeps {
  sheetRef: RefObject<HTMLElement | null>;
  zoomRef: MutableRefObject<number>;
  zoneEls: MutableRefObject<Map<string, HTMLElement>>;
  store?: EditorStore;
}

interface Live {
  start: GestureStart;
  pointerId: number;
  origin: Point;
  press: { x: number; y: number };
  current: { x: number; y: number };
  mods: GestureModifiers;
  threshold: number;
  live: boolean;
  frame: number | null;
  saved: Map<HTMLElement, Record<Touched, string>>;
  onClick?: () => void;
  stop: () => void;
}

/** The pointer's place on the sheet in mm; null without a sheet. */
export function clientToMm(sheet: HTMLElement | null, zoom: number, clientX: number, clientY: number): Point | null {
  if (!sheet || !(zoom > 0)) return null;
  const r = sheet.getBoundingClientRect();
  return { x: (clientX - r.left) / (PX_PER_MM * zoom), y: (clientY - r.top) / (PX_PER_MM * zoom) };
}

export function useCanvasGestures({ sheetRef, zoomRef, zoneEls, store = editorStore }: CanvasGestureDeps) {
  const liveRef = useRef<Live | null>(null);

  const toMm = useCallback((x: number, y: number) => clientToMm(sheetRef.current, zoomRef.current, x, y), [sheetRef, zoomRef]);

  const touch = (g: Live, el: HTMLElement) => {
    if (g.saved.has(el)) return;
    const saved = {} as Record<Touched, string>;
    for (const key of TOUCHED) saved[key] = el.style[key];
    g.saved.set(el, saved);
  };

  const restore = (g: Live) => {
    for (const [el, saved] of g.saved) for (const key of TOUCHED) el.style[key] = saved[key];
    g.saved.clear();
  };

  const inkOf = (fieldId: string): HTMLElement | null =>
    sheetRef.current?.querySelector<HTMLElement>(`[data-field-render="${CSS.escape(fieldId)}"]`) ?? null;

  const stepOf = useCallback(
    (g: Live): GestureStep => {
      const zoom = zoomRef.current;
      const p = toMm(g.current.x, g.current.y) ?? g.origin;
      const dx = p.x - g.origin.x;
      const dy = p.y - g.origin.y;
      const tolerance = SNAP_TOLERANCE_PX / (PX_PER_MM * zoom);
      const snap = store.getState().snap;
      switch (g.start.kind) {
        case "move":
          return stepMove(g.start, dx, dy, g.mods, snap, tolerance);
        case "resize":
          return stepResize(g.start, dx, dy, g.mods, snap, tolerance);
        case "rotate":
          return stepRotate(g.start, p, g.mods);
      }
    },
    [store, toMm, zoomRef],
  );

  const paint = useCallback(
    (g: Live) => {
      g.frame = null;
      const step = stepOf(g);
      const els = zoneEls.current;
      const { start } = g;
      if (start.kind === "move" && step.kind === "move") {
        const shift = `${step.dx}mm ${step.dy}mm`;
        const byField = new Map<string, number[]>();
        for (const item of start.items) {
          const el = els.get(zoneKey(item.ref));
          if (el) {
            touch(g, el);
            el.style.translate = shift;
          }
          byField.set(item.ref.fieldId, [...(byField.get(item.ref.fieldId) ?? []), item.ref.zoneIndex]);
        }
        const fields = store.getState().template?.fields ?? [];
        for (const [fieldId, indexes] of byField) {
          const ink = inkOf(fieldId);
          if (!ink) continue;
          const field = fields.find((f) => f.id === fieldId);
          const whole = !field || indexes.length >= field.zones.length;
          const parts = whole ? [ink] : indexes.flatMap((i) => Array.from(ink.querySelectorAll<HTMLElement>(`[data-zone-index="${i}"]`)));
          for (const part of parts) {
            touch(g, part);
            part.style.translate = shift;
          }
        }
      } else if (start.kind === "resize" && step.kind === "resize") {
        const el = els.get(zoneKey(start.ref));
        if (el) {
          touch(g, el);
          const pivot = start.pivots ? { x: step.zone.x + step.zone.w / 2, y: step.zone.y + step.zone.h / 2 } : start.pivot;
          Object.assign(el.style, { transform: "", transformOrigin: "" }, zoneCss(step.zone, start.rotation, pivot));
        }
      } else if (start.kind === "rotate" && step.kind === "rotate") {
        const field = store.getState().template?.fields.find((f) => f.id === start.ref.fieldId);
        if (field) {
          const pivot = fieldPivot(field);
          field.zones.forEach((zone, zoneIndex) => {
            const el = els.get(zoneKey({ fieldId: field.id, zoneIndex }));
            if (!el) return;
            touch(g, el);
            Object.assign(el.style, { transform: "", transformOrigin: "" }, zoneCss(zone, step.deg, pivot));
          });
          const ink = inkOf(field.id);
          if (ink) {
            touch(g, ink);
            ink.style.transform = step.deg === 0 ? "none" : `rotate(${step.deg}deg)`;
          }
        }
      }
      const pointer = toMm(g.current.x, g.current.y) ?? g.origin;
      gestureViewStore.setState({ view: buildGestureView(start, step, pointer) });
    },
    [stepOf, store, toMm, zoneEls],
  );

  const finish = useCallback(
    (commit: boolean) => {
      const g = liveRef.current;
      if (!g) return;
      liveRef.current = null;
      g.stop();
      if (g.frame !== null) cancelAnimationFrame(g.frame);
      if (!g.live) {
        if (commit) g.onClick?.();
        return;
      }
      const step = commit ? stepOf(g) : null;
      restore(g);
      const state = store.getState();
      gestureViewStore.setState({ view: null });
      if (step && !isNoopGesture(g.start, step)) {
        if (g.start.kind === "move" && step.kind === "move") state.moveSelection(step.dx, step.dy);
        else if (g.start.kind === "resize" && step.kind === "resize") state.setZone(g.start.ref, step.zone);
        else if (g.start.kind === "rotate" && step.kind === "rotate") state.updateField(g.start.ref.fieldId, { rotation: step.deg });
      }
      state.setDragging(false);
    },
    [stepOf, store],
  );

  const begin = useCallback(
    (event: ReactPointerEvent, start: GestureStart, threshold: number, onClick?: () => void) => {
      finish(false);
      const origin = toMm(event.clientX, event.clientY);
      if (!origin) return;
      const target = event.currentTarget as Element;
      try {
        target.setPointerCapture(event.pointerId);
      } catch {
        // Capture only keeps the pointer's events coming; the window listeners see them anyway.
      }
      const g: Live = {
        start,
        pointerId: event.pointerId,
        origin,
        press: { x: event.clientX, y: event.clientY },
        current: { x: event.clientX, y: event.clientY },
        mods: gestureModifiers(event),
        threshold,
        live: false,
        frame: null,
        saved: new Map(),
        onClick,
        stop: () => undefined,
      };
      const schedule = () => {
        if (g.live && g.frame === null) g.frame = requestAnimationFrame(() => paint(g));
      };
      const record = (e: PointerEvent) => {
        g.current = { x: e.clientX, y: e.clientY };
        g.mods = gestureModifiers(e);
      };
      const onMove = (e: PointerEvent) => {
        if (e.pointerId !== g.pointerId) return;
        record(e);
        if (!g.live) {
          if (Math.hypot(e.clientX - g.press.x, e.clientY - g.press.y) <= g.threshold) return;
          g.live = true;
          store.getState().setDragging(true);
        }
        schedule();
      };
      const onUp = (e: PointerEvent) => {
        if (e.pointerId !== g.pointerId) return;
        record(e);
        finish(true);
      };
      const onCancel = (e: PointerEvent) => {
        if (e.pointerId === g.pointerId) finish(false);
      };
      const onKey = (e: KeyboardEvent) => {
        if (e.key === "Escape" && e.type === "keydown") {
          e.stopPropagation();
          e.preventDefault();
          finish(false);
          return;
        }
        if (MODIFIER_KEYS.has(e.key)) {
          g.mods = gestureModifiers(e);
          schedule();
          return;
        }
        // No shortcut fires mid-gesture.
        e.stopPropagation();
        e.preventDefault();
      };
      const onBlur = () => finish(false);
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", onCancel);
      window.addEventListener("pointerdown", onCancel, true);
      window.addEventListener("keydown", onKey, true);
      window.addEventListener("keyup", onKey, true);
      window.addEventListener("blur", onBlur);
      g.stop = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", onCancel);
        window.removeEventListener("pointerdown", onCancel, true);
        window.removeEventListener("keydown", onKey, true);
        window.removeEventListener("keyup", onKey, true);
        window.removeEventListener("blur", onBlur);
      };
      liveRef.current = g;
    },
    [finish, paint, store, toMm],
  );

  useEffect(() => () => finish(false), [finish]);

  const beginMove = useCallback(
    (event: ReactPointerEvent, ref: ZoneRef, onClick?: () => void) => {
      const { template, selection } = store.getState();
      const start = template ? startMove(template, selection, ref) : null;
      if (!start) {
        onClick?.();
        return;
      }
      begin(event, start, MOVE_THRESHOLD_PX, onClick);
    },
    [begin, store],
  );

  const beginResize = useCallback(
    (event: ReactPointerEvent, ref: ZoneRef, handle: ResizeHandle) => {
      const template = store.getState().template;
      const field = template?.fields.find((f) => f.id === ref.fieldId);
      if (!template || !field || field.locked) return;
      const start = startResize(template, field, ref, handle);
      if (start) begin(event, start, 0);
    },
    [begin, store],
  );

  const beginRotate = useCallback(
    (event: ReactPointerEvent, ref: ZoneRef) => {
      const field = store.getState().template?.fields.find((f) => f.id === ref.fieldId);
      const press = toMm(event.clientX, event.clientY);
      if (!field || field.locked || !press) return;
      const start = startRotate(field, ref, press);
      if (start) begin(event, start, 0);
    },
    [begin, store, toMm],
  );

  return { beginMove, beginResize, beginRotate, toMm };
}
