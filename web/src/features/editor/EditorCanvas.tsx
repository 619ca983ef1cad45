/**
 * The middle of the template editor: the cheque at a zoom that fits the window, with rulers,
 * keep-clear areas, one outline per field zone and the field ink from the cheque surface, and the
 * input that edits the template directly. The pointer work lives in `useCanvasGestures`, the keys
 * in `useCanvasKeys`; the rulers, the zone letters, the missing-picture prompt and the inline input
 * are their own components.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { Lock } from "lucide-react";
import { ChequeSurface } from "@/app/cheque";
import { textDirection } from "@/app/i18n";
import type { ImageUrlMap } from "@/app/images";
import { labelIn, printsTextInLines } from "@/app/model/fields";
import type { Template } from "@/app/model/template";
import type { ChequeRender } from "@/app/render/types";
import { Button, useToast } from "@/app/ui";
import { fieldPivot, zoneCss } from "./angles";
import { CANVAS_PADDING_PX, fitZoom, isTinyZone, PX_PER_MM, wheelZoom, zoneLetter } from "./canvasMath";
import { useCanvasKeys } from "./canvasKeys";
import { CanvasRulers } from "./CanvasRulers";
import { editorStore } from "./editorStore";
import { GestureOverlay, KeyboardReadout } from "./GestureOverlay";
import { gestureViewStore, rulerCursorStore } from "./gestureViewStore";
import { InlineEdit } from "./InlineEdit";
import { MissingImagePrompt } from "./MissingImagePrompt";
import { findFieldPreset, placeDroppedField, PRESET_DRAG_TYPE, usualFields } from "./presets";
import { SelectionHandles } from "./SelectionHandles";
import { useCanvasGestures } from "./useCanvasGestures";
import type { EditorWarnings } from "./warnings";
import { sameZoneRef, zoneKey, type ZoneRef } from "./zoneRef";
import { ZoneTags } from "./ZoneTags";
import "./canvas.css";

export interface EditorCanvasProps {
  template: Template;
  render: ChequeRender;
  backgroundUrl: string | null;
  imageUrls: ImageUrlMap;
  warnings: EditorWarnings;
  lang: "en" | "ar";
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

  const focusCanvas = useCallback(() => rootRef.current?.focus({ preventScroll: true }), []);
  const { onKeyDown, onHandleKey } = useCanvasKeys({ rootRef, template, selection, focusCanvas });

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
  const uiDir = textDirection(lang);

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
              <div ref={sheetRef} className="tq-sheet" data-canvas-sheet="" data-guide-keep-clear="" style={sheetStyle}>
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
                    const label = labelIn(field.label, lang);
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
