/**
 * The selection frame of one zone: corner handles, side pills and the rotate knob, sized in screen
 * pixels whatever the zoom. It only starts gestures and key steps; the canvas does the work.
 */
import type { CSSProperties, KeyboardEvent, PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Field, Zone } from "@/app/model/template";
import { fieldPivot, zoneCss } from "./angles";
import { handleGeometry, handleLayout, PX_PER_MM, type HandleName } from "./canvasMath";
import { gestureViewStore } from "./gestureViewStore";
import { resizeCursor, type ResizeHandle } from "./resize";
import { sameZoneRef, type ZoneRef } from "./zoneRef";

export interface SelectionHandlesProps {
  target: { ref: ZoneRef; zone: Zone; field: Field };
  zoom: number;
  knob: boolean;
  /** The zone's letter when its field has several zones. */
  line?: string;
  onResizeDown(event: PointerEvent, handle: ResizeHandle): void;
  onRotateDown(event: PointerEvent): void;
  onResizeKey(event: KeyboardEvent, handle: ResizeHandle): void;
  onRotateKey(event: KeyboardEvent): void;
}

/** Whether a drag of `live` lights handle `name`: a side also lights its two corners. */
function isActive(name: HandleName, live: string | null): boolean {
  if (!live || name === "rotate") return false;
  if (name === live) return true;
  return name.length === 2 && live.length === 1 && name.includes(live);
}

export function SelectionHandles({ target, zoom, knob, line, onResizeDown, onRotateDown, onResizeKey, onRotateKey }: SelectionHandlesProps) {
  const { t } = useTranslation("editor");
  const view = gestureViewStore((s) => s.view);
  // A live gesture of this zone places the frame: a move carries it along with the zone.
  const mine = view && sameZoneRef(view.ref, target.ref) ? view : null;
  const zone = mine?.zone ?? target.zone;
  const rotation = mine?.rotation ?? target.field.rotation;
  const pivot = mine ? mine.pivot : fieldPivot(target.field);
  const g = handleGeometry(zone.w * PX_PER_MM * zoom, zone.h * PX_PER_MM * zoom);
  const items = handleLayout(g, knob);
  const liveHandle = mine && mine.kind === "resize" ? (mine.handle as string) : null;
  const named = (key: string) => (line ? t("handles.onLine", { handle: t(key), line }) : t(key));

  const style = {
    position: "absolute",
    ...zoneCss(zone, rotation, pivot),
    "--tq-handle-d": `${g.d}px`,
    "--tq-pill-th": `${g.th}px`,
    "--tq-knob-stem": `${g.stemLine}px`,
  } as CSSProperties;

  return (
    <div className="tq-selection" data-live={mine?.kind} style={style}>
      {items.map((item) => {
        const place: CSSProperties = {
          left: `calc(${item.fx * 100}% + ${item.ox} * var(--tq-px))`,
          top: `calc(${item.fy * 100}% + ${item.oy} * var(--tq-px))`,
        };
        if (item.name === "rotate") {
          return (
            <button
              key="rotate"
              type="button"
              tabIndex={-1}
              className="tq-rotate-handle tq-rotate-handle--round"
              data-handle="9"
              title={t("canvas.rotate")}
              aria-label={named("handles.rotate")}
              aria-description={t("handles.rotateHint")}
              style={place}
              onPointerDown={(e) => {
                if (e.button !== 0) return;
                e.stopPropagation();
                onRotateDown(e);
              }}
              onKeyDown={onRotateKey}
            />
          );
        }
        const handle = item.name as ResizeHandle;
        const side = handle.length === 1;
        return (
          <button
            key={handle}
            type="button"
            tabIndex={-1}
            className={side ? "tq-side-pill" : "tq-handle tq-handle--round"}
            data-handle={String(item.order)}
            data-dir={handle}
            data-axis={side ? (handle === "n" || handle === "s" ? "x" : "y") : undefined}
            data-active={isActive(handle, liveHandle) ? "" : undefined}
            aria-label={named(`handles.${handle}`)}
            aria-description={t("handles.resizeHint")}
            style={{ ...place, cursor: resizeCursor(handle, rotation), ...(side ? ({ "--tq-pill-len": `${item.length}px` } as CSSProperties) : {}) }}
            onPointerDown={(e) => {
              if (e.button !== 0) return;
              e.stopPropagation();
              onResizeDown(e, handle);
            }}
            onKeyDown={(e) => onResizeKey(e, handle)}
          />
        );
      })}
    </div>
  );
}
