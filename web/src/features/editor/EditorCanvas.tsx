/**
 * The middle of the template editor: the cheque at a zoom that fits the window, with rulers,
 * keep-clear areas, one outline per field zone and the field ink from the cheque surface, and the
 * input that edits the template directly. The pointer work lives in `useCanvasGestures`.
 */
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type DragEvent,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import { useTranslation } from "react-i18next";
import { ImageIcon, Lock } from "lucide-react";
import { ChequeSurface } from "@/app/cheque";
import { fontStyle } from "@/app/cheque/surfaceStyles";
import type { ImageUrlMap } from "@/app/images";
import { printsTextInLines } from "@/app/model/fields";
import { boundsOf, fieldZoneBounds } from "@/app/model/geometry";
import type { Field, Template } from "@/app/model/template";
import type { ChequeRender } from "@/app/render/types";
import { Button, useToast } from "@/app/ui";
import { fieldPivot, rotateVector, stepRotation, zoneCss } from "./angles";
import {
  CANVAS_PADDING_PX,
  fitZoom,
  isTinyZone,
  PX_PER_MM,
  visibleFieldsInReadingOrder,
  wheelZoom,
  zoneFlowSegments,
  zoneLetter,
} from "./canvasMath";
import { EditorRuler } from "./EditorRuler";
import { editorStore } from "./editorStore";
import { GestureOverlay, KeyboardReadout } from "./GestureOverlay";
import { gestureViewStore, noteHandleKey, rulerCursorStore } from "./gestureViewStore";
import { findFieldPreset, placeDroppedField, PRESET_DRAG_TYPE, usualFields } from "./presets";
import { keyboardResizeDelta, resizeZoneRotated, type ResizeHandle } from "./resize";
import { SelectionHandles } from "./SelectionHandles";
import { useCanvasGestures } from "./useCanvasGestures";
import type { EditorWarnings } from "./warnings";
import { fieldTextDirection } from "./warnings";
import { sameZoneRef, zoneKey, type ZoneRef } from "./zoneRef";
import { zoneMinimum } from "./zoneSizes";
import "./canvas.css";

export interface EditorCanvasProps {
  template: Template;
  render: ChequeRender;
  backgroundUrl: string | null;
  imageUrls: ImageUrlMap;
  warnings: EditorWarnings;
  lang: "en" | "ar";
}

const MISSING_IMAGE_STEPS = [
  { size: 11, block: 2, inline: 6 },
  { size: 10, block: 0, inline: 4 },
  { size: 9, block: 0, inline: 3 },
  { size: 8, block: 0, inline: 2 },
] as const;

function labelOf(field: Field, lang: "en" | "ar"): string {
  return field.label[lang] || field.label.en;
}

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

export function EditorCanvas({ template, render, backgroundUrl, imageUrls, warnings, lang }: EditorCanvasProps) {
  const { t } = useTranslation("editor");
  const toast = useToast();
  const selection = editorStore((s) => s.selection);
  const userZoom = editorStore((s) => s.userZoom);
  const dragging = editorStore((s) => s.dragging);
  const settle = editorStore((s) => s.settle);
  const backgroundOpacity = editorStore((s) => s.backgroundOpacity);
  const showScan = editorStore((s) => s.showScan);
  const liveKind = gestureViewStore((s) => s.view?.kind ?? null);
  // A text, not an object: a new object on every frame would re-render the whole canvas.
  const sideDragKey = gestureViewStore((s) => (s.view?.kind === "resize" && s.view.handle.length === 1 ? `${zoneKey(s.view.ref)}|${s.view.handle}` : null));
  const sideDrag = sideDragKey ? { key: sideDragKey.slice(0, sideDragKey.lastIndexOf("|")), side: sideDragKey.slice(sideDragKey.lastIndexOf("|") + 1) } : null;

  const rootRef = useRef<HTMLDivElement>(null);
  const viewportRef = useRef<HTMLDivElement>(null);
  const sheetRef = useRef<HTMLDivElement>(null);
  const zoneEls = useRef(new Map<string, HTMLElement>());
  const [viewport, setViewport] = useState({ w: 0, h: 0 });
  const [scroll, setScroll] = useState({ left: 0, top: 0 });
  const fitRef = useRef(1);
  const fit = useMemo(() => {
    fitRef.current = fitZoom(viewport.w, viewport.h, template.widthMm, template.heightMm, fitRef.current);
    return fitRef.current;
  }, [viewport.w, viewport.h, template.widthMm, template.heightMm]);
  const zoom = fit * userZoom;
  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  const { beginMove, beginResize, beginRotate, toMm } = useCanvasGestures({ sheetRef, zoomRef, zoneEls });
  const [editing, setEditing] = useState<ZoneRef | null>(null);
  const pendingHandleFocus = useRef<"first" | "last" | null>(null);
  const lockedToast = useRef<string | null>(null);

  // The viewport's size sets the fit.
  useLayoutEffect(() => {
    const el = viewportRef.current;
    if (!el) return;
    const measure = () => setViewport({ w: el.clientWidth, h: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // React's wheel listener is passive: only a native one can keep Ctrl+wheel from scrolling.
  useEffect(() => {
    const el = viewportRef.current;
    if (!el) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      const state = editorStore.getState();
      state.setUserZoom(wheelZoom(state.userZoom, event.deltaY));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, []);

  // Arrival animation of fields just added.
  useEffect(() => {
    if (!settle) return;
    const timer = setTimeout(() => editorStore.getState().clearSettle(), 900 + 90 * settle.ids.length);
    return () => clearTimeout(timer);
  }, [settle]);

  // The field list and palette may change the selection; a handle asked for by "[" or "]" takes
  // the focus once it is drawn.
  useLayoutEffect(() => {
    const which = pendingHandleFocus.current;
    if (!which) return;
    pendingHandleFocus.current = null;
    const handles = handleButtons(rootRef.current);
    (which === "first" ? handles[0] : handles[handles.length - 1])?.focus();
  });

  const focusCanvas = useCallback(() => rootRef.current?.focus({ preventScroll: true }), []);

  const fieldsById = useMemo(() => new Map(template.fields.map((f) => [f.id, f])), [template.fields]);
  const renderById = useMemo(() => new Map(render.fields.map((f) => [f.fieldId, f])), [render.fields]);
  const isSelected = (ref: ZoneRef) => selection.some((r) => sameZoneRef(r, ref));

  const pressZone = (event: PointerEvent, ref: ZoneRef) => {
    event.stopPropagation();
    focusCanvas();
    const field = fieldsById.get(ref.fieldId);
    if (!field) return;
    const state = editorStore.getState();
    const additive = event.shiftKey || event.ctrlKey || event.metaKey;
    const selected = isSelected(ref);
    if (additive && (!selected || field.locked || event.button !== 0)) {
      state.select(ref, true);
      return;
    }
    if (!selected) state.select(ref);
    if (field.locked) {
      // One note at a time: each press replaces the last instead of stacking another.
      if (lockedToast.current) toast.dismiss(lockedToast.current);
      lockedToast.current = toast.show({ tone: "info", title: t("canvas.locked") });
      return;
    }
    if (event.button !== 0) return;
    beginMove(event, ref, additive ? () => editorStore.getState().select(ref, true) : undefined);
  };

  const pressEmpty = (event: PointerEvent) => {
    if ((event.target as Element).closest(".tq-zone, .tq-selection, .tq-inline-edit")) return;
    focusCanvas();
    editorStore.getState().select(null);
  };

  const startEdit = (ref: ZoneRef) => {
    const field = fieldsById.get(ref.fieldId);
    if (!field || field.locked || !printsTextInLines(field)) return;
    editorStore.getState().select(ref);
    setEditing(ref);
  };

  // ---- keyboard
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

  // ---- dropping presets
  const onDragOver = (event: DragEvent) => {
    if (!event.dataTransfer.types.includes(PRESET_DRAG_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  };
  const onDrop = (event: DragEvent) => {
    if (!event.dataTransfer.types.includes(PRESET_DRAG_TYPE)) return;
    event.preventDefault();
    const preset = findFieldPreset(event.dataTransfer.getData(PRESET_DRAG_TYPE));
    const point = toMm(event.clientX, event.clientY);
    if (!preset || !point) return;
    const field = preset.create({ widthMm: template.widthMm, heightMm: template.heightMm, lang });
    editorStore.getState().addField(placeDroppedField(field, point, template));
  };

  const addUsual = () => {
    const context = { widthMm: template.widthMm, heightMm: template.heightMm, lang };
    const fields = usualFields.flatMap((id) => {
      const preset = findFieldPreset(id);
      return preset ? [preset.create(context)] : [];
    });
    const state = editorStore.getState();
    state.addFields(fields);
    state.select(null);
  };

  // ---- pointer position for the rulers
  const onPointerMove = (event: PointerEvent) => {
    const p = toMm(event.clientX, event.clientY);
    const inside = (v: number | undefined, max: number) => (v !== undefined && v >= 0 && v <= max ? v : null);
    rulerCursorStore.setState({ x: inside(p?.x, template.widthMm), y: inside(p?.y, template.heightMm) });
  };
  const onPointerLeave = () => rulerCursorStore.setState({ x: null, y: null });

  // ---- layout
  const sheetW = template.widthMm * PX_PER_MM;
  const sheetH = template.heightMm * PX_PER_MM;
  const boxW = sheetW * zoom + 2 * CANVAS_PADDING_PX;
  const boxH = sheetH * zoom + 2 * CANVAS_PADDING_PX;
  const offsetX = Math.max(0, (viewport.w - boxW) / 2) + CANVAS_PADDING_PX - scroll.left;
  const offsetY = Math.max(0, (viewport.h - boxH) / 2) + CANVAS_PADDING_PX - scroll.top;
  const uiDir = lang === "ar" ? "rtl" : "ltr";

  const single = selection.length === 1 ? selection[0]! : null;
  const singleField = single ? fieldsById.get(single.fieldId) : undefined;
  const singleZone = single ? singleField?.zones[single.zoneIndex] : undefined;

  const settleCss = settle
    ? settle.ids
        .map((id, i) => {
          const sel = `[data-field-render="${CSS.escape(id)}"], .tq-zone[data-zone-field="${CSS.escape(id)}"]`;
          return `${sel} { animation: tq-settle calc(var(--motion-stroke) * 1.125) var(--ease-settle) calc(${i} * 0.9 * var(--motion-micro)) both; }`;
        })
        .join("\n")
    : "";

  const sheetStyle = {
    position: "absolute",
    left: CANVAS_PADDING_PX,
    top: CANVAS_PADDING_PX,
    width: sheetW,
    height: sheetH,
    transform: `scale(${zoom})`,
    transformOrigin: "0 0",
    "--tq-px": `${1 / zoom}px`,
    "--tq-zoom": String(zoom),
  } as CSSProperties;

  return (
    <div
      ref={rootRef}
      className="tq-canvas"
      tabIndex={0}
      aria-label={t("canvas.keys")}
      data-dragging={dragging ? "" : undefined}
      data-gesture={liveKind ?? undefined}
      onKeyDown={onKeyDown}
    >
      {settleCss && <style>{settleCss}</style>}
      {template.fields.length === 0 && (
        <div className="tq-empty-hint" role="note">
          <span>{t("empty.hint")}</span>
          <Button size="sm" variant="primary" onClick={addUsual}>
            {t("empty.addUsual")}
          </Button>
        </div>
      )}
      <div className="tq-canvas-grid" dir="ltr">
        <div className="tq-ruler-corner" />
        <CanvasRulers template={template} selection={selection} zoom={zoom} offsetX={offsetX} offsetY={offsetY} />
        <div className="tq-viewport-cell">
        <div
          ref={viewportRef}
          className="tq-viewport"
          data-canvas-viewport=""
          onScroll={(e) => setScroll({ left: e.currentTarget.scrollLeft, top: e.currentTarget.scrollTop })}
          onPointerDown={pressEmpty}
          onPointerMove={onPointerMove}
          onPointerLeave={onPointerLeave}
          onDragOver={onDragOver}
          onDrop={onDrop}
        >
          <div className="tq-centre">
            <div style={{ position: "relative", width: boxW, height: boxH, flex: "none" }}>
              <div ref={sheetRef} className="tq-sheet" data-canvas-sheet="" style={sheetStyle}>
                <ChequeSurface render={render} imageUrls={imageUrls} mode="editor" backgroundUrl={showScan ? backgroundUrl : null} backgroundOpacity={backgroundOpacity}>
                  {template.keepClear.map((area, i) => (
                    <div key={i} className="tq-keepclear" style={{ position: "absolute", ...zoneCss(area, 0, { x: 0, y: 0 }) }}>
                      <span className="tq-keepclear-label">{t("canvas.keepClear", { mm: String(Math.round(area.h * 10) / 10) })}</span>
                    </div>
                  ))}
                  {[...warnings.overflow].map(([fieldId, warning]) => {
                    const field = fieldsById.get(fieldId);
                    if (!field || field.hidden) return null;
                    const pivot = fieldPivot(field);
                    return warning.spill.map((rect, i) => (
                      <div key={`${fieldId}:${i}`} className="tq-spill" style={{ position: "absolute", ...zoneCss(rect, field.rotation, pivot) }} />
                    ));
                  })}
                  {template.fields.map((field) => {
                    const selectedHere = selection.some((r) => r.fieldId === field.id);
                    if (field.hidden && !selectedHere) return null;
                    const pivot = fieldPivot(field);
                    const overflow = warnings.overflow.get(field.id);
                    const empty = (renderById.get(field.id)?.ops.length ?? 0) === 0;
                    const missingImage = field.type === "image" && !field.image?.assetId;
                    const label = labelOf(field, lang);
                    return field.zones.map((zone, zoneIndex) => {
                      const ref = { fieldId: field.id, zoneIndex };
                      const key = zoneKey(ref);
                      const selected = isSelected(ref);
                      const warn = overflow?.zoneIndex === zoneIndex ? "overflow" : warnings.keepClearZones.has(key) ? "keepclear" : undefined;
                      return (
                        <div
                          key={key}
                          ref={(el) => {
                            if (el) zoneEls.current.set(key, el);
                            else zoneEls.current.delete(key);
                          }}
                          className="tq-zone"
                          data-zone-field={field.id}
                          data-zone-index={zoneIndex}
                          data-selected={selected ? "" : undefined}
                          data-secondary={!selected && selectedHere ? "" : undefined}
                          data-locked={field.locked ? "" : undefined}
                          data-warn={warn}
                          data-empty={empty ? "" : undefined}
                          data-tiny={isTinyZone(zone, zoom) ? "" : undefined}
                          data-side-drag={sideDrag?.key === key ? { n: "top", s: "bottom", e: "right", w: "left" }[sideDrag.side as "n"] : undefined}
                          title={missingImage ? t("missingImage.title", { ns: "transfer", label }) : label}
                          style={{ position: "absolute", ...zoneCss(zone, field.rotation, pivot) }}
                          onPointerDown={(e) => pressZone(e, ref)}
                          onDoubleClick={() => startEdit(ref)}
                        >
                          {zoneIndex === 0 && field.locked && (
                            <span className="tq-lock" aria-hidden="true">
                              <Lock />
                            </span>
                          )}
                          {zoneIndex === 0 && missingImage && <MissingImagePrompt text={t("missingImage.prompt", { ns: "transfer" })} zoom={zoom} zone={zone} />}
                        </div>
                      );
                    });
                  })}
                  <ZoneTags template={template} render={render} selection={selection} letters={t("canvas.zoneLetters")} />
                  {singleField && singleZone && single && !singleField.locked && (
                    <SelectionHandles
                      target={{ ref: single, zone: singleZone, field: singleField }}
                      zoom={zoom}
                      knob={!isTinyZone(singleZone, zoom)}
                      line={singleField.zones.length > 1 ? zoneLetter(t("canvas.zoneLetters"), single.zoneIndex) : undefined}
                      onResizeDown={(e, handle) => {
                        focusCanvas();
                        beginResize(e, single, handle);
                      }}
                      onRotateDown={(e) => {
                        focusCanvas();
                        beginRotate(e, single);
                      }}
                      onResizeKey={(e, handle) => onHandleKey(e, single, handle)}
                      onRotateKey={(e) => onHandleKey(e, single, "rotate")}
                    />
                  )}
                  <GestureOverlay zoom={zoom} dir={uiDir} widthMm={template.widthMm} heightMm={template.heightMm} />
                  <KeyboardReadout zoom={zoom} dir={uiDir} widthMm={template.widthMm} heightMm={template.heightMm} />
                  {editing && fieldsById.get(editing.fieldId) && (
                    <InlineEdit
                      key={zoneKey(editing)}
                      refZone={editing}
                      field={fieldsById.get(editing.fieldId)!}
                      label={t("canvas.sampleEdit")}
                      onClose={() => {
                        setEditing(null);
                        focusCanvas();
                      }}
                      sheet={sheetRef.current}
                    />
                  )}
                </ChequeSurface>
              </div>
            </div>
          </div>
        </div>
        </div>
      </div>
    </div>
  );
}

function handleButtons(root: HTMLElement | null): HTMLElement[] {
  if (!root) return [];
  return Array.from(root.querySelectorAll<HTMLElement>(".tq-selection [data-handle]")).sort(
    (a, b) => Number(a.dataset.handle) - Number(b.dataset.handle),
  );
}

/**
 * The two rulers, lined up with the sheet, with the live gesture's span or the selection's extent
 * highlighted. Its own component: the span changes every frame of a drag, the canvas must not.
 */
function CanvasRulers({ template, selection, zoom, offsetX, offsetY }: { template: Template; selection: readonly ZoneRef[]; zoom: number; offsetX: number; offsetY: number }) {
  const span = gestureViewStore((s) => s.view?.span ?? null);
  const highlight = useMemo(() => {
    if (span) return { x: { startMm: span.x, endMm: span.x + span.w }, y: { startMm: span.y, endMm: span.y + span.h } };
    if (selection.length === 0) return null;
    const rects = template.fields.flatMap((f) => {
      const bounds = fieldZoneBounds(f);
      return bounds.filter((_, i) => selection.some((r) => r.fieldId === f.id && r.zoneIndex === i));
    });
    const b = boundsOf(rects);
    return b ? { x: { startMm: b.x, endMm: b.x + b.w }, y: { startMm: b.y, endMm: b.y + b.h } } : null;
  }, [span, template, selection]);
  return (
    <>
      <div className="tq-ruler-strip" data-ruler-strip="horizontal">
        <div style={{ transform: `translateX(${offsetX}px)` }}>
          <EditorRuler orientation="horizontal" lengthMm={template.widthMm} zoom={zoom} highlight={highlight?.x ?? null} />
        </div>
      </div>
      <div className="tq-ruler-strip" data-ruler-strip="vertical">
        <div style={{ transform: `translateY(${offsetY}px)` }}>
          <EditorRuler orientation="vertical" lengthMm={template.heightMm} zoom={zoom} highlight={highlight?.y ?? null} />
        </div>
      </div>
    </>
  );
}

/** Letters on the zones of each selected field with several zones, and its flow arrows. */
function ZoneTags({ template, render, selection, letters }: { template: Template; render: ChequeRender; selection: readonly ZoneRef[]; letters: string }) {
  const ids = new Set(selection.map((r) => r.fieldId));
  return (
    <>
      {template.fields
        .filter((f) => ids.has(f.id) && !f.hidden && f.zones.length > 1)
        .map((field) => {
          const rtl = fieldTextDirection(field, render.fields.find((r) => r.fieldId === field.id)) === "rtl";
          const pivot = fieldPivot(field);
          const turn = field.rotation % 360 !== 0 ? { transform: `rotate(${field.rotation}deg)`, transformOrigin: `${pivot.x}mm ${pivot.y}mm` } : {};
          return (
            <div key={field.id} className="tq-flow" data-flow-field={field.id} style={{ position: "absolute", inset: 0, pointerEvents: "none", ...turn }}>
              {field.zones.map((zone, i) => (
                <span
                  key={i}
                  className="tq-tag"
                  data-tag-zone={i}
                  data-side={rtl ? "right" : "left"}
                  style={{ left: `${rtl ? zone.x + zone.w : zone.x}mm`, top: `${zone.y}mm` }}
                >
                  {zoneLetter(letters, i)}
                </span>
              ))}
              {field.fit.wrapZones && (
                <svg className="tq-flow-arrows" width={`${template.widthMm}mm`} height={`${template.heightMm}mm`} viewBox={`0 0 ${template.widthMm} ${template.heightMm}`}>
                  {zoneFlowSegments(field.zones, rtl).map((s, i) => (
                    <line key={i} x1={s.from.x} y1={s.from.y} x2={s.to.x} y2={s.to.y} />
                  ))}
                </svg>
              )}
            </div>
          );
        })}
    </>
  );
}

/** The prompt in an image zone without a picture, at the largest of four sizes that fits. */
function MissingImagePrompt({ text, zoom, zone }: { text: string; zoom: number; zone: { w: number; h: number } }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [step, setStep] = useState(0);
  const refit = useCallback(() => {
    const el = ref.current;
    const box = el?.parentElement;
    if (!el || !box) return;
    let chosen = -1;
    for (let i = 0; i < MISSING_IMAGE_STEPS.length; i += 1) {
      const s = MISSING_IMAGE_STEPS[i]!;
      el.style.fontSize = `calc(${s.size} * var(--tq-px))`;
      el.style.padding = `calc(${s.block} * var(--tq-px)) calc(${s.inline} * var(--tq-px))`;
      el.hidden = false;
      if (el.scrollHeight <= box.clientHeight + 0.5 && el.scrollWidth <= box.clientWidth + 0.5) {
        chosen = i;
        break;
      }
    }
    setStep(chosen);
  }, []);
  useLayoutEffect(refit, [refit, text, zoom, zone.w, zone.h]);
  useEffect(() => {
    const el = ref.current?.parentElement;
    if (!el) return;
    const observer = new ResizeObserver(refit);
    observer.observe(el);
    void document.fonts?.ready.then(refit);
    return () => observer.disconnect();
  }, [refit]);
  return (
    <>
      <span ref={ref} className="tq-missing-image" hidden={step < 0}>
        {text}
      </span>
      {step < 0 && (
        <span className="tq-missing-icon" aria-hidden="true">
          <ImageIcon />
        </span>
      )}
    </>
  );
}

function InlineEdit({ refZone, field, label, onClose, sheet }: { refZone: ZoneRef; field: Field; label: string; onClose: () => void; sheet: HTMLElement | null }) {
  const zone = field.zones[refZone.zoneIndex]!;
  const initial = field.source.kind === "fixed" ? field.source.value : (field.sample ?? "");
  const [text, setText] = useState(initial);
  const done = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    inputRef.current?.focus({ preventScroll: true });
    const ink = sheet?.querySelector<HTMLElement>(`[data-field-render="${CSS.escape(field.id)}"]`);
    if (!ink) return;
    const before = ink.style.visibility;
    ink.style.visibility = "hidden";
    return () => {
      ink.style.visibility = before;
    };
  }, [field.id, sheet]);

  const close = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit && text !== initial) {
      const state = editorStore.getState();
      if (field.source.kind === "fixed") state.updateField(field.id, { source: { ...field.source, value: text } });
      else state.updateField(field.id, { sample: text });
    }
    onClose();
  };

  const align = field.align === "center" ? "center" : field.align === "end" ? "end" : "start";
  const dir = field.dir === "auto" ? "auto" : field.dir === "lang" ? (field.lang === "ar" ? "rtl" : "ltr") : field.dir;
  return (
    <input
      ref={inputRef}
      className="tq-inline-edit"
      aria-label={label}
      value={text}
      dir={dir}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") {
          e.preventDefault();
          close(true);
        } else if (e.key === "Escape") {
          e.preventDefault();
          close(false);
        }
      }}
      onPointerDown={(e) => e.stopPropagation()}
      onBlur={() => close(true)}
      style={{
        position: "absolute",
        ...zoneCss(zone, field.rotation, fieldPivot(field)),
        ...fontStyle(field.font),
        caretColor: field.font.color,
        textAlign: align,
      }}
    />
  );
}
